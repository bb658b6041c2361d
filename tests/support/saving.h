// What a save through SaveShapeFile asks and follows in a test: a prompt with a fixed
// answer, the rename notice it fills and the settings the writers read. Fixtures derive
// from it and pass saving() where a save wants its options.
#pragma once

#include "answer_prompt.h"
#include "files/file_naming.h"
#include "session/shape_files.h"
#include "settings/settings.h"

class Saving {
 protected:
  AnswerPrompt prompt;
  turnel::RenameNotice notice;
  turnel::Settings settings;  // what the writers follow

  turnel::SaveOptions saving() {
    turnel::SaveOptions o;
    o.settings = &settings;
    o.prompt = &prompt;
    o.notice = &notice;
    return o;
  }
};
