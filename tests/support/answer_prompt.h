// A user prompt for tests: answers every Yes/No question with `answer` and counts them.
#pragma once

#include "files/user_prompt.h"

class AnswerPrompt final : public turnel::UserPrompt {
 public:
  bool answer = false;
  int asked = 0;
  bool AskYesNo(const QString&, const QString&) override {
    ++asked;
    return answer;
  }
  void Notice(const QString&) override {}
};
