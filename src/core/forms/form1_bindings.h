// What each control of the main window shows of Form1 and which of Form1's handlers its events
// run. Both windows bind their controls by these tables, so that the two cannot come to show
// or do different things; a view names no control of Form1 beyond what it finds here.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "core/forms/form1.h"

namespace wegnetz::form1_bindings {

// A control that shows a text of Form1's state; a text box also writes back what is typed.
struct Text {
    const char* control;
    std::string (*text)(const Form1&);
    // Where a text box puts what is typed; nullptr for a label.
    std::string Form1::*typed = nullptr;
};
inline constexpr Text kTexts[] = {
    {"lblStatus", [](const Form1& f) { return f.lblStatus; }},
    {"lbl_file", [](const Form1& f) { return f.lbl_file; }},
    {"lblnumber",
     [](const Form1& f) {
         return f.clickedIndex ? std::to_string(*f.clickedIndex) : std::string();
     }},
    {"lbl_suchstartpos", [](const Form1& f) { return f.lbl_suchstartpos; }},
    {"Label4", [](const Form1& f) { return f.generationStart; }},
    {"txt_einzelpfad", [](const Form1& f) { return f.txt_einzelpfad; }, &Form1::txt_einzelpfad},
};

// The narrow texts whose whole text shows as a tooltip when the pointer rests on them: the
// status line and the start directory where their field cuts them (an ellipsis then marks
// the cut), the file path always (it is cut on most drives).
struct Tooltip {
    const char* control;
    bool onlyWhenCut;
};
inline constexpr Tooltip kTooltips[] = {
    {"lblStatus", true},
    {"lbl_file", false},
    {"lbl_suchstartpos", true},
};

// A control shown or hidden by Form1's state.
struct Visibility {
    const char* control;
    bool (*visible)(const Form1&);
};
inline constexpr Visibility kVisibility[] = {
    {"frame_start", [](const Form1& f) { return f.frame_start_visible; }},
    {"Dateiauswahl", [](const Form1& f) { return f.Dateiauswahl_visible; }},
    {"File_file", [](const Form1& f) { return f.File_file.Visible; }},
    {"cmd_hier", [](const Form1& f) { return f.cmd_hier_visible; }},
    {"txt_einzelpfad", [](const Form1& f) { return f.txt_einzelpfad_visible; }},
    {"cmd_okeinzel", [](const Form1& f) { return f.cmd_okeinzel_visible; }},
    {"img_pathnotvalid", [](const Form1& f) { return f.img_pathnotvalid_visible; }},
};

// A list control over one of Form1's list models. The windows bring the lists in line in the
// order of these tables: directories, drives, files, entries.
template <typename Model>
struct List {
    const char* control;
    Model Form1::*model;
};
inline constexpr List<DirectoryList> kDirectoryLists[] = {
    {"Dir1", &Form1::Dir1},
    {"Dir_file", &Form1::Dir_file},
};
inline constexpr List<DriveList> kDriveLists[] = {
    {"Drive1", &Form1::Drive1},
    {"Drive_file", &Form1::Drive_file},
};
inline constexpr List<FileList> kFileLists[] = {
    {"File_file", &Form1::File_file},
};
inline constexpr List<EntryList> kEntryLists[] = {
    {"List1", &Form1::List1},
};

// The model of the list control `control` in one of the tables above; nullptr when the table
// has no such control.
template <typename Model, std::size_t N>
Model* modelOf(Form1& form, const List<Model> (&table)[N], std::string_view control) {
    for (const List<Model>& row : table)
        if (control == row.control) return &(form.*row.model);
    return nullptr;
}

// Long work goes through the whole list or the whole tree, or writes the list file: the window
// shows the wait pointer while it runs and drops the clicks and keys made meanwhile, so that
// they do not act on a state the user did not see.

// A button, clickable label or image and the handler of its Click.
struct Click {
    const char* control;
    void (Form1::*handler)();
    bool longWork;
};
inline constexpr Click kClicks[] = {
    {"cmd_startpos", &Form1::cmd_startpos_Click, false},
    {"cmd_okstartpos", &Form1::cmd_okstartpos_Click, false},
    {"lbl_exitstart", &Form1::lbl_exitstart_Click, false},
    // The walk over the tree (its own progress dialog once it takes long).
    {"Command1", &Form1::Command1_Click, true},
    // Compares every entry with every other one.
    {"Command2", &Form1::Command2_Click, true},
    {"cmd_del", &Form1::cmd_del_Click, false},
    {"cmd_einzel", &Form1::cmd_einzel_Click, false},
    {"cmd_okeinzel", &Form1::cmd_okeinzel_Click, false},
    {"cmd_saveplace", &Form1::cmd_saveplace_Click, false},
    // Writes the list file.
    {"cmd_hier", &Form1::cmd_hier_Click, true},
    {"lbl_X", &Form1::lbl_X_Click, false},
    // Writes the list file.
    {"img_save", &Form1::img_save_Click, true},
    {"img_Exit", &Form1::img_Exit_Click, false},
};

// A list whose row the user selects (a click or the keys) and the handler that follows; the
// window puts the row into the list's model first.
struct Selection {
    const char* control;
    void (Form1::*handler)();
    bool longWork;
};
inline constexpr Selection kSelections[] = {
    {"List1", &Form1::List1_Click, false},
    // Reads the list file clicked and appends its lines.
    {"File_file", &Form1::File_file_Click, true},
};

// The line for a single entry: the button that opens it, its text box, and its "ok.", which
// Enter in the text box presses too.
struct SingleEntry {
    const char* opener;
    const char* input;
    const char* ok;
};
inline constexpr SingleEntry kSingleEntry = {"cmd_einzel", "txt_einzelpfad", "cmd_okeinzel"};

// Where the keyboard focus goes after a handler. A control hidden under the focus leaves the
// keys with nowhere to go (the window system hands the focus to the window itself, which
// takes no keys), so both windows move it by these rows, and so in the same way.
enum class FocusWhen : std::uint8_t {
    // The handler showed `to`: it takes the typing at once. A text box keeps the text of the
    // time before, selected, so that typing replaces it and an arrow key keeps it to edit.
    Shown,
    // The handler hid the control that had the focus.
    FocusHidden,
};
struct FocusMove {
    // The control whose event ran the handler: a click, a selection, or Enter in the single
    // entry's input, which is its "ok.".
    const char* after;
    const char* to;
    FocusWhen when;
};
inline constexpr FocusMove kFocusMoves[] = {
    {"cmd_einzel", "txt_einzelpfad", FocusWhen::Shown},
    // The input has closed: back to the button that opens it, for the next entry.
    {"cmd_okeinzel", "cmd_einzel", FocusWhen::FocusHidden},
    // The start directory is set: the next step is the generation.
    {"cmd_okstartpos", "Command1", FocusWhen::FocusHidden},
    // The list file was read: its lines are in the entry list.
    {"File_file", "List1", FocusWhen::FocusHidden},
    // The folder to save in is picked: back to the button that picks it.
    {"cmd_hier", "cmd_saveplace", FocusWhen::FocusHidden},
};
// Where the focus goes from a control hidden under it when no row above says (a panel closed
// by its "X", which takes no focus itself): the entry list, which is always shown.
inline constexpr const char* kFocusFallback = "List1";

// Whether the control is shown in Form1's state, as far as kVisibility says; a control it does
// not name is always shown (the moves above name no control inside a panel).
inline bool shown(const Form1& form, std::string_view control) {
    for (const Visibility& v : kVisibility)
        if (control == v.control) return v.visible(form);
    return true;
}

// The control that takes the focus after the handler of `after` has run, nullptr where the
// focus stays. `focusHidden`: the control that had the focus is hidden now.
inline const char* focusAfter(const Form1& form, std::string_view after, bool focusHidden) {
    for (const FocusMove& m : kFocusMoves) {
        if (after != m.after || !shown(form, m.to)) continue;
        if (m.when == FocusWhen::Shown || focusHidden) return m.to;
    }
    return focusHidden ? kFocusFallback : nullptr;
}

// A list that shows its last row after the handler of `after`, when the handler appended to
// it: the entry typed is seen to arrive.
struct ShowAppended {
    const char* after;
    const char* list;
};
inline constexpr ShowAppended kShowAppended[] = {
    {"cmd_okeinzel", "List1"},
};

// The Click handlers of the indexed menus, by the name of their array.
struct Menu {
    const char* array;
    void (Form1::*handler)(std::int16_t);
};
inline constexpr Menu kMenus[] = {
    {"dateis", &Form1::dateis_Click},
    {"optionens", &Form1::optionens_Click},
    {"info", &Form1::info_Click},
};

// The menu items that are long work: the save writes the list file, the duplicate removal
// goes through the whole list (the same work as the img_save and Command2 clicks).
struct MenuItem {
    const char* array;
    std::int16_t index;
};
inline constexpr MenuItem kLongMenuItems[] = {
    {"dateis", DateisIndex::kSave},
    {"optionens", OptionensIndex::kRemoveDuplicates},
};

// The row of `control` in `table`; nullptr when it has none.
template <typename Row, std::size_t N>
const Row* find(const Row (&table)[N], std::string_view control) {
    for (const Row& row : table)
        if (control == row.control) return &row;
    return nullptr;
}

inline const Menu* findMenu(std::string_view array) {
    for (const Menu& m : kMenus)
        if (array == m.array) return &m;
    return nullptr;
}

inline bool isLongWork(std::string_view array, int index) {
    for (const MenuItem& item : kLongMenuItems)
        if (array == item.array && index == item.index) return true;
    return false;
}

}  // namespace wegnetz::form1_bindings
