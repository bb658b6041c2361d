// FileFormat: the number format of every shape file. Fixed-point with "." as decimal
// separator whatever the locale, no thousands separator, halves rounded away from zero on
// the exact binary value of the double, and no minus sign on a value that rounds to zero.
// printf cannot be used: glibc rounds exact ties to even and follows the locale.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace turnel {

struct FileFormat {
  // Longest text fixed() can produce: sign, 309 integer digits, point, 17 decimals.
  static constexpr std::size_t kMaxChars = 336;
  static constexpr int kMaxDecimals = 17;

  // Writes v with `decimals` (0..17) digits after the point into buf (at least kMaxChars
  // bytes, not terminated) and returns the length. Exact for every finite double; NaN and
  // infinities are written "nan", "inf", "-inf". Allocates nothing.
  static std::size_t fixed(double v, int decimals, char* buf);
  // Plain decimal integer into buf (at least 20 bytes); returns the length.
  static std::size_t integer(std::int64_t v, char* buf);

  // "%1.8f": used for every coordinate.
  static std::string f8(double v);
  // "%2.1f": one decimal (the object size). The width never pads.
  static std::string f1(double v);
  static std::string intText(std::int64_t v);

  // Appending forms for writers that build a whole document in one buffer.
  static void appendFixed(std::string& out, double v, int decimals);
  static void appendF8(std::string& out, double v) { appendFixed(out, v, 8); }
  static void appendF1(std::string& out, double v) { appendFixed(out, v, 1); }
  static void appendInt(std::string& out, std::int64_t v);
};

}  // namespace turnel
