// FileResult in tests: a result checked as a bool with its reason kept for the messages
// and assertions that look at its words.
#pragma once

#include <QString>

#include "image/file_result.h"

namespace turnel {

// r.ok(); *reason gets r.reason() (empty when ok).
inline bool Check(const FileResult& r, QString* reason) {
  if (reason) *reason = r.reason();
  return r.ok();
}

}  // namespace turnel
