// Duplicate removal on a full entry list: the hashed removal the program uses, and the same
// removal through the button's handler, beside a pairwise search (each entry compared with the
// entries retained so far) over the same data. Prints the median of several rounds and the
// ratios. Usage: dedupe_bench [rounds] (default 5; the pairwise search runs at most 3 rounds).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/engine/duplicates.h"
#include "core/forms/dialogs.h"
#include "core/os/native_system.h"
#include "core/storage/settings_store.h"
#include "support/fakes.h"
#include "core/forms/form1.h"

namespace {

using wegnetz::EntryList;
using Texts = std::vector<std::string>;
using Clock = std::chrono::steady_clock;

// The reference: the removal read plainly, each entry searched among the retained entries.
Texts pairwise(const Texts& snapshot) {
    Texts retained;
    retained.reserve(snapshot.size());
    for (const auto& e : snapshot) {
        bool found = false;
        for (const auto& r : retained) {
            if (r == e) {
                found = true;
                break;
            }
        }
        if (!found || wegnetz::isExemptFromDuplicateRemoval(e)) retained.push_back(e);
    }
    return retained;
}

// A path of about 120 characters as a CAD library holds them: a long common stem, the
// differences deep inside, many paths of the same length.
std::string libraryPath(int k) {
    char buf[160];
    std::snprintf(buf, sizeof buf,
                  "\\\\fileserver01\\konstruktion_cad\\proe_bibliothek\\normteile_werksnorm\\"
                  "baugruppe_%03d\\unterbaugruppe_%03d\\teilefamilie_%05d",
                  k % 97, (k / 97) % 211, k);
    return buf;
}

template <typename Run>
double medianMs(int rounds, Run run) {
    std::vector<double> ms;
    for (int r = 0; r < rounds; ++r) {
        const auto t0 = Clock::now();
        run();
        ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
    }
    std::sort(ms.begin(), ms.end());
    return ms[ms.size() / 2];
}

void measure(const char* title, const Texts& data, int rounds) {
    std::size_t total = 0;
    for (const auto& e : data) total += e.size();
    std::printf("%s: %zu entries, %.0f characters on average\n", title, data.size(),
                static_cast<double>(total) / static_cast<double>(data.size()));

    Texts hashedResult, pairwiseResult;
    const double hashed =
        medianMs(rounds, [&] { hashedResult = wegnetz::withoutDuplicates(data); });

    // The whole handler on a filled list; filling it again for each round is not timed.
    wegnetz::NativeSystem os;
    wegnetz::testing::FakeDialogs dialogs;
    wegnetz::testing::MemorySettings settings;
    wegnetz::Form1 form(os, dialogs, settings);
    std::vector<double> handlerMs;
    for (int r = 0; r < rounds; ++r) {
        form.List1.Clear();
        for (const auto& e : data) form.List1.AddItem(e);
        const auto t0 = Clock::now();
        form.Command2_Click();
        handlerMs.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
    }
    std::sort(handlerMs.begin(), handlerMs.end());
    const double handler = handlerMs[handlerMs.size() / 2];

    const double reference =
        medianMs(std::min(rounds, 3), [&] { pairwiseResult = pairwise(data); });

    const bool same = hashedResult == pairwiseResult && form.List1.items() == pairwiseResult;
    std::printf("  retained            %zu entries (%s)\n", pairwiseResult.size(),
                same ? "hashed, handler and pairwise agree" : "RESULTS DIFFER");
    std::printf("  hashed removal      %10.2f ms\n", hashed);
    std::printf("  Command2_Click      %10.2f ms (snapshot, removal, Clear, AddItem)\n", handler);
    std::printf("  pairwise reference  %10.2f ms\n", reference);
    std::printf("  ratio pairwise / hashed  %8.0f x\n", reference / hashed);
    std::printf("  ratio pairwise / handler %8.0f x\n\n", reference / handler);
}

}  // namespace

int main(int argc, char** argv) {
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    const int n = EntryList::kMaxEntries;

    Texts distinct;
    for (int k = 0; k < n; ++k) distinct.push_back(libraryPath(k));
    measure("distinct", distinct, rounds);

    // Half of them repeated: a second generation over the same tree appended to the first.
    const int half = (n + 1) / 2;
    Texts repeated;
    for (int k = 0; k < half; ++k) repeated.push_back(libraryPath(k));
    for (int k = 0; repeated.size() < static_cast<std::size_t>(n); ++k)
        repeated.push_back(libraryPath(k));
    measure("half repeated", repeated, rounds);
    return 0;
}
