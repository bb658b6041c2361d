// Reading of the text files that other programs may write (OBJ, MTL, lathe templates):
// byte-order marks, line ends of any platform, and locale-free number fields.
#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "image/file_result.h"

namespace turnel {

// The text of a file as UTF-8.
class TextFileData {
 public:
  std::string_view text() const {
    return std::string_view(bytes_.constData(), static_cast<size_t>(bytes_.size())).substr(skip_);
  }

 private:
  friend FileResult ReadTextFile(const QString&, TextFileData&, std::int64_t);
  QByteArray bytes_;
  size_t skip_ = 0;  // a UTF-8 byte-order mark
};

// Reads the whole file as UTF-8: a UTF-8 byte-order mark is skipped, UTF-16 with a mark
// (either byte order) is converted, anything else is taken as the system's 8-bit text.
// Only a regular file of at most maxBytes is read (see OpenInputFile); otherwise it fails,
// the reason naming the file and the cause (the system's reason when it cannot be opened
// or read). Each reader sets maxBytes to what its largest real file needs, as its memory
// grows with the file.
FileResult ReadTextFile(const QString& path, TextFileData& data, std::int64_t maxBytes);

// Calls f(line) for every line of text, split at CR LF, LF or a lone CR; a final line
// end adds no empty line. No allocation.
template <typename F>
void ForEachLine(std::string_view text, F&& f) {
  const size_t n = text.size();
  size_t start = 0;
  for (size_t k = 0; k < n; ++k) {
    const char c = text[k];
    if (c != '\n' && c != '\r') continue;
    f(text.substr(start, k - start));
    if (c == '\r' && k + 1 < n && text[k + 1] == '\n') ++k;
    start = k + 1;
  }
  if (start < n) f(text.substr(start));
}

// The lines of text as views into it (ForEachLine).
void SplitLines(std::string_view text, std::vector<std::string_view>& lines);

// Drops characters up to the blank (controls included) from both ends.
std::string_view TrimBlanks(std::string_view s);

// Splits at runs of characters up to the blank; no empty fields. Returns the count.
int SplitFields(std::string_view s, std::vector<std::string_view>& fields);

// A whole field as a decimal with "." (optional sign and exponent); false for anything
// else, including NaN and infinities.
bool ParseDotDecimal(std::string_view s, double& v);
// A whole field as a 32-bit decimal integer (optional sign); false otherwise.
bool ParseInt32(std::string_view s, std::int32_t& v);

}  // namespace turnel
