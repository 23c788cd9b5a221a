// A user who answers the program's questions from a queue and whose screen records every box.
#pragma once

#include <deque>
#include <string>
#include <vector>

#include "core/forms/dialogs.h"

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
        t.reserve(shown.size());
        for (const auto& s : shown) t.push_back(s.text);
        return t;
    }

    std::deque<bool> answers;
    std::vector<Shown> shown;
};

}  // namespace wegnetz::testing
