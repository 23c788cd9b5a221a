// Saving and reading a full list (32,767 entries of about 120 characters, with umlauts) through
// the main window, beside `cat FILE > /dev/null` of the same file timed in the same run.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "core/controls/entry_list.h"
#include "core/forms/dialogs.h"
#include "core/forms/form1.h"
#include "core/os/native_system.h"
#include "core/storage/settings_store.h"
#include "support/fakes.h"

namespace {

using namespace wegnetz;
using Clock = std::chrono::steady_clock;

// The running number at the end makes every entry distinct, so a lost, doubled or reordered line
// shows up when the lists are compared.
std::vector<std::string> makeEntries() {
    std::vector<std::string> entries;
    entries.reserve(EntryList::kMaxEntries);
    for (int i = 0; i < EntryList::kMaxEntries; ++i) {
        // The literals are split after \x9F and \x9C because the following "e" and "b" are hex
        // digits and would be read as part of the escape.
        std::string e =
            "/daten/Konstruktion/Baugruppen/Gr\xC3\xBC\xC3\x9F"
            "e_" +
            std::to_string(i % 97) +
            "/\xC3\x9C"
            "berg\xC3\xA4nge/M\xC3\xBCller/Teil_" +
            std::to_string(i);
        while (e.size() < 120) e += "_x";
        // Padding goes on two bytes at a time, so an entry ends at 120 or 121 bytes; umlauts count
        // as two.
        entries.push_back(std::move(e));
    }
    return entries;
}

double millisecondsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// An even count gives the mean of the middle two, so 1, 2, 3, 4 yields 2.5. The list must not be
// empty; here it holds one value per round, and of 11 the sixth is taken.
double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

}  // namespace

int main() {
    namespace fs = std::filesystem;
    // mkdtemp writes the final name over the X's, so it needs a string it may change.
    std::string folderTemplate = (fs::temp_directory_path() / "wegnetz-bench-XXXXXX").string();
    if (::mkdtemp(folderTemplate.data()) == nullptr) {
        std::perror("mkdtemp");
        return 1;
    }
    const std::string folder = folderTemplate;
    const std::string file = folder + "/wegnetz.lst";

    NativeSystem os;
    os.injectDrives({folder});
    testing::FakeDialogs dialogs;
    testing::MemorySettings settings;
    Form1 form(os, dialogs, settings);
    form.Dir_file.setPath(folder);

    const std::vector<std::string> entries = makeEntries();
    const std::string cat = "cat '" + file + "' > /dev/null";
    constexpr int kRounds = 11;
    std::vector<double> save, read, reference;
    bool ok = true;

    for (int round = 0; round < kRounds; ++round) {
        // Filling the list happens before the clock starts and is not part of the save time.
        form.List1.Clear();
        for (const auto& e : entries) form.List1.AddItem(e);
        form.lbl_file = file;

        auto start = Clock::now();
        // The call stands left of `&& ok` so that it still runs after an earlier failure, while
        // one failure keeps `ok` false to the end.
        ok = form.Speichern() == Form1::SaveResult::Saved && ok;
        save.push_back(millisecondsSince(start));

        // This must follow the save, which writes the file that cat reads. The time includes
        // starting the shell and cat.
        start = Clock::now();
        ok = std::system(cat.c_str()) == 0 && ok;
        reference.push_back(millisecondsSince(start));

        // Emptied first, so that the entries compared below can only come from the file.
        form.List1.Clear();
        start = Clock::now();
        form.dateis_Click(DateisIndex::kOpen);
        // Index 0 counts on the list file being the first one shown; the folder is new and the
        // bench puts nothing else there itself.
        form.File_file.select(0);
        form.File_file_Click();
        read.push_back(millisecondsSince(start));
        ok =
            form.List1.ListCount() == EntryList::kMaxEntries && form.List1.items() == entries && ok;
    }

    // The size has to be taken before the folder goes, and the folder goes before `ok` is tested,
    // so a failed round leaves no files behind either.
    const auto bytes = fs::file_size(file);
    fs::remove_all(folder);
    if (!ok) {
        std::fprintf(stderr, "list file bench: a save or a read went wrong (%s)\n",
                     form.lblStatus.c_str());
        return 1;
    }

    const double saveMs = median(save), readMs = median(read), catMs = median(reference);
    std::printf("list file: %d entries, %ju bytes, %d rounds, medians\n", EntryList::kMaxEntries,
                static_cast<std::uintmax_t>(bytes), kRounds);
    std::printf("  cat > /dev/null   %8.2f ms\n", catMs);
    std::printf("  Speichern         %8.2f ms   %6.2f x cat\n", saveMs, saveMs / catMs);
    std::printf("  read (file panel) %8.2f ms   %6.2f x cat\n", readMs, readMs / catMs);
    return 0;
}
