// The rows of both windows, in the order of creation.
#include "core/forms/layout.h"

#include <iterator>

#include "core/forms/about_texts.h"
#include "core/forms/form1.h"
#include "core/os/version.h"

namespace wegnetz::layout {

namespace {

// Serves both as the panel's own name and as the parent of its children, so the two cannot drift
// apart through a typo that would still compile. Form1 opens and closes this panel through the
// single flag frame_start_visible, so a control belongs to it only through its parent entry. A
// child's position counts from the panel's corner: Dir1 at left 120 lies at 2640 + 120 = 2760 in
// the window.
constexpr const char* kStartPanel = "frame_start";
// Parent key of the file panel's rows, used like the one above. The caption in the panel's row
// happens to read the same but is a separate literal, so rewording it leaves the parent links
// intact. In the panel, cmd_hier and File_file both start at top 2880. Form1's open mode shows the
// list and hides the button, and its save mode does the reverse, so a change to one row's position
// usually has to be made to the other as well.
constexpr const char* kFilePanel = "Dateiauswahl";

// The rows read as a table, one control each: clang-format leaves them as they stand.
// clang-format off
constexpr Control kForm1Controls[] = {
    {.name = "cmd_okeinzel", .kind = Kind::Button,
     .left = 6840, .top = 4080, .width = 435, .height = 315,
     .caption = "ok.", .visibleAtStart = false, .tabIndex = 27},
    {.name = "cmd_einzel", .kind = Kind::Button,
     .left = 120, .top = 4500, .width = 1515, .height = 495,
     .caption = "Einzelnen Eintrag hinzufügen", .tabIndex = 26},
    {.name = "txt_einzelpfad", .kind = Kind::TextBox,
     .left = 180, .top = 4080, .width = 6615, .height = 285,
     .visibleAtStart = false, .tabIndex = 25},
    {.name = "Command2", .kind = Kind::Button,
     .left = 2280, .top = 4500, .width = 915, .height = 495,
     .caption = "doppelte löschen", .tabIndex = 24},
    {.name = "cmd_del", .kind = Kind::Button,
     .left = 3240, .top = 4500, .width = 915, .height = 495,
     .caption = "Eintrag löschen", .tabIndex = 23},
    {.name = "cmd_saveplace", .kind = Kind::Button,
     .left = 4440, .top = 4560, .width = 1755, .height = 315,
     .caption = "wegnetz.lst Speicherort", .tabIndex = 18},
    {.name = "cmd_startpos", .kind = Kind::Button,
     .left = 3120, .top = 360, .width = 1935, .height = 375,
     .caption = "1. Startposition einstellen", .tabIndex = 6},

    // The start-position panel: no border and no caption drawn; its own lines draw its edge.
    {.name = kStartPanel, .kind = Kind::Panel,
     .left = 2640, .top = 780, .width = 2475, .height = 3255,
     .caption = "Startposition", .visibleAtStart = false, .tabIndex = 14,
     .background = kLightGrey},
    {.name = "cmd_okstartpos", .kind = Kind::Button, .parent = kStartPanel,
     .left = 120, .top = 2880, .width = 2055, .height = 315,
     .caption = "ok", .tabIndex = 20},
    {.name = "Dir1", .kind = Kind::DirectoryList, .parent = kStartPanel,
     .left = 120, .top = 480, .width = 2055, .height = 2340,
     .tooltip = "Wählen Sie hier das Haupt-Verzeichnis deren Unterverzeichnisse in die Datei "
                "wegnetz.lst eingetragen werden sollen !",
     .tabIndex = 16},
    {.name = "Drive1", .kind = Kind::DriveList, .parent = kStartPanel,
     .left = 120, .top = 120, .width = 2055, .height = 315, .tabIndex = 15},
    lineControl("Line8", kStartPanel, {2460, 0, 0, 0}),
    lineControl("Line3", kStartPanel, {2460, 3240, 2460, 0}),
    lineControl("Line2", kStartPanel, {2460, 3240, 0, 3240}),
    lineControl("Line1", kStartPanel, {0, 0, 0, 3240}),
    {.name = "lbl_exitstart", .kind = Kind::Label, .parent = kStartPanel,
     .left = 2160, .top = 120, .width = 255, .height = 255,
     .caption = "X", .tabIndex = 17, .bordered = true, .align = Align::Centre,
     .background = kLightGrey, .clicks = true},

    // The file panel, drawn as the start-position panel.
    {.name = kFilePanel, .kind = Kind::Panel,
     .left = 60, .top = 60, .width = 2895, .height = 3255,
     .caption = "Dateiauswahl", .visibleAtStart = false, .tabIndex = 5,
     .background = kLightGrey},
    // Lies over the file list: the panel's two modes show one of them at a time.
    {.name = "cmd_hier", .kind = Kind::Button, .parent = kFilePanel,
     .left = 420, .top = 2880, .width = 2115, .height = 255,
     .caption = "speichern", .visibleAtStart = false, .tabIndex = 19},
    {.name = "File_file", .kind = Kind::FileList, .parent = kFilePanel,
     .left = 120, .top = 2880, .width = 2655, .height = 285, .tabIndex = 9},
    {.name = "Dir_file", .kind = Kind::DirectoryList, .parent = kFilePanel,
     .left = 120, .top = 720, .width = 2655, .height = 2115, .tabIndex = 8},
    {.name = "Drive_file", .kind = Kind::DriveList, .parent = kFilePanel,
     .left = 120, .top = 360, .width = 2655, .height = 315, .tabIndex = 7},
    lineControl("Line4", kFilePanel, {0, 0, 0, 3240}),
    lineControl("Line5", kFilePanel, {0, 3240, 2880, 3240}),
    lineControl("Line6", kFilePanel, {2880, 0, 2880, 3240}),
    lineControl("Line7", kFilePanel, {2880, 0, 0, 0}),
    {.name = "Label5", .kind = Kind::Label, .parent = kFilePanel,
     .left = 360, .top = 0, .width = 2055, .height = 255,
     .caption = "+++ wegnetz.lst Browser +++", .tabIndex = 11, .transparent = true,
     .align = Align::Centre},
    {.name = "lbl_X", .kind = Kind::Label, .parent = kFilePanel,
     .left = 2640, .top = 0, .width = 255, .height = 255,
     .caption = "X", .tabIndex = 10, .bordered = true, .align = Align::Centre,
     .background = kLightGrey, .clicks = true},

    {.name = "Command1", .kind = Kind::Button,
     .left = 5400, .top = 360, .width = 1935, .height = 375,
     .caption = "2. Liste erstellen", .tooltip = "Listenerstellung starten", .tabIndex = 1},
    {.name = "List1", .kind = Kind::ListBox,
     .left = 180, .top = 840, .width = 7155, .height = 3180, .tabIndex = 0, .path = true},
    // The box around the generation controls.
    lineControl("Line12", nullptr, {7380, 0, 7380, 780}),
    lineControl("Line11", nullptr, {7380, 780, 1980, 780}),
    lineControl("Line10", nullptr, {1980, 780, 1980, 0}),
    {.name = "img_save", .kind = Kind::Image,
     .left = 6420, .top = 4500, .width = 465, .height = 435,
     .tooltip = "Speichern", .picture = Picture::Save, .stretched = true,
     .pointer = Pointer::SaveHand, .clicks = true},
    lineControl("Line9", nullptr, {7380, 0, 1980, 0}),
    {.name = "lbl_generierung", .kind = Kind::Label,
     .left = 2100, .top = 60, .width = 975, .height = 315,
     .caption = "Generierung:", .tabIndex = 28, .transparent = true, .align = Align::TopLeft},
    {.name = "img_Exit", .kind = Kind::Image,
     .left = 6960, .top = 4500, .width = 480, .height = 480,
     .tooltip = "EXIT", .picture = Picture::Exit, .pointer = Pointer::ExitHand, .clicks = true},
    {.name = "lbl_suchstartpos", .kind = Kind::Label,
     .left = 3120, .top = 60, .width = 4215, .height = 255, .tabIndex = 22, .bordered = true,
     .path = true},
    {.name = "img_pathnotvalid", .kind = Kind::Image,
     .left = 1740, .top = 4500, .width = 480, .height = 480,
     .tooltip = "Der angewählte Pfad existiert nicht !", .visibleAtStart = false,
     .picture = Picture::Warning},
    {.name = "lblnumber", .kind = Kind::Label,
     .left = 1740, .top = 5040, .width = 735, .height = 255, .tabIndex = 21, .bordered = true},
    {.name = "lbl_file", .kind = Kind::Label,
     .left = 2520, .top = 5040, .width = 4935, .height = 255, .tabIndex = 13, .bordered = true,
     .path = true},
    {.name = "lblStatus", .kind = Kind::Label,
     .left = 120, .top = 5040, .width = 1575, .height = 255,
     .caption = "Status", .tabIndex = 12, .bordered = true},
    // Lies below the bottom of the client area: it holds a copy of the start directory during
    // a generation and is never seen.
    {.name = "Label4", .kind = Kind::Label,
     .left = 120, .top = 5340, .width = 7395, .height = 255,
     .visibleAtStart = false, .tabIndex = 4, .path = true, .background = {255, 255, 192}},
    {.name = "lbl_okornot", .kind = Kind::Label,
     .left = 180, .top = 480, .width = 2655, .height = 315,
     .caption = "wegnetz.lst", .tabIndex = 2, .transparent = true,
     .foreground = {128, 128, 128}, .font = {"Times New Roman", 9.75, true}},
};

// In the order of the indexes that dateis_Click and optionens_Click receive.
constexpr const char* kDateisCaptions[] = {"Öffnen", "speichern", "speichern unter...", "EXIT"};
// A caption's position is the number its handler receives: "Such-Startposition einstellen" is 0
// and "doppelte Einträge löschen" is 3. Reordering the texts alone would therefore make an entry
// run another entry's command. The wording "wegnetz.lst Speicherort" also stands on the
// cmd_saveplace button and is quoted in the message for a refused save, so it should change in all
// these places together.
constexpr const char* kOptionensCaptions[] = {
    "Such-Startposition einstellen", "wegnetz.lst Speicherort festlegen",
    "vorige Eingabe einstellen", "doppelte Einträge löschen"};
// Ties the number of captions to the index constants at compile time: a fifth caption makes
// std::size 5 and stops the build until kCount follows. Without this, the menu could offer an
// entry whose index the constants do not cover.
static_assert(std::size(kDateisCaptions) == DateisIndex::kCount);
// Compares the count only. Two swapped captions still give 4 and pass, so their order has to be
// checked by hand against the OptionensIndex values.
static_assert(std::size(kOptionensCaptions) == OptionensIndex::kCount);

// The items value is the stem of the handler that gets the index, as in dateis_Click and
// optionens_Click. INFO gives neither items nor captions: it is a command in itself and opens the
// info dialog directly. The caption arrays have static storage, so they stay valid for as long as
// these rows refer to them. Designated initializers must keep the order in which the members are
// declared, here and in the control tables.
constexpr Menu kForm1Menus[] = {
    {.name = "datei", .caption = "Datei", .items = "dateis", .itemCaptions = kDateisCaptions},
    {.name = "option", .caption = "Optionen", .items = "optionens",
     .itemCaptions = kOptionensCaptions},
    {.name = "info", .caption = "INFO"},
};

// Every label is transparent over the white dialog.
constexpr Control kForm2Controls[] = {
    {.name = "Label1", .kind = Kind::Label,
     .left = 240, .top = 120, .width = 2895, .height = 495,
     .caption = about::kTitle, .transparent = true, .align = Align::TopLeft,
     .font = {kDialogFontFace, 12, true}},
    {.name = "Label2", .kind = Kind::Label,
     .left = 240, .top = 480, .width = 2895, .height = 495,
     .caption = about::kSubtitle, .transparent = true, .wraps = true, .align = Align::TopLeft},
    {.name = "Picture1", .kind = Kind::PictureBox,
     .left = 3000, .top = 0, .width = 1575, .height = 1215,
     .align = Align::TopLeft, .background = {255, 255, 255}, .picture = Picture::Illustration},
    {.name = "Label6", .kind = Kind::Label,
     .left = 240, .top = 1200, .width = 855, .height = 255,
     .caption = about::kDetailsLabel, .transparent = true, .align = Align::TopLeft},
    // Not read-only; what the user types there has no effect.
    {.name = "Text1", .kind = Kind::MultiLineTextBox,
     .left = 180, .top = 1440, .width = 5055, .height = 1335, .caption = about::kDetails},
    {.name = "Label3", .kind = Kind::Label,
     .left = 3360, .top = 2880, .width = 1815, .height = 255,
     .caption = about::kAuthor, .transparent = true, .align = Align::TopLeft},
    {.name = "Label4", .kind = Kind::Label,
     .left = 3360, .top = 3120, .width = 1815, .height = 255,
     .caption = about::kContact, .transparent = true, .align = Align::TopLeft},
    // The link to the home page.
    {.name = "Label5", .kind = Kind::Label,
     .left = 840, .top = 3420, .width = 4395, .height = 255,
     .caption = about::kHomePage, .transparent = true, .align = Align::TopLeft,
     .foreground = {0, 0, 255}, .font = {kDialogFontFace, 8.25, false, true},
     .pointer = Pointer::ExitHand, .clicks = true},
    {.name = "Command1", .kind = Kind::Button,
     .left = 2280, .top = 3720, .width = 1335, .height = 375, .caption = "OK"},
};

// clang-format on

}  // namespace

// Searches this window's control rows only, front to back, by exact and case-sensitive name. Menus
// are not searched, so "datei" is not found. Names are unique within a window but not across the
// two: "Label5" is the heading of the file panel in kForm1 and the link in kForm2, so the lookup
// has to start from the right window. The result points at the table row itself; the caller does
// not own it and must not free it.
const Control* Window::find(std::string_view controlName) const {
    // The loop variable has to be a reference: the address of a copy would dangle once the
    // function returns. The table is flat, so controls inside a panel are found just like those
    // directly on the window. Should a name be entered twice, the first row wins and the second
    // can never be reached by name.
    for (const Control& c : controls)
        if (controlName == c.name) return &c;
    // Reached for an unknown name, including one that differs in letter case only, such as "list1"
    // for "List1". Callers have to test for null before they use the row.
    return nullptr;
}

// The client height is tied to the rows: the bottom line of labels ends at 5040 + 255 = 5295, just
// inside 5325, while Label4 starts at 5340, just outside. A window more than 15 units taller would
// take in the strip where Label4 lies. WEGNETZ_VERSION has to be a macro that expands to a string
// literal, because the caption is joined from adjacent literals.
const Window kForm1{.name = "Form1",
                    .caption = "wegnetz.lst-Generator " WEGNETZ_VERSION,
                    .clientWidth = 7545,
                    .clientHeight = 5325,
                    .screenLeft = 1935,
                    .screenTop = 1935,
                    .icon = Picture::WindowIcon,
                    .controls = kForm1Controls,
                    .menus = kForm1Menus};

// The white background is what shows through the transparent labels, so both have to change
// together. This dialog sets no menus and no screen position; those members keep their defaults.
// The width also governs how long Form2's opening animation runs: it widens the window by 50 twips
// a step up to the laid-out width, so 500 twips more add about ten steps, and Show returns only
// after the last one.
const Window kForm2{.name = "Form2",
                    .caption = about::kCaption,
                    .clientWidth = 5400,
                    .clientHeight = 4245,
                    .background = {255, 255, 255},
                    .icon = Picture::DialogIcon,
                    .controls = kForm2Controls};

}  // namespace wegnetz::layout
