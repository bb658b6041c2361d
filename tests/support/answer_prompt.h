// A user prompt for tests: answers every Yes/No question with `answer`, counts them and
// keeps their texts and the notices shown.
#pragma once

#include <QStringList>

#include "files/user_prompt.h"

class AnswerPrompt final : public turnel::UserPrompt {
 public:
  bool answer = false;
  int asked = 0;
  QStringList questions;
  QStringList notices;
  bool AskYesNo(const QString&, const QString& text) override {
    ++asked;
    questions << text;
    return answer;
  }
  void Notice(const QString& text) override { notices << text; }
};
