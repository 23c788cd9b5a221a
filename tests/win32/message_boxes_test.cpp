// The message boxes on Windows: the title, German buttons whatever the system's language, "Ja"
// the default, and a question that Escape and the close box cannot answer; the question with
// "Nein" as its default, which they answer "Nein".
#include "win32/message_boxes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "window_test_support.h"

namespace wegnetz {
namespace {

using testing::textOf;
using testing::whenMessageBoxShown;

struct Seen {
    std::wstring title, text;
    std::vector<std::wstring> buttons;
    int defaultId = 0;
    int focusId = 0;
    bool openAfterEscape = false;
    bool openAfterClose = false;
};

BOOL CALLBACK collectButton(HWND child, LPARAM seen) {
    wchar_t cls[16] = {};
    ::GetClassNameW(child, cls, 16);
    if (std::wstring(cls) == L"Button")
        reinterpret_cast<Seen*>(seen)->buttons.push_back(textOf(child));
    return TRUE;
}

void read(HWND box, Seen& seen) {
    seen.title = textOf(box);
    seen.text = textOf(::GetDlgItem(box, win32::MessageBoxes::kTextId));
    ::EnumChildWindows(box, collectButton, reinterpret_cast<LPARAM>(&seen));
    seen.defaultId = LOWORD(::SendMessageW(box, DM_GETDEFID, 0, 0));
    seen.focusId = ::GetDlgCtrlID(::GetFocus());
}

TEST(MessageBoxes, AQuestionHasGermanButtonsAndMustBeAnswered) {
    win32::MessageBoxes boxes;
    Seen seen;
    whenMessageBoxShown([&](HWND box) {
        read(box, seen);
        // Escape, as the keyboard sends it, through the box's own loop.
        testing::postKey(::GetFocus(), VK_ESCAPE);
        whenMessageBoxShown([&seen, box](HWND stillOpen) {
            seen.openAfterEscape = stillOpen == box;
            ::SendMessageW(box, WM_SYSCOMMAND, SC_CLOSE, 0);
            ::SendMessageW(box, WM_CLOSE, 0, 0);
            whenMessageBoxShown([&seen, box](HWND stillOpen2) {
                seen.openAfterClose = stillOpen2 == box;
                ::SendMessageW(::GetDlgItem(box, IDNO), BM_CLICK, 0, 0);
            });
        });
    });
    const bool answer = boxes.askYesNo("Wollen Sie die Datei C:\\A&B\\wegnetz.lst speichern ?");
    EXPECT_FALSE(answer);
    EXPECT_EQ(seen.title, L"wegnetz.lst");
    // The text as given: "&" is no access-key marker here.
    EXPECT_EQ(seen.text, L"Wollen Sie die Datei C:\\A&B\\wegnetz.lst speichern ?");
    EXPECT_EQ(seen.buttons, (std::vector<std::wstring>{L"Ja", L"Nein"}));
    EXPECT_EQ(seen.defaultId, IDYES);
    EXPECT_EQ(seen.focusId, IDYES);
    EXPECT_TRUE(seen.openAfterEscape);
    EXPECT_TRUE(seen.openAfterClose);
}

TEST(MessageBoxes, EnterAnswersJa) {
    win32::MessageBoxes boxes;
    whenMessageBoxShown([](HWND) { testing::postKey(::GetFocus(), VK_RETURN); });
    EXPECT_TRUE(boxes.askYesNo("Frage ?"));
}

// The question whose Ja empties a file: Nein is the default and has the focus, and every way
// out of the box but Ja answers Nein.
TEST(MessageBoxes, AQuestionWithNeinAsItsDefaultTakesEveryOtherWayOutForNein) {
    struct Way {
        const char* name;
        void (*take)(HWND box);
        bool answer;
    };
    const Way ways[] = {
        {"Enter", [](HWND) { testing::postKey(::GetFocus(), VK_RETURN); }, false},
        {"Escape", [](HWND) { testing::postKey(::GetFocus(), VK_ESCAPE); }, false},
        {"close box", [](HWND box) { ::PostMessageW(box, WM_SYSCOMMAND, SC_CLOSE, 0); }, false},
        {"Nein", [](HWND box) { ::PostMessageW(::GetDlgItem(box, IDNO), BM_CLICK, 0, 0); }, false},
        {"Ja", [](HWND box) { ::PostMessageW(::GetDlgItem(box, IDYES), BM_CLICK, 0, 0); }, true},
    };
    for (const Way& way : ways) {
        SCOPED_TRACE(way.name);
        win32::MessageBoxes boxes;
        Seen seen;
        bool closeOffered = false;
        whenMessageBoxShown([&](HWND box) {
            read(box, seen);
            const UINT state = ::GetMenuState(::GetSystemMenu(box, FALSE), SC_CLOSE, MF_BYCOMMAND);
            closeOffered = state != static_cast<UINT>(-1) && !(state & MF_GRAYED);
            way.take(box);
            // Still open after the way was taken: answered with Ja here, so the test fails
            // instead of waiting for ever.
            whenMessageBoxShown([](HWND stillOpen) {
                ::SendMessageW(::GetDlgItem(stillOpen, IDYES), BM_CLICK, 0, 0);
            });
        });
        const bool answer = boxes.askYesNoDefaultNo(
            "Die Liste ist leer. Soll die Datei C:\\x\\wegnetz.lst (12.345 Zeilen) wirklich "
            "geleert werden?");
        EXPECT_EQ(answer, way.answer);
        EXPECT_EQ(seen.buttons, (std::vector<std::wstring>{L"Ja", L"Nein"}));
        EXPECT_EQ(seen.defaultId, IDNO);
        EXPECT_EQ(seen.focusId, IDNO);
        EXPECT_TRUE(closeOffered);
        EXPECT_FALSE(testing::openMessageBox());
    }
}

TEST(MessageBoxes, AMessageHasOkAloneAndEscapeClosesIt) {
    win32::MessageBoxes boxes;
    Seen seen;
    whenMessageBoxShown([&](HWND box) {
        read(box, seen);
        testing::postKey(::GetFocus(), VK_ESCAPE);
    });
    boxes.message("Die Datei konnte nicht gespeichert werden:\n\nZugriff verweigert",
                  Dialogs::Icon::Error);
    EXPECT_EQ(seen.title, L"wegnetz.lst");
    EXPECT_EQ(seen.buttons, (std::vector<std::wstring>{L"OK"}));
    EXPECT_EQ(seen.defaultId, IDOK);
    EXPECT_FALSE(testing::openMessageBox());
}

}  // namespace
}  // namespace wegnetz
