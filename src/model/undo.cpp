#include "model/undo.h"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstring>
#include <utility>

namespace turnel {

std::unique_ptr<TUBuf> NewUBuf() { return std::make_unique<TUBuf>(); }

std::size_t UBufLinkBytes(const TUbufLink& link) {
  return link.positions.capacity() + link.patch.capacity() * sizeof(std::uint64_t);
}

namespace {

// Word k (8 bytes) of a byte array of n bytes, zeros past its end.
inline std::uint64_t wordAt(const unsigned char* p, std::size_t n, std::size_t k) {
  std::uint64_t w = 0;
  const std::size_t at = 8 * k;
  if (at + 8 <= n)
    std::memcpy(&w, p + at, 8);
  else if (at < n)
    std::memcpy(&w, p + at, n - at);
  return w;
}

template <typename T>
const unsigned char* bytesOf(const std::vector<T>& v) {
  return reinterpret_cast<const unsigned char*>(v.data());
}

// Appends the patch of one layer: its length in bytes, the number of runs, then the runs:
// (zero words to skip << 32 | changed words), followed by the changed words. diff(k) is
// word k of the exclusive-or of the two states.
template <typename Diff>
void encodeLayer(std::vector<std::uint64_t>& out, std::size_t bytes, Diff diff) {
  out.push_back(bytes);
  const std::size_t runs = out.size();
  out.push_back(0);
  const std::size_t words = (bytes + 7) / 8;
  std::size_t k = 0;
  while (k < words) {
    const std::size_t skip0 = k;
    while (k < words && diff(k) == 0) ++k;
    if (k == words) break;
    const std::size_t head = out.size();
    out.push_back(0);
    const std::size_t lit0 = k;
    // A single zero word inside a changed run costs less kept than a new run head.
    while (k < words) {
      const std::uint64_t w = diff(k);
      if (w == 0 && (k + 1 == words || diff(k + 1) == 0)) break;
      out.push_back(w);
      ++k;
    }
    out[head] = (std::uint64_t(lit0 - skip0) << 32) | std::uint64_t(k - lit0);
    ++out[runs];
  }
}

template <typename T>
void encodePlain(std::vector<std::uint64_t>& out, const std::vector<T>& a,
                 const std::vector<T>& b) {
  const unsigned char* pa = bytesOf(a);
  const unsigned char* pb = bytesOf(b);
  const std::size_t na = a.size() * sizeof(T), nb = b.size() * sizeof(T);
  encodeLayer(out, std::max(na, nb),
              [&](std::size_t k) { return wordAt(pa, na, k) ^ wordAt(pb, nb, k); });
}

// Applies one layer's patch (starting at p) to v and leaves v with `count` elements;
// returns where the next layer's patch starts.
template <typename T>
const std::uint64_t* applyLayer(const std::uint64_t* p, std::vector<T>& v, std::size_t count) {
  const std::size_t bytes = std::size_t(*p++);
  const std::size_t runs = std::size_t(*p++);
  const std::size_t words = (bytes + 7) / 8;
  // Room for whole words; elements added by resize are zero, as the patch assumes.
  v.resize(std::max(v.size(), (words * 8 + sizeof(T) - 1) / sizeof(T)));
  unsigned char* base = reinterpret_cast<unsigned char*>(v.data());
  std::size_t k = 0;
  for (std::size_t r = 0; r < runs; ++r) {
    const std::uint64_t head = *p++;
    k += std::size_t(head >> 32);
    const std::size_t n = std::size_t(head & 0xFFFFFFFFu);
    for (std::size_t e = 0; e < n; ++e, ++k) {
      std::uint64_t w;
      std::memcpy(&w, base + 8 * k, 8);
      w ^= *p++;
      std::memcpy(base + 8 * k, &w, 8);
    }
  }
  v.resize(count);
  return p;
}

// --- positions: each coordinate guessed, the low bytes where the guess is wrong kept ---
//
// The coordinates are read as one array of doubles, three a point. A coordinate t[k] of
// the state being made is guessed from the known state s: its own value s[k], or from the
// same coordinate of the point before (k - 3), whose value in both states is known by the
// time k is decoded. Encoder and decoder run the same function on the same values, so the
// guesses agree to the bit.
enum Guess : unsigned { kSame = 0, kNeighbour = 1, kScaled = 2, kMoved = 3 };
constexpr unsigned kGuesses = 4;

double guess(unsigned g, double s, double sPrev, double tPrev) {
  switch (g) {
    case kSame:
      return s;
    case kNeighbour:
      return tPrev;
    case kScaled:
      return sPrev != 0 ? s * (tPrev / sPrev) : s;
    default:
      return s + (tPrev - sPrev);
  }
}

inline std::uint64_t bitsOf(double v) { return std::bit_cast<std::uint64_t>(v); }

// Bytes needed for the low end of r (0 when r is 0).
inline unsigned lowBytes(std::uint64_t r) { return unsigned(8 - std::countl_zero(r) / 8); }

void putCount(std::vector<std::uint8_t>& out, std::size_t v) {
  while (v >= 0x80) {
    out.push_back(std::uint8_t(v | 0x80));
    v >>= 7;
  }
  out.push_back(std::uint8_t(v));
}

std::size_t getCount(const std::uint8_t*& p) {
  std::size_t v = 0;
  for (int shift = 0;; shift += 7) {
    const std::uint8_t b = *p++;
    v |= std::size_t(b & 0x7F) << shift;
    if (!(b & 0x80)) return v;
  }
}

// The coordinates of a packed array, zeros past its end.
struct Coords {
  const double* v;
  std::size_t n;
  double operator[](std::size_t k) const { return k < n ? v[k] : 0.0; }
};

Coords coordsOf(const std::vector<TDbl3D>& a) {
  return {a.empty() ? nullptr : a.front().data(), 3 * a.size()};
}

// Encodes t from s: runs of (equal coordinates to skip, coordinates coded), each coded
// coordinate as one byte (guess << 4 | n) and the n low bytes of t xor the guess.
void encodePositions(const std::vector<TDbl3D>& target, const std::vector<TDbl3D>& source,
                     std::vector<std::uint8_t>& out) {
  out.clear();
  const Coords t = coordsOf(target), s = coordsOf(source);
  const std::size_t words = std::max(t.n, s.n);
  auto same = [&](std::size_t k) { return bitsOf(t[k]) == bitsOf(s[k]); };
  std::size_t k = 0;
  while (k < words) {
    const std::size_t skip0 = k;
    while (k < words && same(k)) ++k;
    if (k == words) break;
    const std::size_t lit0 = k;
    // A few equal coordinates inside a changed run cost a byte each, less than a new run.
    std::size_t lit1 = k;
    while (lit1 < words) {
      if (same(lit1)) {
        std::size_t e = lit1;
        while (e < words && e < lit1 + 3 && same(e)) ++e;
        if (e == words || e == lit1 + 3) break;
        lit1 = e;
      } else {
        ++lit1;
      }
    }
    putCount(out, lit0 - skip0);
    putCount(out, lit1 - lit0);
    for (; k < lit1; ++k) {
      const double sk = s[k];
      const double sPrev = k >= 3 ? s[k - 3] : 0.0, tPrev = k >= 3 ? t[k - 3] : 0.0;
      const std::uint64_t tb = bitsOf(t[k]);
      unsigned best = 0, bestBytes = 9;
      std::uint64_t bestR = 0;
      for (unsigned g = 0; g < kGuesses && bestBytes > 0; ++g) {
        const std::uint64_t r = tb ^ bitsOf(guess(g, sk, sPrev, tPrev));
        const unsigned n = lowBytes(r);
        if (n < bestBytes) {
          best = g;
          bestBytes = n;
          bestR = r;
        }
      }
      out.push_back(std::uint8_t(best << 4 | bestBytes));
      for (unsigned b = 0; b < bestBytes; ++b) out.push_back(std::uint8_t(bestR >> (8 * b)));
    }
  }
}

// Makes `target` (count points) from `source` and what encodePositions wrote.
void decodePositions(const std::vector<std::uint8_t>& in, const std::vector<TDbl3D>& source,
                     std::vector<TDbl3D>& target, std::size_t count) {
  target.resize(std::max(count, source.size()));
  std::copy(source.begin(), source.end(), target.begin());
  std::fill(target.begin() + std::ptrdiff_t(source.size()), target.end(), TDbl3D{});
  const Coords s = coordsOf(source);
  double* t = target.empty() ? nullptr : target.front().data();
  const std::uint8_t* p = in.data();
  const std::uint8_t* const end = p + in.size();
  std::size_t k = 0;
  while (p < end) {
    k += getCount(p);
    const std::size_t n = getCount(p);
    for (std::size_t e = 0; e < n; ++e, ++k) {
      const unsigned head = *p++;
      const unsigned bytes = head & 15;
      std::uint64_t r = 0;
      for (unsigned b = 0; b < bytes; ++b) r |= std::uint64_t(*p++) << (8 * b);
      const double sPrev = k >= 3 ? s[k - 3] : 0.0, tPrev = k >= 3 ? t[k - 3] : 0.0;
      t[k] = std::bit_cast<double>(bitsOf(guess(head >> 4, s[k], sPrev, tPrev)) ^ r);
    }
  }
  target.resize(count);
}

// a ^= b over the first n points.
void xorPositions(std::vector<TDbl3D>& a, const std::vector<TDbl3D>& b, std::size_t n) {
  for (std::size_t k = 0; k < n; ++k)
    for (int c = 0; c < 3; ++c)
      a[k][std::size_t(c)] =
          std::bit_cast<double>(bitsOf(a[k][std::size_t(c)]) ^ bitsOf(b[k][std::size_t(c)]));
}

// The step from a (older) to b (newer); its positions make a from b.
void makeLink(const TUbufState& a, const TUbufState& b, TUBuf& ub, TUbufLink& link) {
  encodePositions(a.CP, b.CP, ub.workPositions);
  link.positions = std::vector<std::uint8_t>(ub.workPositions.begin(), ub.workPositions.end());
  std::vector<std::uint64_t>& work = ub.work;
  work.clear();
  {
    const unsigned char *ca = bytesOf(a.CP), *da = bytesOf(a.DP);
    const unsigned char *cb = bytesOf(b.CP), *db = bytesOf(b.DP);
    const std::size_t na = a.CP.size() * sizeof(TDbl3D), nb = b.CP.size() * sizeof(TDbl3D);
    encodeLayer(work, std::max(na, nb), [&](std::size_t k) {
      return wordAt(ca, na, k) ^ wordAt(da, na, k) ^ wordAt(cb, nb, k) ^ wordAt(db, nb, k);
    });
  }
  encodePlain(work, a.SP, b.SP);
  encodePlain(work, a.RP, b.RP);
  encodePlain(work, a.GP, b.GP);
  link.valid = true;
  link.older = a;
  link.newer = b;
  link.patch = std::vector<std::uint64_t>(work.begin(), work.end());  // no spare capacity
}

// Turns st, the state at one end of the link, into the state at the other end (the older
// one when toOlder), and codes the link's positions the other way round for the way back.
void crossLink(TUbufLink& link, bool toOlder, TUbufState& st, TUBuf& ub) {
  const TUbufScalars& to = toOlder ? link.older : link.newer;
  const std::size_t from = st.CP.size();
  const std::size_t n = std::size_t(to.CPMaxI) * std::size_t(to.CPMaxJ);
  std::vector<TDbl3D>& cp = ub.spare.CP;
  decodePositions(link.positions, st.CP, cp, n);
  encodePositions(st.CP, cp, ub.workPositions);
  link.positions = std::vector<std::uint8_t>(ub.workPositions.begin(), ub.workPositions.end());
  // DP' = (DP ^ CP) ^ patch ^ CP'.
  xorPositions(st.DP, st.CP, from);
  const std::uint64_t* p = link.patch.data();
  p = applyLayer(p, st.DP, n);
  xorPositions(st.DP, cp, n);
  p = applyLayer(p, st.SP, n);
  p = applyLayer(p, st.RP, n);
  applyLayer(p, st.GP, n);
  std::swap(st.CP, cp);
  static_cast<TUbufScalars&>(st) = to;
}

void dropLink(TUbufLink& link) {
  link.valid = false;
  link.positions = {};
  link.patch = {};
}

}  // namespace

void UBufInit(TUBuf& ub, const TCS& cs) {
  ub.b.fill(0);
  ub.p0 = 0;
  ub.p1 = 0;
  for (int k = 1; k < kUBufSlots; ++k) ub.d[std::size_t(k)] = TUbufState{};
  for (TUbufLink& l : ub.link) dropLink(l);
  UBufStore(cs, ub.d[0]);
  ub.b[0] = 1;
  ub.serial[0] = ++ub.lastSerial;
}

void UBufPush(TUBuf& ub, const TCS& cs) {
  if (ub.b[ub.p0] != 0 && !UBufDiffers(cs, ub.d[ub.p0])) return;
  const int n = (ub.p0 + 1) % kUBufSlots;
  UBufStore(cs, ub.spare);
  if (ub.b[ub.p0] != 0) makeLink(ub.d[ub.p0], ub.spare, ub, ub.link[ub.p0]);
  // Slot n is rewritten: the step from it to the slot after it no longer holds.
  dropLink(ub.link[n]);
  std::swap(ub.d[n], ub.spare);
  std::swap(ub.spare, ub.d[ub.p0]);  // the old current state's arrays, for the next push
  ub.p0 = n;
  ub.p1 = n;
  ub.b[n] = 1;
  ub.serial[std::size_t(n)] = ++ub.lastSerial;
}

std::uint64_t UBufCurrentSerial(const TUBuf& ub) { return ub.serial[std::size_t(ub.p0)]; }

bool UBufCanUndo(const TUBuf& ub) {
  const int k = (ub.p0 + kUBufSlots - 1) % kUBufSlots;
  return k != ub.p1 && ub.b[k] != 0 && ub.link[k].valid;
}

void UBufUndo(TUBuf& ub, TCS& cs, bool dividedHorizontal) {
  if (!UBufCanUndo(ub)) return;
  const int k = (ub.p0 + kUBufSlots - 1) % kUBufSlots;
  crossLink(ub.link[k], true, ub.d[ub.p0], ub);
  std::swap(ub.d[k], ub.d[ub.p0]);
  ub.p0 = k;
  UBufRestore(ub.d[k], cs);
  CSSizeSet(cs, dividedHorizontal);
}

bool UBufCanRedo(const TUBuf& ub) { return ub.p0 != ub.p1; }

void UBufRedo(TUBuf& ub, TCS& cs, bool dividedHorizontal) {
  const int k = (ub.p0 + 1) % kUBufSlots;
  if (ub.b[k] == 0 || !ub.link[ub.p0].valid) return;
  crossLink(ub.link[ub.p0], false, ub.d[ub.p0], ub);
  std::swap(ub.d[k], ub.d[ub.p0]);
  ub.p0 = k;
  UBufRestore(ub.d[k], cs);
  CSSizeSet(cs, dividedHorizontal);
}

// The record is laid out [i][j], a state [j][i]. The copies go in bands of kBand
// columns: within a band each state row is written as one short contiguous run while
// the band's record columns are read in step, so neither side strides through memory.
namespace {
constexpr int kBand = 8;
}

void UBufStore(const TCS& cs, TUbufState& st) {
  st.ScType = cs.ScType;
  st.CPMaxI = cs.CPMaxI;
  st.CPMaxJ = cs.CPMaxJ;
  st.Count = cs.Count;
  const int I = cs.CPMaxI, J = cs.CPMaxJ;
  const std::size_t n = std::size_t(I) * std::size_t(J);
  st.CP.resize(n);
  st.DP.resize(n);
  st.SP.resize(n);
  st.RP.resize(n);
  st.GP.resize(n);
  for (int i0 = 0; i0 < I; i0 += kBand) {
    const int i1 = std::min(I, i0 + kBand);
    for (int j = 0; j < J; ++j) {
      const std::size_t row = std::size_t(j) * std::size_t(I);
      for (int i = i0; i < i1; ++i) {
        const std::size_t k = row + std::size_t(i);
        st.RP[k] = cs.RP[i][j];
        st.SP[k] = cs.SP[i][j];
        st.CP[k] = cs.CP[i][j];
        st.DP[k] = cs.DP[i][j];
        st.GP[k] = cs.GP[i][j];
      }
    }
  }
  st.R1 = cs.R1;
  st.R0 = cs.R0;
}

void UBufRestore(const TUbufState& st, TCS& cs) {
  cs.ScType = st.ScType;
  cs.CPMaxI = st.CPMaxI;
  cs.CPMaxJ = st.CPMaxJ;
  cs.Count = st.Count;
  const int I = st.CPMaxI, J = st.CPMaxJ;
  for (int i0 = 0; i0 < I; i0 += kBand) {
    const int i1 = std::min(I, i0 + kBand);
    for (int j = 0; j < J; ++j) {
      const std::size_t row = std::size_t(j) * std::size_t(I);
      for (int i = i0; i < i1; ++i) {
        const std::size_t k = row + std::size_t(i);
        cs.RP[i][j] = st.RP[k] != 0;
        cs.SP[i][j] = st.SP[k] != 0;
        cs.CP[i][j] = st.CP[k];
        cs.DP[i][j] = st.DP[k];
        cs.GP[i][j] = st.GP[k];
      }
    }
  }
  cs.R1 = st.R1;
  cs.R0 = st.R0;
}

// Only the yes/no answer matters, so the points are compared band by band like the
// copies; `==` on doubles makes a NaN differ and lets -0 equal +0.
bool UBufDiffers(const TCS& cs, const TUbufState& st) {
  if (cs.ScType != st.ScType || cs.CPMaxI != st.CPMaxI || cs.CPMaxJ != st.CPMaxJ ||
      cs.Count != st.Count)
    return true;
  const int I = cs.CPMaxI, J = cs.CPMaxJ;
  for (int i0 = 0; i0 < I; i0 += kBand) {
    const int i1 = std::min(I, i0 + kBand);
    for (int j = 0; j < J; ++j) {
      const std::size_t row = std::size_t(j) * std::size_t(I);
      bool same = true;
      for (int i = i0; i < i1; ++i) {
        const std::size_t k = row + std::size_t(i);
        const TDbl3D& a = cs.CP[i][j];
        const TDbl3D& b = st.CP[k];
        same &= (cs.RP[i][j] == (st.RP[k] != 0)) & (cs.SP[i][j] == (st.SP[k] != 0)) &
                (cs.GP[i][j] == st.GP[k]) & (a[0] == b[0]) & (a[1] == b[1]) & (a[2] == b[2]);
      }
      if (!same) return true;
    }
  }
  return !(cs.R1.rp[0] == st.R1.rp[0]) || !(cs.R1.rp[1] == st.R1.rp[1]);
}

}  // namespace turnel
