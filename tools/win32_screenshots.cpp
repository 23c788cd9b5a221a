// Shows the Windows program's windows in the states the screenshots need, one after another:
// the window alone, its status field with the tooltip of a text too long for it, long paths
// with the tooltip of an entry, with both
// panels, the file panel in save mode, with the info dialog, and a
// generation on a slow drive with its progress dialog (then cancelled). After
// each it writes NAME.ready into the folder given and waits, its windows painted, until the
// script that takes the picture removes the file. Started by scripts/screenshots-windows.sh
// under Wine on an X server.
#include <windows.h>
// windows.h first: commctrl.h relies on its types.
#include <commctrl.h>
#include <shellapi.h>

#include <string>

#include "core/forms/form1.h"
#include "core/forms/walk_progress.h"
#include "core/os/native_system.h"
#include "support/fakes.h"
#include "support/slow_lister.h"
#include "win32/form1_view.h"
#include "win32/message_boxes.h"
#include "win32/walk_progress.h"

namespace {

void pumpFor(DWORD ms) {
    const ULONGLONG end = ::GetTickCount64() + ms;
    while (::GetTickCount64() < end) {
        MSG m;
        while (::PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
            ::TranslateMessage(&m);
            ::DispatchMessageW(&m);
        }
        ::Sleep(10);
    }
}

// Says the windows stand as wanted and waits until the picture is taken.
bool shown(const std::wstring& folder, const wchar_t* name) {
    pumpFor(600);
    const std::wstring ready = folder + L"\\" + name + L".ready";
    HANDLE f = ::CreateFileW(ready.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                             FILE_ATTRIBUTE_NORMAL, nullptr);
    if (f == INVALID_HANDLE_VALUE) return false;
    ::CloseHandle(f);
    const ULONGLONG limit = ::GetTickCount64() + 60000;
    while (::GetFileAttributesW(ready.c_str()) != INVALID_FILE_ATTRIBUTES) {
        if (::GetTickCount64() > limit) return false;
        pumpFor(50);
    }
    return true;
}

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    INITCOMMONCONTROLSEX controls{sizeof controls, ICC_STANDARD_CLASSES | ICC_WIN95_CLASSES};
    ::InitCommonControlsEx(&controls);
    int argc = 0;
    wchar_t** argv = ::CommandLineToArgvW(::GetCommandLineW(), &argc);
    const std::wstring folder = argc > 1 ? argv[1] : L".";

    wegnetz::NativeSystem os;
    wegnetz::win32::MessageBoxes dialogs;
    wegnetz::testing::MemorySettings settings;
    wegnetz::Form1 form(os, dialogs, settings);
    wegnetz::win32::Form1View window(form);
    if (!window.create()) return 1;
    dialogs.setOwner(window.hwnd());
    form.Form_Load();
    window.sync();
    window.show();

    bool ok = shown(folder, L"main_window");

    // A status text too long for the narrow field, and the pointer resting on it: its tooltip
    // shows the whole text.
    form.lblStatus = "Laufwerk nicht verfügbar !";
    window.sync();
    {
        HWND status = window.control("lblStatus");
        RECT r{};
        ::GetWindowRect(status, &r);
        ::SetCursorPos(r.left + 10, (r.top + r.bottom) / 2);
        pumpFor(50);
        ::SetCursorPos(r.left + 12, (r.top + r.bottom) / 2);
        pumpFor(1200);
    }
    ok = shown(folder, L"status_tooltip") && ok;
    ::SetCursorPos(0, 0);
    form.lblStatus = "Status";
    window.sync();

    // Texts too long for their fields: the paths lose their middle, the pointer resting on an
    // entry shows it whole.
    {
        const std::string start = form.lbl_suchstartpos;
        const std::string file = form.lbl_file;
        form.lbl_suchstartpos =
            "P:\\Konstruktion\\Bibliotheken\\Normteile nach DIN und "
            "ISO\\Verbindungselemente\\Schrauben";
        form.lbl_file =
            "P:\\Konstruktion\\Bibliotheken\\Normteile nach DIN und ISO\\Listen\\"
            "Abteilung Vorrichtungsbau\\wegnetz.lst";
        form.List1.AddItem(
            "P:\\Konstruktion\\Bibliotheken\\Normteile nach DIN und ISO\\"
            "Verbindungselemente\\Schrauben\\Zylinderschrauben mit Innensechskant\\"
            "ISO 4762 Festigkeitsklasse 8.8");
        form.List1.AddItem("P:\\Konstruktion\\Baugruppen");
        window.sync();
        RECT r{};
        HWND list = window.control("List1");
        ::SendMessageW(list, LB_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&r));
        POINT at{r.left + 40, (r.top + r.bottom) / 2};
        ::ClientToScreen(list, &at);
        ::SetCursorPos(at.x - 2, at.y);
        pumpFor(50);
        ::SetCursorPos(at.x, at.y);
        pumpFor(1200);
        ok = shown(folder, L"long_texts") && ok;
        ::SetCursorPos(0, 0);
        form.List1.Clear();
        form.lbl_suchstartpos = start;
        form.lbl_file = file;
        window.sync();
    }

    form.Command1_Click();
    form.cmd_startpos_Click();
    form.dateis_Click(wegnetz::DateisIndex::kOpen);
    window.sync();
    ok = shown(folder, L"main_window_panels") && ok;

    form.lbl_X_Click();
    form.lbl_exitstart_Click();
    form.cmd_einzel_Click();
    form.cmd_saveplace_Click();
    window.sync();
    ok = shown(folder, L"main_window_save_mode") && ok;

    form.info_Click(0);
    window.sync();
    ok = shown(folder, L"info_dialog") && ok;

    // A generation whose second listing hangs, as on a stalled share: the progress dialog
    // shows after half a second; the picture is taken from a timer inside the walk's loop,
    // then "Abbrechen" ends it.
    form.info_Click(0);
    window.infoDialog().form.Unload();
    auto slow = std::make_shared<wegnetz::testing::SlowLister>(os.directoryLister(),
                                                               std::chrono::milliseconds(40));
    const auto& subdirectories = form.Dir1.subdirectories();
    if (!subdirectories.empty()) slow->hangAt(subdirectories.back());
    form.setLister(slow);
    struct During {
        std::wstring folder;
        bool ok = false;
    };
    static During during;
    during.folder = folder;
    ::SetTimer(nullptr, 0, 1500, [](HWND, UINT, UINT_PTR id, DWORD) {
        ::KillTimer(nullptr, id);
        HWND dialog = ::FindWindowW(
            nullptr, wegnetz::win32::wideText(wegnetz::walk_progress::kTitle).c_str());
        during.ok = dialog && shown(during.folder, L"walk_progress");
        if (dialog) ::SendMessageW(::GetDlgItem(dialog, IDCANCEL), BM_CLICK, 0, 0);
    });
    ::SendMessageW(window.control("Command1"), BM_CLICK, 0, 0);
    ok = during.ok && ok;
    slow->release();
    slow->waitUntilIdle();
    return ok ? 0 : 1;
}
