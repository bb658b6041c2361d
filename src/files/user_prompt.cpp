#include "files/user_prompt.h"

namespace turnel {

namespace {

// Without a user to ask, never overwrite anything.
class SilentPrompt final : public UserPrompt {
 public:
  bool AskYesNo(const QString&, const QString&) override { return false; }
  void Notice(const QString&) override {}
};

SilentPrompt gSilentPrompt;
UserPrompt* gPrompt = nullptr;

}  // namespace

UserPrompt& CurrentUserPrompt() { return gPrompt ? *gPrompt : gSilentPrompt; }

UserPrompt* SetUserPrompt(UserPrompt* prompt) {
  UserPrompt* previous = gPrompt;
  gPrompt = prompt;
  return previous;
}

}  // namespace turnel
