// A user who answers the program's questions from a queue and whose screen records every box.
#pragma once

#include <deque>
#include <string>
#include <vector>

#include "core/forms/dialogs.h"

namespace wegnetz::testing {

// Answers questions from a queue and records every text it showed. With the queue empty it
// takes each question's default, as a user who presses Enter: Ja, or Nein where Nein is the
// default.
class FakeDialogs : public Dialogs {
  public:
    enum class Kind { Message, Question, QuestionDefaultNo };
    struct Shown {
        std::string text;
        bool question;
        Icon icon;
        Kind kind = question ? Kind::Question : Kind::Message;
    };
    void message(const std::string& text, Icon icon) override {
        shown.push_back({text, false, icon});
    }
    bool askYesNo(const std::string& text) override {
        shown.push_back({text, true, Icon::None});
        return answer(true);
    }
    bool askYesNoDefaultNo(const std::string& text) override {
        shown.push_back({text, true, Icon::None, Kind::QuestionDefaultNo});
        return answer(false);
    }
    std::vector<std::string> texts() const {
        std::vector<std::string> t;
        t.reserve(shown.size());
        for (const auto& s : shown) t.push_back(s.text);
        return t;
    }

    std::deque<bool> answers;
    std::vector<Shown> shown;

  private:
    bool answer(bool byDefault) {
        if (answers.empty()) return byDefault;
        const bool a = answers.front();
        answers.pop_front();
        return a;
    }
};

}  // namespace wegnetz::testing
