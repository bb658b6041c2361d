#include "model/undo.h"

#include <algorithm>

namespace turnel {

std::unique_ptr<TUBuf> NewUBuf() { return std::make_unique<TUBuf>(); }

void UBufInit(TUBuf& ub, const TCS& cs) {
  ub.b.fill(0);
  ub.p0 = 0;
  ub.p1 = 0;
  UBufStore(cs, ub.d[0]);
  ub.b[0] = 1;
  ub.serial[0] = ++ub.lastSerial;
}

void UBufPush(TUBuf& ub, const TCS& cs) {
  if (ub.b[ub.p0] != 0 && !UBufDiffers(cs, ub.d[ub.p0])) return;
  ub.p0 = (ub.p0 + 1) % kUBufSlots;
  ub.p1 = ub.p0;
  UBufStore(cs, ub.d[ub.p0]);
  ub.b[ub.p0] = 1;
  ub.serial[std::size_t(ub.p0)] = ++ub.lastSerial;
}

std::uint64_t UBufCurrentSerial(const TUBuf& ub) { return ub.serial[std::size_t(ub.p0)]; }

bool UBufCanUndo(const TUBuf& ub) {
  const int k = (ub.p0 + kUBufSlots - 1) % kUBufSlots;
  return k != ub.p1 && ub.b[k] != 0;
}

void UBufUndo(TUBuf& ub, TCS& cs) {
  if (!UBufCanUndo(ub)) return;
  const int k = (ub.p0 + kUBufSlots - 1) % kUBufSlots;
  ub.p0 = k;
  if (ub.b[k] == 1) {
    UBufRestore(ub.d[k], cs);
    CSSizeSet(cs);
  }
}

bool UBufCanRedo(const TUBuf& ub) { return ub.p0 != ub.p1; }

void UBufRedo(TUBuf& ub, TCS& cs) {
  const int k = (ub.p0 + 1) % kUBufSlots;
  if (ub.b[k] == 0) return;
  ub.p0 = k;
  if (ub.b[k] == 1) {
    UBufRestore(ub.d[k], cs);
    CSSizeSet(cs);
  }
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
