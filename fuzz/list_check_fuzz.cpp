// Fuzzes the list check: any bytes are cut into the same lines whether they come whole or in
// two pieces cut anywhere, and every finding names one of those lines.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cli/list_check.h"
#include "core/os/native_system.h"

namespace {

// A line as the splitter hands it on: its kept bytes, its whole length and how it ended.
struct Line {
    std::string bytes;
    std::size_t length;
    wegnetz::LineEnd end;
    bool operator==(const Line&) const = default;
};

std::vector<Line> linesOf(std::string_view bytes, std::size_t cut) {
    std::vector<Line> lines;
    const std::function<void(const wegnetz::SplitLine&)> onLine =
        [&](const wegnetz::SplitLine& l) {
            lines.push_back({std::string(l.bytes), l.length, l.end});
        };
    wegnetz::LineSplitter splitter;
    splitter.feed(bytes.substr(0, cut), onLine);
    splitter.feed(bytes.substr(cut), onLine);
    splitter.finish(onLine);
    return lines;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const wegnetz::NativeSystem os;
    if (size == 0) return 0;
    // The first byte says where the rest is cut in two.
    const std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
    const std::size_t cut = bytes.empty() ? 0 : data[0] % (bytes.size() + 1);
    const auto whole = linesOf(bytes, bytes.size());
    if (linesOf(bytes, cut) != whole) std::abort();

    wegnetz::cli::CheckSettings settings;
    // Nothing of the machine's: no variable is set, relative lines are looked for nowhere.
    settings.relativeTo = "/wegnetz-fuzz-nowhere";
    settings.environment = [](const std::string&) { return std::optional<std::string>(); };
    settings.mappings = {{"/wegnetz-fuzz-nowhere", "P:\\"}};
    // Both rule sets: the same bytes as a Linux list and as one written for Windows clients.
    for (const bool windows : {false, true}) {
        wegnetz::cli::ListFacts facts;
        facts.windows = windows;
        wegnetz::cli::ListChecker checker(os, settings, facts);
        for (std::size_t i = 0; i < whole.size(); ++i) {
            const wegnetz::SplitLine line{whole[i].bytes, whole[i].length, whole[i].end};
            for (const auto& f : checker.line(line))
                if (f.line != static_cast<long long>(i) + 1 || f.text.empty()) std::abort();
        }
    }
    return 0;
}
