/*
 * Keeps an INI file as a vector of Line records, one per text line, each holding its raw text and,
 * via classify, whether it is a section head, a key or anything else. value and setValue search
 * these records by name without regard to case. text and save write the raw lines back, so
 * comments and unknown lines survive a round trip. load reads a size-bounded regular file, parse
 * splits it into lines, and save replaces the file through a temporary one. The free functions
 * encode and decode the integer, float and colour values the settings use.
 */
#include "settings/ini_file.h"

#include <cerrno>
#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>

namespace turnel {

namespace {

constexpr std::size_t npos = std::string::npos;

// The six C whitespace characters in ASCII; bytes above 127 are never blanks.
bool isBlank(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v';
}

std::string_view trim(std::string_view s) {
  while (!s.empty() && isBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && isBlank(s.back())) s.remove_suffix(1);
  return s;
}

char lower(char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; }

bool sameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t k = 0; k < a.size(); ++k)
    if (lower(a[k]) != lower(b[k])) return false;
  return true;
}

// CR, LF and NUL are removed because a CR or LF would split the written line and a NUL would cut
// the text short.
std::string clean(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (char c : s)
    if (c != '\r' && c != '\n' && c != '\0') out.push_back(c);
  return out;
}

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

// Blank lines and lines starting with ';' or '#' stay Other. A '[' makes a section even without
// ']' ("[ Setup ] x" names "Setup"). A key needs '=' and a non-empty name, so "=5" stays Other,
// and "a=b=c" gives key "a" with value "b=c".
IniFile::Line IniFile::classify(std::string raw) {
  Line line;
  line.raw = std::move(raw);
  const std::string_view t = trim(line.raw);
  if (t.empty() || t.front() == ';' || t.front() == '#') return line;
  if (t.front() == '[') {
    std::string_view name = t.substr(1);
    const std::size_t close = name.find(']');
    // Without a closing ']' the name runs to the end of the line.
    if (close != npos) name = name.substr(0, close);
    line.kind = Kind::Section;
    line.name = std::string(trim(name));
    return line;
  }
  const std::size_t eq = t.find('=');
  if (eq == npos) return line;
  const std::string_view key = trim(t.substr(0, eq));
  if (key.empty()) return line;
  line.kind = Kind::Key;
  line.name = std::string(key);
  line.value = std::string(trim(t.substr(eq + 1)));
  return line;
}

bool IniFile::load(const std::string& path) {
  lines_.clear();
  std::error_code ec;
  // Only regular files: a FIFO would block and a device could be endless.
  if (path.empty() || !std::filesystem::is_regular_file(path, ec)) return false;
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::string text;
  char buf[8192];
  // Reads in chunks and checks the size after each one, so an oversized file is rejected after at
  // most one chunk past kMaxFileSize instead of being read whole.
  while (in) {
    in.read(buf, sizeof buf);
    text.append(buf, std::size_t(in.gcount()));
    if (text.size() > kMaxFileSize) return false;
  }
  // The last short read sets failbit and eofbit, so only badbit marks a real read error here.
  if (in.bad()) return false;
  parse(text);
  return true;
}

void IniFile::parse(std::string_view text) {
  lines_.clear();
  // A UTF-8 byte order mark would otherwise become part of the first line and hide a section name
  // there.
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  while (!text.empty()) {
    const std::size_t nl = text.find('\n');
    std::string_view raw = text.substr(0, nl);
    // A last line without a newline is still taken. A final newline adds no empty line, because
    // the loop stops once the text is empty: "a\nb\n" gives two lines.
    text = nl == npos ? std::string_view{} : text.substr(nl + 1);
    // Dropping the CR makes CR LF and LF files give the same raw text.
    if (!raw.empty() && raw.back() == '\r') raw.remove_suffix(1);
    lines_.push_back(classify(std::string(raw)));
  }
}

std::size_t IniFile::findSection(std::string_view section) const {
  for (std::size_t k = 0; k < lines_.size(); ++k)
    if (lines_[k].kind == Kind::Section && sameName(lines_[k].name, section)) return k;
  return npos;
}

std::size_t IniFile::sectionEnd(std::size_t at) const {
  // A section runs up to the next section head or the end of the file.
  std::size_t k = at + 1;
  while (k < lines_.size() && lines_[k].kind != Kind::Section) ++k;
  return k;
}

std::optional<std::string> IniFile::value(std::string_view section, std::string_view key) const {
  const std::size_t s = findSection(section);
  if (s == npos) return std::nullopt;
  const std::size_t end = sectionEnd(s);
  for (std::size_t k = s + 1; k < end; ++k)
    if (lines_[k].kind == Kind::Key && sameName(lines_[k].name, key)) return lines_[k].value;
  return std::nullopt;
}

void IniFile::setValue(std::string_view section, std::string_view key, std::string_view value) {
  // Trimmed after cleaning, as a reader trims the line: a blank that a dropped NUL or line
  // break left at the end would be lost on reading, and the next save would differ.
  const std::string k(trim(clean(key)));
  std::string raw = k;
  raw.push_back('=');
  raw.append(trim(clean(value)));
  // The new line goes through classify so that its kind, name and value are exactly what a later
  // read of the file would give.
  Line line = classify(std::move(raw));
  const std::size_t s = findSection(section);
  // A missing section is appended at the end of the file, together with its key.
  if (s == npos) {
    std::string head(1, '[');
    head.append(clean(section));
    head.push_back(']');
    lines_.push_back(classify(std::move(head)));
    lines_.push_back(std::move(line));
    return;
  }
  const std::size_t end = sectionEnd(s);
  std::size_t last = s;  // the last non-blank line of the section
  for (std::size_t n = s + 1; n < end; ++n) {
    if (lines_[n].kind == Kind::Key && sameName(lines_[n].name, k)) {
      lines_[n] = std::move(line);
      return;
    }
    // Comment lines count as content here. Blank lines after the last content stay below the
    // inserted key, so the spacing before the next section is kept.
    if (!trim(lines_[n].raw).empty()) last = n;
  }
  lines_.insert(lines_.begin() + std::ptrdiff_t(last + 1), std::move(line));
}

std::string IniFile::text() const {
  std::string out;
  for (const Line& l : lines_) {
    out += l.raw;
    // Every line is written with CR LF, whichever line ends the file was read with.
    out += "\r\n";
  }
  return out;
}

bool IniFile::save(const std::string& path, std::string* error) const {
  namespace fs = std::filesystem;
  auto fail = [&](const std::string& reason) {
    if (error) *error = "Cannot write \"" + path + "\": " + reason;
    return false;
  };
  if (path.empty()) return fail("no file name");
  std::random_device rd;
  fs::path tmp(path);
  // A random suffix makes it unlikely that the temporary name clashes with a file already beside
  // `path`.
  tmp += ".tmp" + std::to_string(rd() % 1000000000u);
  const std::string data = text();
  // C streams report the system's reason in errno at each step; the final flush is
  // checked on its own, since a full disk shows only there.
  std::FILE* out = std::fopen(tmp.c_str(), "wb");
  if (!out) return fail(std::strerror(errno));
  const bool written =
      std::fwrite(data.data(), 1, data.size(), out) == data.size() && std::fflush(out) == 0;
  // errno is captured right after the write and flush because fclose may change it.
  const int writeErrno = errno;
  const bool closed = std::fclose(out) == 0;
  const int closeErrno = errno;
  if (!written || !closed) {
    std::error_code ec;
    fs::remove(tmp, ec);
    // When the write and the close both fail, the write's reason is the one reported.
    return fail(std::strerror(!written ? writeErrno : closeErrno));
  }
  std::error_code ec;
  // std::filesystem::rename replaces an existing `path`, so readers see either the whole old file
  // or the whole new one.
  fs::rename(tmp, fs::path(path), ec);
  if (ec) {
    std::error_code ignored;
    fs::remove(tmp, ignored);
    return fail(ec.message());
  }
  return true;
}

// Examples: "$FF" is 255, "0xFFFFFFFF" is -1, "-0x10" is -16, "-2147483648" is accepted and
// "2147483648" is rejected. Blanks around the text are allowed, but a sign must come before the
// "$" or "0x".
std::optional<std::int32_t> IniParseInt(std::string_view text) {
  std::string_view s = trim(text);
  bool negative = false;
  if (!s.empty() && (s.front() == '-' || s.front() == '+')) {
    negative = s.front() == '-';
    s.remove_prefix(1);
  }
  bool hex = false;
  if (!s.empty() && s.front() == '$') {
    hex = true;
    s.remove_prefix(1);
  } else if (s.size() >= 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) {
    hex = true;
    s.remove_prefix(2);
  }
  // Text that is only a sign or only a prefix, such as "-" or "$", reads as nothing.
  if (s.empty()) return std::nullopt;
  std::uint64_t v = 0;
  for (char c : s) {
    const int d = hex ? hexDigit(c) : (c >= '0' && c <= '9' ? c - '0' : -1);
    if (d < 0) return std::nullopt;
    v = v * (hex ? 16 : 10) + std::uint64_t(d);
    // The check after every digit keeps v at most 0xFFFFFFFF before the next multiply, so the
    // uint64 never overflows.
    if (v > 0xFFFFFFFFull) return std::nullopt;
  }
  if (hex) {
    const auto bits = std::int32_t(std::uint32_t(v));
    // Hex text is taken as raw 32 bits, and a minus sign negates those bits modulo 2^32.
    return negative ? std::int32_t(0u - std::uint32_t(bits)) : bits;
  }
  if (negative) {
    if (v > 2147483648ull) return std::nullopt;
    // For v = 2147483648 the negation gives exactly INT32_MIN.
    return std::int32_t(-std::int64_t(v));
  }
  if (v > 2147483647ull) return std::nullopt;
  return std::int32_t(v);
}

// With separator "," both "1,5" and "1.5" read as 1.5. from_chars ignores the locale and takes no
// leading '+', so one '+' is removed here and "+-1" is refused; "1e3" reads as 1000.
std::optional<double> IniParseFloat(std::string_view text, std::string_view separator) {
  // Either separator reads as "."; the text is rebuilt rather than edited in place.
  const std::string_view t = trim(text);
  std::string s;
  s.reserve(t.size());
  const bool other = !separator.empty() && separator != ".";
  for (std::size_t at = 0; at < t.size();) {
    if (other && t.compare(at, separator.size(), separator) == 0) {
      s.push_back('.');
      at += separator.size();
    } else {
      s.push_back(t[at++]);
    }
  }
  std::string_view v = s;
  if (!v.empty() && v.front() == '+') {
    v.remove_prefix(1);
    if (!v.empty() && (v.front() == '-' || v.front() == '+')) return std::nullopt;
  }
  if (v.empty()) return std::nullopt;
  double d = 0;
  const auto [end, ec] =
      std::from_chars(v.data(), v.data() + v.size(), d, std::chars_format::general);
  // The parse must use the whole text, so "1.5abc" fails; "inf" and "nan" parse but are refused as
  // non-finite.
  if (ec != std::errc() || end != v.data() + v.size() || !std::isfinite(d)) return std::nullopt;
  return d;
}

std::string IniFormatFloat(double v, std::string_view separator) {
  // The general format at 15 digits drops trailing zeros, so it gives the shortest text
  // that reads back whenever one of at most 15 digits exists (its 15-digit rounding is
  // that text padded with zeros), and the 15-digit rounding otherwise.
  char buf[64];
  const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::general, 15);
  // If to_chars fails, the result is empty text.
  std::string out(buf, ec == std::errc() ? end : buf);
  if (separator != ".") {
    const std::size_t dot = out.find('.');
    // to_chars writes at most one '.', so replacing the first '.' is enough.
    if (dot != npos) out.replace(dot, 1, separator);
  }
  return out;
}

std::string LocaleDecimalSeparator() {
  const std::lconv* lc = std::localeconv();
  // An empty decimal_point string is treated like a missing one.
  if (lc && lc->decimal_point && lc->decimal_point[0]) return lc->decimal_point;
  return ".";
}

std::string IniFormatColour(std::uint32_t argb) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string out = "$";
  // The shifts 20, 16, …, 0 give six hex digits RRGGBB: 0xFF123456 becomes "$123456".
  for (int shift = 20; shift >= 0; shift -= 4) out.push_back(kHex[(argb >> shift) & 0xF]);
  return out;
}

std::uint32_t IniParseColour(std::string_view text) {
  const auto v = IniParseInt(text);
  const std::uint32_t bits = v ? std::uint32_t(*v) : 0u;
  // The alpha byte is always FF. "$123456" gives 0xFF123456, "-1" gives 0xFFFFFFFF, and unparsable
  // text gives 0xFF000000.
  return (bits & 0x00FFFFFFu) | 0xFF000000u;
}

}  // namespace turnel
