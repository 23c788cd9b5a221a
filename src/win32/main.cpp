// The Windows program: wires the real operating system, the message boxes and the registry
// into the main window and runs the message loop until no window is left.
#include <windows.h>
// windows.h first: commctrl.h relies on its types.
#include <commctrl.h>

#include "core/forms/form1.h"
#include "core/os/native_system.h"
#include "win32/form1_view.h"
#include "win32/message_boxes.h"
#include "win32/registry_settings_store.h"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    INITCOMMONCONTROLSEX controls{sizeof controls, ICC_STANDARD_CLASSES | ICC_WIN95_CLASSES};
    ::InitCommonControlsEx(&controls);

    wegnetz::NativeSystem os;
    wegnetz::win32::MessageBoxes dialogs;
    // HKEY_CURRENT_USER\Software\wegnetz_lst_generator\wegnetz_lst_generator\Optionen
    wegnetz::win32::RegistrySettingsStore settings;
    wegnetz::Form1 form(os, dialogs, settings);
    wegnetz::win32::Form1View window(form);
    window.setLastWindowClosed([] { ::PostQuitMessage(0); });
    if (!window.create()) return 1;
    dialogs.setOwner(window.hwnd());

    // The stored paths are applied before the window is first shown.
    form.Form_Load();
    window.sync();
    window.show();

    MSG message;
    while (::GetMessageW(&message, nullptr, 0, 0) > 0) {
        ::TranslateMessage(&message);
        ::DispatchMessageW(&message);
    }
    return 0;
}
