// The main window on the real system over seeded random trees with hostile names, driven as a
// user drives it: a list file read through the file panel (or refused: unreadable, too long),
// "2. Liste erstellen", "doppelte löschen", someone else changing the file, and a save that
// may empty the file. Held against the plain model of tests/support/reference_list: the list,
// the saved bytes, whether the save reports success, and which questions were asked.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "core/forms/form1.h"
#include "core/os/native_system.h"
#include "support/hostile_tree.h"
#include "support/memory_settings.h"
#include "support/reference_list.h"
#include "support/temp_tree.h"
#include "support/test_files.h"

#ifndef _WIN32
#include <unistd.h>
#endif

namespace wegnetz {
namespace {

namespace ref = reference;
namespace fs = std::filesystem;
using testing::CaseId;
using testing::escaped;
using testing::fileBytes;
using testing::HostileTree;
using testing::native;
using testing::Random;
using testing::runningAsRoot;
using testing::TempTree;
using Lines = std::vector<std::string>;

constexpr const char* kChangedText = "wurde seit dem Einlesen ge\xC3\xA4ndert";

// A user who answers the question whether to write over a file changed since it was read, and
// the question whether to empty a file, as the case says; every box is recorded.
class CaseUser : public Dialogs {
  public:
    struct Shown {
        std::string text;
        bool question;
        bool defaultNo;
    };
    void message(const std::string& text, Icon) override { shown.push_back({text, false, false}); }
    bool askYesNo(const std::string& text) override { return ask(text, false); }
    bool askYesNoDefaultNo(const std::string& text) override { return ask(text, true); }

    bool overwriteChanged = false;
    bool empty = false;
    std::vector<Shown> shown;

  private:
    bool ask(const std::string& text, bool defaultNo) {
        shown.push_back({text, true, defaultNo});
        if (text.find(kChangedText) != std::string::npos) return overwriteChanged;
        if (text.find("geleert") != std::string::npos) return empty;
        return !defaultNo;
    }
};

// Renders a list for the failure message, one escaped entry a line, so that hostile names cannot
// break up the output.
std::string shown(const Lines& lines) {
    std::string out;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        // Only lists of more than 50 entries are cut, after the first 40, so the closing line
        // never stands for fewer than 11: 50 entries print whole, 51 print 40 and "... 11 more".
        if (i == 40 && lines.size() > 50) {
            out += "    ... " + std::to_string(lines.size() - 40) + " more\n";
            break;
        }
        out += "    " + escaped(lines[i]) + "\n";
    }
    return out;
}

std::string shownBytes(const std::optional<std::string>& b) {
    if (!b) return "    (no file)\n";
    if (b->empty()) return "    (an empty file)\n";
    return shown(ref::listFileLines(*b));
}

// Runs to the end of the longer list and fills the shorter one with "(end)", so a missing tail
// counts as a difference too: {a, b} against {a} is reported at entry 1. Equal lists give an empty
// string, as when only the saved bytes differ.
std::string firstDifference(const Lines& a, const Lines& b) {
    for (std::size_t i = 0; i < std::max(a.size(), b.size()); ++i) {
        const std::string x = i < a.size() ? a[i] : "(end)", y = i < b.size() ? b[i] : "(end)";
        if (x != y)
            return "  first difference at entry " + std::to_string(i) +
                   ":\n    model:  " + escaped(x) + "\n    window: " + escaped(y) + "\n";
    }
    return "";
}

enum class FileKind { Absent, Empty, WithLines, TooLong, Unreadable };
const char* kindName(FileKind k) {
    static const char* kNames[] = {"absent", "empty", "with lines", "too long for the list",
                                   "unreadable"};
    return kNames[static_cast<int>(k)];
}
enum class Change { None, Appended, Rewritten, Removed };
const char* changeName(Change c) {
    static const char* kNames[] = {"none", "a line appended", "rewritten", "removed"};
    return kNames[static_cast<int>(c)];
}

bool oneCase(const CaseId& id) {
    TempTree t;
    t.mkdirs("t");
    t.mkdirs("lists");
    t.mkdirs("other");
    HostileTree tree(t.path("t"), id.seed, id.size);
    Random rnd(id.seed ^ 0xF0E1D2C3B4A59687ull);
    const std::string listFile = t.path("lists/wegnetz.lst");

    // Now and then the list stays empty (nothing typed, read or generated), so that the save
    // would empty the file.
    const bool emptyList = !testing::leftOut("emptying") && rnd.chance(4);
    // The entries typed or loaded before, and the list file to read.
    const Lines before =
        testing::leftOut("base") || emptyList ? Lines{} : testing::randomListLines(rnd, tree);
    std::vector<FileKind> kinds = {FileKind::Absent, FileKind::Empty, FileKind::WithLines,
                                   FileKind::WithLines, FileKind::TooLong};
    // Windows has no mode that keeps its owner from reading a file.
#ifndef _WIN32
    if (!runningAsRoot()) kinds.push_back(FileKind::Unreadable);
#endif
    const FileKind kind = rnd.pick(kinds);
    std::string fileText;
    if (kind == FileKind::WithLines || kind == FileKind::Unreadable) {
        fileText = ref::listFileBytes(testing::randomListLines(rnd, tree)).value_or("");
        if (fileText.empty()) fileText = "C:\\alt\r\n";
        // Lines ended by a lone CR, as the window reads them too.
        if (rnd.chance(3))
            for (auto at = fileText.find("\r\n"); at != std::string::npos;
                 at = fileText.find("\r\n", at + 1))
                if (rnd.chance(2)) fileText.erase(at + 1, 1);
    } else if (kind == FileKind::TooLong) {
        const auto n = ref::kMaxEntries - before.size() + 1 + rnd.below(2);
        for (std::size_t i = 0; i < n; ++i) fileText += "C:\\z" + std::to_string(i % 7) + "\r\n";
    }
    if (kind != FileKind::Absent) t.writeFile("lists/wegnetz.lst", fileText);
    if (kind == FileKind::Unreadable) fs::permissions(native(listFile), fs::perms::none);
    // An empty list reads only a file that gives it no lines (an empty one, or one refused).
    const bool read =
        kind != FileKind::Absent && !rnd.chance(5) && !(emptyList && kind == FileKind::WithLines);

    // The start panel opens only folders that can be read.
    Lines readable;
    for (const auto& f : tree.folders())
        if (ref::subdirectoriesOf(f).state == ref::DirState::Listed) readable.push_back(f);
    Lines starts;
    if (!emptyList && !rnd.chance(4))
        starts.push_back(!readable.empty() && rnd.chance(3) ? rnd.pick(readable) : tree.root());
    if (!emptyList && !testing::leftOut("multi-start") && !readable.empty() && rnd.chance(6))
        starts.push_back(rnd.pick(readable));
    const bool dedupe = !testing::leftOut("dedupe") && rnd.chance(3);
    Change change = Change::None;
    if (read && kind != FileKind::Unreadable && kind != FileKind::TooLong &&
        !testing::leftOut("second-writer") && rnd.chance(3))
        change = static_cast<Change>(1 + rnd.below(3));
    const std::string target =
        read || emptyList || rnd.chance(2) ? listFile : t.path("other/wegnetz.lst");

    // The model.
    Lines list = before;
    bool refusedRead = false;
    if (read) {
        const auto lines = ref::listFileLines(fileText);
        // A file that cannot be opened, or would not fit, is not read in part.
        refusedRead = kind == FileKind::Unreadable || list.size() + lines.size() > ref::kMaxEntries;
        if (!refusedRead) list.insert(list.end(), lines.begin(), lines.end());
    }
    std::vector<std::string> missing;
    for (const auto& s : starts) {
        auto w = ref::walk(std::move(list), s, ref::kMaxEntries);
        list = std::move(w.list);
        missing.insert(missing.end(), w.unreadable.begin(), w.unreadable.end());
        missing.insert(missing.end(), w.vanished.begin(), w.vanished.end());
    }
    if (dedupe) list = ref::withoutDuplicates(list);
    CaseUser user;
    user.overwriteChanged = rnd.chance(2);
    user.empty = rnd.chance(2);

    // The window, as the user drives it.
    NativeSystem os;
    os.injectDrives({t.root()});
    testing::MemorySettings settings;
    Form1 form(os, user, settings);
    for (const auto& e : before) form.List1.AddItem(e);
    bool placed = true;
    if (read) {
        form.Dir_file.setPath(t.path("lists"));
        form.dateis_Click(DateisIndex::kOpen);
        placed = form.File_file.Files() == Lines{"wegnetz.lst"};
        form.File_file.select(0);
        form.File_file_Click();
    }
    for (const auto& s : starts) {
        placed = placed && form.Dir1.setPath(s);
        form.Command1_Click();
    }
    if (dedupe) form.Command2_Click();
    const std::string afterChange = "D:\\fremd\r\n";
    switch (change) {
        case Change::None:
            break;
        case Change::Appended:
            std::ofstream(native(listFile), std::ios::binary | std::ios::app) << afterChange;
            break;
        case Change::Rewritten:
            t.writeFile("lists/wegnetz.lst", afterChange);
            break;
        case Change::Removed:
            fs::remove(native(listFile));
            break;
    }
    const auto targetBefore = fileBytes(target);
    const Lines got = form.List1.items();
    form.lbl_file = target;
    const std::size_t boxesBefore = user.shown.size();
    const bool saved = form.Speichern() == Form1::SaveResult::Saved;
    const auto written = fileBytes(target);
    if (kind == FileKind::Unreadable) fs::permissions(native(listFile), fs::perms::owner_all);

    // What the model says the save does.
    // A file refused at reading stays as it is; so does one the user may not write (mode 000).
    const bool guarded = (refusedRead || kind == FileKind::Unreadable) && target == listFile;
    const auto bytes = ref::listFileBytes(list);
    const bool changed = change != Change::None && target == listFile;
    // A file the user may not read has lines all the same.
    const bool hasLines = kind == FileKind::Unreadable && target == listFile
                              ? !fileText.empty()
                              : targetBefore && !targetBefore->empty();
    const bool emptying = list.empty() && hasLines;
    const bool writes =
        !guarded && bytes && (!changed || user.overwriteChanged) && (!emptying || user.empty);
    const auto expected = writes ? bytes : targetBefore;

    std::string why;
    if (!placed) why += "  the window did not take a start or the file\n";
    if (got != list) why += "  other entries\n";
    if (written != expected) why += "  other bytes in the target\n";
    if (saved != writes)
        why += std::string("  the save reports ") + (saved ? "success" : "failure") + "\n";
    bool askedChanged = false, askedEmptying = false;
    for (std::size_t i = boxesBefore; i < user.shown.size(); ++i) {
        const auto& b = user.shown[i];
        if (!b.question) continue;
        if (b.text.find(kChangedText) != std::string::npos) {
            askedChanged = true;
            if (!b.defaultNo || b.text.find(target) == std::string::npos)
                why += "  the question on the changed file is no Nein-default naming it\n";
        } else if (b.text.find("geleert") != std::string::npos) {
            askedEmptying = true;
            if (!b.defaultNo || b.text.find(target) == std::string::npos)
                why += "  the emptying question is no Nein-default naming the file\n";
        }
    }
    if (!guarded && bytes && changed && !askedChanged)
        why += "  the file changed since it was read, and no question asked\n";
    if (!changed && askedChanged) why += "  asked about a change nobody made\n";
    if (writes && emptying && !askedEmptying) why += "  emptied without the question\n";
    if (!emptying && askedEmptying) why += "  the emptying question over no lines\n";
    // A list missing folders is never reported as success: the first of them is named.
    if (!missing.empty()) {
        bool named = false;
        for (const auto& b : user.shown)
            named = named || b.text.find(missing[0]) != std::string::npos ||
                    ref::names(b.text, missing[0]);
        named = named || ref::names(form.lblStatus, missing[0]);
        if (!named) why += "  the unreadable folder " + escaped(missing[0]) + " is not named\n";
    }
    if (why.empty()) return true;

    std::string startsText;
    for (const auto& s : starts) startsText += " '" + escaped(s) + "'";
    std::string boxes;
    for (const auto& b : user.shown)
        boxes += std::string("    ") +
                 (b.question ? (b.defaultNo ? "[Ja/*Nein*] " : "[*Ja*/Nein] ") : "") +
                 escaped(b.text) + "\n";
    ADD_FAILURE() << "the window differs from the model (case " << id.seed << ":" << id.size
                  << ", rerun with WEGNETZ_REFERENCE_CASE=" << id.seed << ":" << id.size << ")\n"
                  << why << "  list file " << kindName(kind) << (read ? ", read" : ", not read")
                  << (refusedRead ? " (refused)" : "") << ", then changed: " << changeName(change)
                  << "\n  starts:" << startsText << (dedupe ? ", then doppelte löschen" : "")
                  << "\n  saved to " << target << (user.overwriteChanged ? "; Ja" : "; Nein")
                  << " to writing over a change, " << (user.empty ? "Ja" : "Nein")
                  << " to emptying\n  tree " << tree.root() << ":\n"
                  << tree.describe() << "  entries before:\n"
                  << shown(before) << "  target before the save:\n"
                  << shownBytes(targetBefore) << "  model (" << list.size() << " entries, "
                  << (writes ? "saved" : "not saved") << "):\n"
                  << shown(list) << "  window (" << got.size() << " entries, "
                  << (saved ? "saved" : "not saved") << "):\n"
                  << shown(got) << firstDifference(list, got) << "  target after:\n"
                  << shownBytes(written) << "  message boxes:\n"
                  << boxes << "  status: " << escaped(form.lblStatus) << "\n";
    return false;
}

#ifdef _WIN32
bool underWine() {
    // The Windows build runs its tests under Wine; the budget is then the shorter one.
    return true;
}
#else
bool underWine() { return false; }
#endif

TEST(ReferenceComparison, TheWindowReadsGeneratesAndSavesAsTheModelOnRandomTrees) {
    const int ran = testing::runGrowingCases(0.4, underWine(), oneCase);
    RecordProperty("cases", ran);
}

}  // namespace
}  // namespace wegnetz
