// The main window's generation ("2. Liste erstellen", once or twice), duplicate removal
// ("doppelte löschen") and save, on the real system over seeded random trees with hostile
// names, against the plain model of tests/support/reference_list: the list and the saved
// bytes must be the model's.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "core/forms/form1.h"
#include "core/os/native_system.h"
#include "support/fake_dialogs.h"
#include "support/hostile_tree.h"
#include "support/memory_settings.h"
#include "support/reference_list.h"
#include "support/temp_tree.h"

namespace wegnetz {
namespace {

namespace ref = reference;
using testing::CaseId;
using testing::escaped;
using testing::HostileTree;
using testing::Random;
using testing::TempTree;
using Lines = std::vector<std::string>;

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

// No value means that no regular file is there, while an empty file gives an empty string; the
// comparison with the model needs the two kept apart.
std::optional<std::string> fileBytes(const std::string& path) {
    // The u8string marks the bytes as UTF-8. A plain string would be read in the ANSI code page on
    // Windows and name another file.
    const auto p = std::filesystem::path(std::u8string(path.begin(), path.end()));
    std::error_code ec;
    if (!std::filesystem::is_regular_file(p, ec)) return std::nullopt;
    // Binary mode keeps CR LF as written; text mode on Windows would hide a wrong line end.
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Runs one seeded case through the model and then through the window, with the same starting
// entries, starts and duplicate removal. Returns true if they agree, otherwise records a failure
// and returns false.
bool oneCase(const CaseId& id) {
    TempTree t;
    t.mkdirs("t");
    t.mkdirs("out");
    HostileTree tree(t.path("t"), id.seed, id.size);
    // The choices below get a seed of their own, still derived from the case, so a rerun with the
    // same seed and size repeats them.
    Random rnd(id.seed ^ 0xF0E1D2C3B4A59687ull);
    const Lines before = testing::leftOut("base") ? Lines{} : testing::randomListLines(rnd, tree);
    // The start panel opens only folders that can be read.
    Lines readable;
    for (const auto& f : tree.folders())
        if (ref::subdirectoriesOf(f).state == ref::DirState::Listed) readable.push_back(f);
    // Without a readable folder the root is the start, so nothing is picked from an empty list.
    Lines starts{!readable.empty() && rnd.chance(3) ? rnd.pick(readable) : tree.root()};
    // The second start can repeat the first or lie below it, which gives duplicate removal
    // something to do.
    if (!testing::leftOut("multi-start") && !readable.empty() && rnd.chance(6))
        starts.push_back(rnd.pick(readable));
    const bool dedupe = !testing::leftOut("dedupe") && rnd.chance(2);
    const std::string target = t.path("out/wegnetz.lst");

    // The model.
    Lines list = before;
    // Each walk begins with the list the one before returned, in the order of the clicks below.
    // Duplicates go only after the last walk, as with the window.
    for (const auto& s : starts) list = ref::walk(std::move(list), s, ref::kMaxEntries).list;
    if (dedupe) list = ref::withoutDuplicates(list);
    // No value here means the model expects the save to be refused.
    const auto bytes = ref::listFileBytes(list);

    // The window, as the user drives it.
    NativeSystem os;
    os.injectDrives({t.root()});
    testing::FakeDialogs dialogs;
    testing::MemorySettings settings;
    Form1 form(os, dialogs, settings);
    for (const auto& e : before) form.List1.AddItem(e);
    bool placed = true;
    for (const auto& s : starts) {
        // After one refused folder the later ones are not tried, though the button is still
        // clicked; the case fails anyway, since placed is part of the verdict.
        placed = placed && form.Dir1.setPath(s);
        form.Command1_Click();
    }
    if (dedupe) form.Command2_Click();
    form.lbl_file = target;
    const bool saved = form.Speichern();
    const Lines got = form.List1.items();
    const auto written = fileBytes(target);

    // The optionals are equal when both are empty or both hold the same bytes. A list the model
    // cannot save must therefore leave no file, and Speichern must return false.
    if (placed && got == list && written == bytes && saved == bytes.has_value()) return true;
    std::string startsText;
    for (const auto& s : starts) startsText += " '" + escaped(s) + "'";
    std::string boxes;
    for (const auto& b : dialogs.texts()) boxes += "    " + escaped(b) + "\n";
    ADD_FAILURE() << "the window differs from the model (case " << id.seed << ":" << id.size
                  << ", rerun with WEGNETZ_REFERENCE_CASE=" << id.seed << ":" << id.size
                  << ")\n  starts:" << startsText << (placed ? "" : " (not all taken by Dir1)")
                  << (dedupe ? ", then doppelte löschen" : "") << "\n  tree " << tree.root()
                  << ":\n"
                  << tree.describe() << "  entries before:\n"
                  << shown(before) << "  model (" << list.size() << " entries, "
                  << (bytes ? "saved" : "not saved") << "):\n"
                  << shown(list) << "  window (" << got.size() << " entries, "
                  << (saved ? "saved" : "not saved") << (written ? ", file written" : ", no file")
                  << (written && bytes && written != bytes ? ", other bytes" : "") << "):\n"
                  << shown(got) << firstDifference(list, got) << "  message boxes:\n"
                  << boxes;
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

TEST(ReferenceComparison, TheWindowGeneratesRemovesDuplicatesAndSavesAsTheModelOnRandomTrees) {
    const int ran = testing::runGrowingCases(0.4, underWine(), oneCase);
    // Puts the number of cases run into the test report, since it is not fixed here.
    RecordProperty("cases", ran);
}

}  // namespace
}  // namespace wegnetz
