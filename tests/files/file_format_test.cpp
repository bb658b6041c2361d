/*
 * Tests FileFormat's fixed-point text: ties in the exact binary value round away from zero, a zero
 * result never carries a minus sign, and very large, special and random values match a slow
 * reference. The reference prints the full decimal expansion with snprintf and rounds it by hand,
 * so every digit can be compared exactly. Integer text is checked at the limits of a signed 64-bit
 * value.
 */
#include "files/file_format.h"

#include <gtest/gtest.h>

#include <bit>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <random>
#include <string>

using namespace turnel;

namespace {

// FileFormat::fixed writes into a caller buffer of kMaxChars and returns the length used.
std::string fixed(double v, int d) {
  char buf[FileFormat::kMaxChars];
  return std::string(buf, FileFormat::fixed(v, d, buf));
}

// Reference: glibc prints the exact binary value when asked for enough digits; round that
// decimal expansion half away from zero by hand and drop the sign of a zero result.
std::string reference(double v, int d) {
  // 1100 decimals cover the 1074 decimal places of the smallest subnormal, and 2000 bytes hold
  // DBL_MAX's 309 integer digits plus sign, point and 1100 decimals.
  static char buf[2000];
  std::snprintf(buf, sizeof buf, "%.1100f", v);
  std::string s(buf);
  bool neg = s[0] == '-';
  if (neg) s.erase(0, 1);
  const auto point = s.find('.');
  // Keeps the integer digits followed by the first d decimals; the digit after them decides the
  // rounding.
  std::string digits = s.substr(0, point) + s.substr(point + 1, d);
  // Working on the magnitude makes a 5 round up for either sign, that is away from zero: 99.5 with
  // d = 0 gives "99", then carries to "100".
  const bool up = s[point + 1 + d] >= '5';
  if (up) {
    int k = static_cast<int>(digits.size()) - 1;
    while (k >= 0 && digits[k] == '9') digits[k--] = '0';
    // When every digit was a 9, the carry adds a new leading 1.
    if (k < 0)
      digits.insert(digits.begin(), '1');
    else
      ++digits[k];
  }
  std::string out = digits.substr(0, digits.size() - d);
  if (d > 0) out += "." + digits.substr(digits.size() - d);
  // A result made only of zeros and a point drops its sign, so -0.4 with d = 0 gives "0".
  if (out.find_first_not_of("0.") == std::string::npos) neg = false;
  return (neg ? "-" : "") + out;
}

}  // namespace

TEST(FileFormat, RoundsExactTiesAwayFromZero) {
  struct Case {
    double v;
    int d;
    const char* text;
  } cases[] = {
      {0.25, 1, "0.3"},  // exact tie: printf gives 0.2
      {-0.25, 1, "-0.3"},
      {0.125, 2, "0.13"},
      {0.35, 1, "0.3"},  // 0.34999999999999997...: not a tie in binary
      {0.45, 1, "0.5"},  // 0.45000000000000001...
      {0.5, 0, "1"},
      {2.5, 0, "3"},
      {-2.5, 0, "-3"},
      {99.5, 0, "100"},
      {0.001953125, 8, "0.00195313"},  // 2^-9, a tie at the ninth decimal
      {-0.001953125, 8, "-0.00195313"},
      {0.0078125, 8, "0.00781250"},
      {-0.9921875, 8, "-0.99218750"},
      {1.0, 8, "1.00000000"},
      {0.999999995, 8, "1.00000000"},  // carries into the integer part
      {12.0, 1, "12.0"},
      {64.0, 1, "64.0"},
      {0.01, 1, "0.0"},
      {0.05, 1, "0.1"},  // 0.05000000000000000277
  };
  for (const auto& c : cases) EXPECT_EQ(fixed(c.v, c.d), c.text) << c.v << " d=" << c.d;
}

TEST(FileFormat, NoNegativeZero) {
  EXPECT_EQ(FileFormat::f8(-0.000000004), "0.00000000");
  EXPECT_EQ(FileFormat::f8(-0.0), "0.00000000");
  EXPECT_EQ(FileFormat::f8(-1e-300), "0.00000000");
  EXPECT_EQ(FileFormat::f8(-std::numeric_limits<double>::denorm_min()), "0.00000000");
  EXPECT_EQ(FileFormat::f1(-0.04), "0.0");
  // Just past the tie in magnitude, so it rounds away to a nonzero value and keeps its sign.
  EXPECT_EQ(FileFormat::f8(-0.000000005), "-0.00000001");  // 5.0000000000000001e-9
  EXPECT_EQ(FileFormat::f8(1e-9), "0.00000000");
  EXPECT_EQ(fixed(-0.4, 0), "0");
}

TEST(FileFormat, LargeAndSpecialValues) {
  EXPECT_EQ(FileFormat::f8(1e15), "1000000000000000.00000000");
  // 9007199254740993 is not representable; the nearest double, 2^53, is what gets printed.
  EXPECT_EQ(FileFormat::f8(9007199254740993.0), "9007199254740992.00000000");
  EXPECT_EQ(FileFormat::f1(1e300), reference(1e300, 1));
  EXPECT_EQ(FileFormat::f8(-DBL_MAX), reference(-DBL_MAX, 8));
  // 309 integer digits, a point and 8 decimals.
  EXPECT_EQ(FileFormat::f8(DBL_MAX).size(), 309u + 9u);
  // Seventeen decimals expose the binary value of 0.1 instead of a shortened form.
  EXPECT_EQ(fixed(0.1, 17), "0.10000000000000001");
  EXPECT_EQ(FileFormat::f8(std::nan("")), "nan");
  EXPECT_EQ(FileFormat::f8(INFINITY), "inf");
  EXPECT_EQ(FileFormat::f8(-INFINITY), "-inf");
}

TEST(FileFormat, MatchesExactReferenceOnRandomValues) {
  // A fixed seed makes any failure repeatable.
  std::mt19937_64 rng(12345);
  std::uniform_real_distribution<double> unit(-1.0, 1.0);
  std::uniform_int_distribution<int> decimals(0, FileFormat::kMaxDecimals);
  std::uniform_int_distribution<int> exponent(-40, 80);
  for (int k = 0; k < 20000; ++k) {
    double v = unit(rng);
    // Odd steps scale by a power of two from 2^-40 to 2^80, reaching tiny and huge magnitudes.
    if (k % 2) v = std::ldexp(v, exponent(rng));
    // Multiples of 1/1024 are exact in binary, so some of these land exactly on a tie.
    if (k % 5 == 0) v = std::nearbyint(v * 1024.0) / 1024.0;  // many exact ties
    const int d = k % 3 == 0 ? 8 : decimals(rng);
    ASSERT_EQ(fixed(v, d), reference(v, d)) << v << " d=" << d;
  }
  std::uniform_int_distribution<std::uint64_t> bits;
  for (int k = 0; k < 5000; ++k) {
    // Arbitrary bit patterns reach subnormals and values near DBL_MAX; NaN and infinity are
    // skipped, since the reference cannot handle them.
    const double v = std::bit_cast<double>(bits(rng));
    if (!std::isfinite(v)) continue;
    const int d = decimals(rng);
    ASSERT_EQ(fixed(v, d), reference(v, d)) << v << " d=" << d;
  }
}

TEST(FileFormat, Integers) {
  EXPECT_EQ(FileFormat::intText(0), "0");
  EXPECT_EQ(FileFormat::intText(257), "257");
  EXPECT_EQ(FileFormat::intText(-1), "-1");
  // The minimum's magnitude does not fit in a signed 64-bit value, yet its full text must appear.
  EXPECT_EQ(FileFormat::intText(std::numeric_limits<std::int64_t>::min()), "-9223372036854775808");
  EXPECT_EQ(FileFormat::intText(std::numeric_limits<std::int64_t>::max()), "9223372036854775807");
}
