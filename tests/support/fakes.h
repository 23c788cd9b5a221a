// Stand-ins for the user and the settings store, for tests of the main window's handlers.
#pragma once

#include <deque>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "core/forms/dialogs.h"
#include "core/storage/settings_store.h"
#include "core/forms/form1.h"

namespace wegnetz::testing {

// Answers questions from a queue (Ja when it is empty) and records every text it showed.
class FakeDialogs : public Dialogs {
  public:
    struct Shown {
        std::string text;
        bool question;
        Icon icon;
    };
    void message(const std::string& text, Icon icon) override {
        shown.push_back({text, false, icon});
    }
    bool askYesNo(const std::string& text) override {
        shown.push_back({text, true, Icon::None});
        if (answers.empty()) return true;
        const bool a = answers.front();
        answers.pop_front();
        return a;
    }
    std::vector<std::string> texts() const {
        std::vector<std::string> t;
        for (const auto& s : shown) t.push_back(s.text);
        return t;
    }

    std::deque<bool> answers;
    std::vector<Shown> shown;
};

// A settings store in memory, keyed by application, section and key.
class MemorySettings : public SettingsStore {
  public:
    using Key = std::tuple<std::string, std::string, std::string>;
    std::string read(const std::string& app, const std::string& section, const std::string& key,
                     const std::string& fallback) override {
        auto it = values.find({app, section, key});
        return it == values.end() ? fallback : it->second;
    }
    bool write(const std::string& app, const std::string& section, const std::string& key,
               const std::string& value) override {
        if (failWrites) return false;
        values[{app, section, key}] = value;
        writes.push_back(key);
        return true;
    }

    std::map<Key, std::string> values;
    std::vector<std::string> writes;
    bool failWrites = false;
};

// Records what the main window asked of the windows around it.
class FakeHost : public WindowHost {
  public:
    void showInfoDialog() override { calls.push_back("showInfo"); }
    void unloadInfoDialog() override { calls.push_back("unloadInfo"); }
    void unloadMainWindow() override { calls.push_back("unloadMain"); }
    std::vector<std::string> calls;
};

}  // namespace wegnetz::testing
