// The table of wegnetz-lst's options against what is made from it and what is written about it:
// every option a list's making needs is refused beside --check, and the README names exactly the
// options the program takes.
#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>

#include "cli/options.h"

namespace wegnetz::cli {
namespace {

std::string displayName(const OptionSpec& r) { return std::string("--") + r.longName; }

TEST(OptionTable, NamesEachOptionOnce) {
    std::set<std::string> longNames;
    std::set<char> shortNames;
    for (const auto& r : optionTable()) {
        EXPECT_TRUE(longNames.insert(r.longName).second) << displayName(r);
        if (r.shortName != 0) {
            EXPECT_TRUE(shortNames.insert(r.shortName).second) << displayName(r);
        }
        EXPECT_EQ(r.apply == nullptr, r.scope == OptionScope::Info) << displayName(r);
    }
}

// A value every option of its kind takes, so that only the combination can be refused.
std::vector<std::string> withValue(std::vector<std::string> args, const OptionSpec& r,
                                   const char* value) {
    args.push_back(displayName(r));
    if (r.takesValue()) args.push_back(value);
    return args;
}

TEST(OptionTable, CheckRefusesEveryOptionOfAListsMaking) {
    for (const auto& r : optionTable()) {
        if (r.scope != OptionScope::Generate) continue;
        // After the --check and before it.
        for (const auto& call : {withValue({"--check", "f.lst"}, r, "1"), withValue({}, r, "1")}) {
            auto args = call;
            if (args.front() != "--check") args.insert(args.end(), {"--check", "f.lst"});
            const auto p = parseArguments(args);
            EXPECT_NE(p.error.find("--check prüft eine Datei"), std::string::npos)
                << displayName(r) << ": " << p.error;
        }
    }
}

TEST(OptionTable, CheckTakesItsOwnOptionsAndOnlyItTakesThem) {
    for (const auto& r : optionTable()) {
        if (r.scope == OptionScope::Generate || r.scope == OptionScope::Info) continue;
        if (std::string(r.longName) == "check") continue;
        // A value the option takes, so that only the combination can be refused.
        const char* value = std::string(r.longName) == "model-types" ? "prt,asm" : "/srv=P:";
        const auto p = parseArguments(withValue({"--check", "f.lst"}, r, value));
        EXPECT_TRUE(p.ok()) << displayName(r) << ": " << p.error;
        if (r.scope != OptionScope::Check) continue;
        const auto q = parseArguments(withValue({"s", "-o", "f.lst"}, r, value));
        EXPECT_EQ(q.error, displayName(r) + " gilt nur mit --check");
    }
}

// The first cell of each row of the options table under "The command line: wegnetz-lst".
std::vector<std::string> readmeOptionCells() {
    std::ifstream in(WEGNETZ_README);
    EXPECT_TRUE(in) << WEGNETZ_README;
    std::vector<std::string> cells;
    bool inSection = false;
    bool inTable = false;
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("#", 0) == 0) {
            if (inTable) break;
            inSection = line.find("The command line: wegnetz-lst") != std::string::npos;
            continue;
        }
        if (!inSection) continue;
        if (line.rfind("| option |", 0) == 0) {
            inTable = true;
            continue;
        }
        if (!inTable) continue;
        if (line.rfind("|", 0) != 0) break;
        if (line.rfind("|---", 0) == 0) continue;
        const auto end = line.find('|', 1);
        cells.push_back(line.substr(1, end == std::string::npos ? end : end - 1));
    }
    return cells;
}

TEST(OptionTable, ReadmeNamesExactlyTheTablesOptions) {
    const auto cells = readmeOptionCells();
    ASSERT_FALSE(cells.empty()) << "no options table found in " << WEGNETZ_README;
    std::multiset<std::string> named;
    const std::regex option(R"((^|[^-\w])(--[a-z0-9-]+|-[a-zA-Z])\b)");
    for (const auto& cell : cells)
        for (std::sregex_iterator it(cell.begin(), cell.end(), option), end; it != end; ++it)
            named.insert((*it)[2]);
    std::multiset<std::string> table;
    for (const auto& r : optionTable()) {
        table.insert(displayName(r));
        if (r.shortName != 0) table.insert(std::string("-") + r.shortName);
    }
    for (const auto& name : named)
        EXPECT_EQ(table.count(name), 1u) << name << " in the README, not in the program";
    for (const auto& name : table)
        EXPECT_EQ(named.count(name), 1u) << name << " in the program, not in the README";
}

}  // namespace
}  // namespace wegnetz::cli
