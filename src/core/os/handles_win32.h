// The Windows handles: kernel objects (files), find handles, registry keys and GDI objects.
#pragma once

#include <windows.h>

#include "core/os/handles.h"

namespace wegnetz::win32 {

// A file or other kernel object. CreateFileW reports failure as INVALID_HANDLE_VALUE, most
// other calls as a null handle: neither is open.
struct KernelHandleTraits {
    using Value = HANDLE;
    static HANDLE none() noexcept { return INVALID_HANDLE_VALUE; }
    static bool open(HANDLE h) noexcept { return h != INVALID_HANDLE_VALUE && h != nullptr; }
    static bool close(HANDLE h) noexcept { return ::CloseHandle(h) != 0; }
};
using KernelHandle = UniqueHandle<KernelHandleTraits>;

// A listing of FindFirstFileExW, which has its own close.
struct FindHandleTraits {
    using Value = HANDLE;
    static HANDLE none() noexcept { return INVALID_HANDLE_VALUE; }
    static bool open(HANDLE h) noexcept { return h != INVALID_HANDLE_VALUE && h != nullptr; }
    static bool close(HANDLE h) noexcept { return ::FindClose(h) != 0; }
};
using FindHandle = UniqueHandle<FindHandleTraits>;

struct RegistryKeyTraits {
    using Value = HKEY;
    static HKEY none() noexcept { return nullptr; }
    static bool open(HKEY k) noexcept { return k != nullptr; }
    static bool close(HKEY k) noexcept { return ::RegCloseKey(k) == ERROR_SUCCESS; }
};
using RegistryKey = UniqueHandle<RegistryKeyTraits>;

// A font, brush, pen or bitmap the program made (or was handed to delete, as GetIconInfo's
// bitmaps). Stock objects and the shared icons and pointers of LoadIcon/LoadCursor are not
// owned and never held in one.
template <class Object>
struct GdiObjectTraits {
    using Value = Object;
    static Object none() noexcept { return nullptr; }
    static bool open(Object o) noexcept { return o != nullptr; }
    static bool close(Object o) noexcept { return ::DeleteObject(o) != 0; }
};
template <class Object>
using GdiObject = UniqueHandle<GdiObjectTraits<Object>>;

}  // namespace wegnetz::win32
