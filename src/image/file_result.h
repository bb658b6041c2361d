// The one way readers and writers report failure: ok, or the reason (which file, what went
// wrong, where), ready to show to the user.
#pragma once

#include <QString>
#include <utility>

namespace turnel {

class [[nodiscard]] FileResult {
 public:
  static FileResult Ok() { return FileResult(); }
  static FileResult Fail(QString reason) { return FileResult(std::move(reason)); }

  bool ok() const { return ok_; }
  explicit operator bool() const { return ok_; }
  // Empty when ok.
  const QString& reason() const { return reason_; }

 private:
  FileResult() = default;
  explicit FileResult(QString reason) : ok_(false), reason_(std::move(reason)) {}

  bool ok_ = true;
  QString reason_;
};

}  // namespace turnel
