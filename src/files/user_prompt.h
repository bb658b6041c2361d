// Questions and notices that file operations put to the user. The window answers them
// with message boxes, the command-line tool from its flags; there is always one current
// prompt (by default one that answers No and drops notices).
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

// The prompt in use; never null.
UserPrompt& CurrentUserPrompt();
// Installs `prompt` (not owned; nullptr restores the default) and returns the previous one.
UserPrompt* SetUserPrompt(UserPrompt* prompt);

// Installs a prompt for the lifetime of a scope.
class ScopedUserPrompt {
 public:
  explicit ScopedUserPrompt(UserPrompt* prompt) : previous_(SetUserPrompt(prompt)) {}
  ~ScopedUserPrompt() { SetUserPrompt(previous_); }
  ScopedUserPrompt(const ScopedUserPrompt&) = delete;
  ScopedUserPrompt& operator=(const ScopedUserPrompt&) = delete;

 private:
  UserPrompt* previous_;
};

}  // namespace turnel
