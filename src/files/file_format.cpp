#include "files/file_format.h"

#include <array>
#include <bit>
#include <cmath>
#include <cstring>

namespace turnel {

namespace {

using u128 = unsigned __int128;

constexpr std::uint64_t kPow10[FileFormat::kMaxDecimals + 1] = {
    1ull,
    10ull,
    100ull,
    1000ull,
    10000ull,
    100000ull,
    1000000ull,
    10000000ull,
    100000000ull,
    1000000000ull,
    10000000000ull,
    100000000000ull,
    1000000000000ull,
    10000000000000ull,
    100000000000000ull,
    1000000000000000ull,
    10000000000000000ull,
    100000000000000000ull,
};

// "00" .. "99": two digits per step instead of one division per digit.
constexpr auto kDigitPairs = [] {
  std::array<char, 200> t{};
  for (int k = 0; k < 100; ++k) {
    t[std::size_t(2 * k)] = static_cast<char>('0' + k / 10);
    t[std::size_t(2 * k + 1)] = static_cast<char>('0' + k % 10);
  }
  return t;
}();

// Exactly `width` digits of v, zero-padded on the left (v < 10^width).
void writePadded(std::uint64_t v, int width, char* out) {
  int k = width;
  while (k >= 2) {
    k -= 2;
    std::memcpy(out + k, &kDigitPairs[std::size_t(2 * (v % 100))], 2);
    v /= 100;
  }
  if (k == 1) out[0] = static_cast<char>('0' + v % 10);
}

// Decimal digits of v, most significant first; returns the count (1 for 0).
std::size_t writeUnsigned(std::uint64_t v, char* out) {
  int n = 1;
  for (std::uint64_t p = 10; n < 20 && v >= p; p *= 10) ++n;
  writePadded(v, n, out);
  return static_cast<std::size_t>(n);
}

// Integer and fractional part of r / 10^d; the common widths divide by constants.
void splitDecimal(std::uint64_t r, int d, std::uint64_t& intPart, std::uint64_t& fracPart) {
  switch (d) {
    case 5:
      intPart = r / 100000u;
      fracPart = r % 100000u;
      return;
    case 8:
      intPart = r / 100000000u;
      fracPart = r % 100000000u;
      return;
    default:
      intPart = r / kPow10[d];
      fracPart = r % kPow10[d];
  }
}

// Decimal digits of m * 2^e for a big e (integers above 2^63), without allocating:
// base-10^9 limbs, least significant first. 2^1024 has 309 digits, 35 limbs.
std::size_t writeBigInteger(std::uint64_t m, int e, char* out) {
  constexpr std::uint32_t kBase = 1000000000u;
  std::uint32_t limbs[40];
  int count = 0;
  while (m != 0) {
    limbs[count++] = static_cast<std::uint32_t>(m % kBase);
    m /= kBase;
  }
  while (e > 0) {
    const int step = e < 28 ? e : 28;  // limb * 2^28 + carry stays below 2^64
    e -= step;
    std::uint64_t carry = 0;
    for (int k = 0; k < count; ++k) {
      const std::uint64_t x = (static_cast<std::uint64_t>(limbs[k]) << step) + carry;
      limbs[k] = static_cast<std::uint32_t>(x % kBase);
      carry = x / kBase;
    }
    while (carry != 0) {
      limbs[count++] = static_cast<std::uint32_t>(carry % kBase);
      carry /= kBase;
    }
  }
  std::size_t n = writeUnsigned(limbs[count - 1], out);
  for (int k = count - 2; k >= 0; --k) {
    writePadded(limbs[k], 9, out + n);
    n += 9;
  }
  return n;
}

}  // namespace

std::size_t FileFormat::fixed(double v, int decimals, char* buf) {
  if (decimals < 0) decimals = 0;
  if (decimals > kMaxDecimals) decimals = kMaxDecimals;
  if (std::isnan(v)) {
    std::memcpy(buf, "nan", 3);
    return 3;
  }
  if (std::isinf(v)) {
    if (v < 0) {
      std::memcpy(buf, "-inf", 4);
      return 4;
    }
    std::memcpy(buf, "inf", 3);
    return 3;
  }

  // v = +-m * 2^e exactly.
  const std::uint64_t bits = std::bit_cast<std::uint64_t>(v);
  const bool negative = (bits >> 63) != 0;
  const int biased = static_cast<int>((bits >> 52) & 0x7FF);
  std::uint64_t m = bits & ((1ull << 52) - 1);
  int e;
  if (biased == 0) {
    e = -1074;
  } else {
    m |= 1ull << 52;
    e = biased - 1075;
  }

  const std::uint64_t scale = kPow10[decimals];
  std::size_t n = 0;
  if (m != 0 && e >= 0) {
    // An integer: the decimals are all zero.
    if (negative) buf[n++] = '-';
    if (e <= 10) {
      n += writeUnsigned(m << e, buf + n);
    } else {
      n += writeBigInteger(m, e, buf + n);
    }
    if (decimals > 0) {
      buf[n++] = '.';
      std::memset(buf + n, '0', static_cast<std::size_t>(decimals));
      n += static_cast<std::size_t>(decimals);
    }
    return n;
  }

  // |v| * 10^d = m * scale / 2^s with s = -e; q < 2^53 * 2^57 = 2^110.
  std::uint64_t intPart = 0;
  std::uint64_t fracPart = 0;
  if (m != 0) {
    const int s = -e;
    if (s <= 110) {
      const u128 q = static_cast<u128>(m) * scale;
      u128 rounded = q >> s;
      const u128 rest = q & ((static_cast<u128>(1) << s) - 1);
      if (rest >= (static_cast<u128>(1) << (s - 1))) ++rounded;  // ties away from zero
      if (rounded <= UINT64_MAX) {
        splitDecimal(static_cast<std::uint64_t>(rounded), decimals, intPart, fracPart);
      } else {
        intPart = static_cast<std::uint64_t>(rounded / scale);
        fracPart = static_cast<std::uint64_t>(rounded % scale);
      }
    }
    // s > 110: q < 2^110 <= half of 2^s, so the value rounds to zero.
  }

  if (negative && (intPart != 0 || fracPart != 0)) buf[n++] = '-';
  n += writeUnsigned(intPart, buf + n);
  if (decimals > 0) {
    buf[n++] = '.';
    writePadded(fracPart, decimals, buf + n);
    n += static_cast<std::size_t>(decimals);
  }
  return n;
}

std::size_t FileFormat::integer(std::int64_t v, char* buf) {
  if (v >= 0) return writeUnsigned(static_cast<std::uint64_t>(v), buf);
  buf[0] = '-';
  // Negate in unsigned arithmetic so that INT64_MIN works.
  return 1 + writeUnsigned(0ull - static_cast<std::uint64_t>(v), buf + 1);
}

std::string FileFormat::f8(double v) {
  std::string s;
  appendFixed(s, v, 8);
  return s;
}

std::string FileFormat::f1(double v) {
  std::string s;
  appendFixed(s, v, 1);
  return s;
}

std::string FileFormat::intText(std::int64_t v) {
  std::string s;
  appendInt(s, v);
  return s;
}

void FileFormat::appendFixed(std::string& out, double v, int decimals) {
  char buf[kMaxChars];
  out.append(buf, fixed(v, decimals, buf));
}

void FileFormat::appendInt(std::string& out, std::int64_t v) {
  char buf[24];
  out.append(buf, integer(v, buf));
}

}  // namespace turnel
