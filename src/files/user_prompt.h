// Questions and notices that file operations put to the user. The window answers them
// with message boxes, the command-line tool from its flags. Whoever asks is handed the
// prompt to ask through; the session owns the one it answers with.
#pragma once

#include <QString>

namespace turnel {

class UserPrompt {
 public:
  virtual ~UserPrompt() = default;
  // A warning with the buttons Yes and No; true only for Yes.
  virtual bool AskYesNo(const QString& title, const QString& text) = 0;
  // A warning with an OK button.
  virtual void Notice(const QString& text) = 0;
};

// Without a user to ask, never overwrite anything: answers No and drops notices.
class SilentPrompt final : public UserPrompt {
 public:
  bool AskYesNo(const QString&, const QString&) override { return false; }
  void Notice(const QString&) override {}
};

}  // namespace turnel
