#include "files/text_file.h"

#include "image/input_file.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace turnel {

FileResult ReadTextFile(const QString& path, TextFileData& data, std::int64_t maxBytes) {
  data.bytes_.clear();
  data.skip_ = 0;
  QByteArray bytes;
  if (FileResult r = ReadInputFile(path, maxBytes, bytes); !r) return r;

  auto u8 = [&](qsizetype k) { return static_cast<unsigned char>(bytes[k]); };
  const qsizetype n = bytes.size();
  if (n >= 3 && u8(0) == 0xEF && u8(1) == 0xBB && u8(2) == 0xBF) {
    data.bytes_ = std::move(bytes);
    data.skip_ = 3;
    return FileResult::Ok();
  }
  if (n >= 2 && ((u8(0) == 0xFF && u8(1) == 0xFE) || (u8(0) == 0xFE && u8(1) == 0xFF))) {
    const bool little = u8(0) == 0xFF;
    const qsizetype units = (n - 2) / 2;  // an odd last byte is dropped
    std::u16string text(static_cast<size_t>(units), u'\0');
    for (qsizetype k = 0; k < units; ++k) {
      const unsigned lo = u8(2 + 2 * k + (little ? 0 : 1));
      const unsigned hi = u8(2 + 2 * k + (little ? 1 : 0));
      text[static_cast<size_t>(k)] = static_cast<char16_t>(lo | (hi << 8));
    }
    data.bytes_ = QString::fromUtf16(text.data(), units).toUtf8();
    return FileResult::Ok();
  }
  // Without a mark: the system's 8-bit text, which is UTF-8 here.
  data.bytes_ = std::move(bytes);
  return FileResult::Ok();
}

void SplitLines(std::string_view text, std::vector<std::string_view>& lines) {
  lines.clear();
  // One count of the line ends up front spares the vector its regrowth on big files.
  lines.reserve(static_cast<size_t>(std::count(text.begin(), text.end(), '\n')) + 1);
  ForEachLine(text, [&](std::string_view line) { lines.push_back(line); });
}

std::string_view TrimBlanks(std::string_view s) {
  size_t a = 0, b = s.size();
  while (a < b && static_cast<unsigned char>(s[a]) <= ' ') ++a;
  while (b > a && static_cast<unsigned char>(s[b - 1]) <= ' ') --b;
  return s.substr(a, b - a);
}

int SplitFields(std::string_view s, std::vector<std::string_view>& fields) {
  fields.clear();
  size_t k = 0;
  const size_t n = s.size();
  while (k < n) {
    while (k < n && static_cast<unsigned char>(s[k]) <= ' ') ++k;
    const size_t start = k;
    while (k<n&& static_cast<unsigned char>(s[k])> ' ') ++k;
    if (k > start) fields.push_back(s.substr(start, k - start));
  }
  return static_cast<int>(fields.size());
}

bool ParseDotDecimal(std::string_view s, double& v) {
  if (!s.empty() && s[0] == '+') s.remove_prefix(1);
  if (s.empty() || s[0] == '+') return false;
  // from_chars would take "inf" and "nan"; a number starts with a digit, a point or a sign.
  const char c0 = s[0] == '-' && s.size() > 1 ? s[1] : s[0];
  if (!((c0 >= '0' && c0 <= '9') || c0 == '.')) return false;
  double d = 0;
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), d);
  if (ec != std::errc() || end != s.data() + s.size() || !std::isfinite(d)) return false;
  v = d;
  return true;
}

bool ParseInt32(std::string_view s, std::int32_t& v) {
  if (!s.empty() && s[0] == '+') s.remove_prefix(1);
  if (s.empty() || s[0] == '+') return false;
  std::int32_t n = 0;
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), n);
  if (ec != std::errc() || end != s.data() + s.size()) return false;
  v = n;
  return true;
}

}  // namespace turnel
