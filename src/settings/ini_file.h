// A small INI file store: sections of key=value lines, read and written key by key.
// An existing key is rewritten in its own line, a new key goes to the end of its
// section, a new section to the end of the file; every other line is kept as it was.
// Section and key names match without regard to ASCII case.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace turnel {

class IniFile {
 public:
  // Files larger than this are not settings files; they are treated as unreadable.
  static constexpr std::size_t kMaxFileSize = 1 << 20;

  // Reads the file. False (and an empty store) when it is missing, not a regular file,
  // unreadable or too large.
  bool load(const std::string& path);
  // Replaces the content by `text` (lines ended by LF or CR LF; a UTF-8 BOM is skipped).
  void parse(std::string_view text);

  // The value of the first matching key of the first matching section, trimmed of
  // surrounding blanks; nothing when the section or key is missing.
  std::optional<std::string> value(std::string_view section, std::string_view key) const;
  // Writes key=value. Line breaks and NULs in key or value are dropped, since they
  // would split the line.
  void setValue(std::string_view section, std::string_view key, std::string_view value);

  // The whole file, every line ended by CR LF.
  std::string text() const;
  // Writes text() to a temporary file beside `path` and renames it over `path`, so a
  // failed save leaves the old file whole. Every write, the flush and the close are
  // checked. False on any failure, with *error (when given) naming the file and the
  // system's reason. (The standard-library twin of CheckedSaveFile in image/.)
  bool save(const std::string& path, std::string* error = nullptr) const;

 private:
  enum class Kind { Other, Section, Key };
  struct Line {
    std::string raw;
    Kind kind = Kind::Other;
    std::string name;   // section or key name, as written (trimmed)
    std::string value;  // key lines: the trimmed value
  };
  static Line classify(std::string raw);
  // Index of the first section line named `section`, or npos.
  std::size_t findSection(std::string_view section) const;
  // Index one past the last line of the section starting at `at`.
  std::size_t sectionEnd(std::size_t at) const;

  std::vector<Line> lines_;
};

// Value encodings of the settings file.

// Decimal with an optional sign, or hexadecimal after "$" or "0x" (up to 32 bits,
// taken as two's complement). Nothing for any other text.
std::optional<std::int32_t> IniParseInt(std::string_view text);
// A decimal number with either "." or `separator` as the decimal separator and an
// optional exponent. Nothing for empty, unparsable or non-finite text.
std::optional<double> IniParseFloat(std::string_view text, std::string_view separator);
// The shortest text of at most 15 significant digits that reads back to v (the
// 15-digit rounding when none does), with `separator` as the decimal separator.
std::string IniFormatFloat(double v, std::string_view separator);
// The decimal separator of the current C locale ("." when it has none).
std::string LocaleDecimalSeparator();
// "$RRGGBB" of an AARRGGBB colour; the alpha byte is dropped.
std::string IniFormatColour(std::uint32_t argb);
// The low 24 bits of the integer text with alpha FF; FF000000 when unparsable.
std::uint32_t IniParseColour(std::string_view text);

}  // namespace turnel
