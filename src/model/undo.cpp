#include "model/undo.h"

namespace turnel {

std::unique_ptr<TUBuf> NewUBuf() { return std::make_unique<TUBuf>(); }

void UBufInit(TUBuf& ub, const TCS& cs) {
  ub.b.fill(0);
  ub.p0 = 0;
  ub.p1 = 0;
  UBufStore(cs, ub.d[0]);
  ub.b[0] = 1;
}

void UBufPush(TUBuf& ub, const TCS& cs) {
  if (ub.b[ub.p0] != 0 && !UBufDiffers(cs, ub.d[ub.p0])) return;
  ub.p0 = (ub.p0 + 1) % kUBufSlots;
  ub.p1 = ub.p0;
  UBufStore(cs, ub.d[ub.p0]);
  ub.b[ub.p0] = 1;
}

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

// The record is laid out [i][j], the state [j][i]; the loops walk the record in memory
// order (j inner) because it is the larger side of the copy.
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
  for (int i = 0; i < I; ++i) {
    const auto& cp = cs.CP[i];
    const auto& dp = cs.DP[i];
    const auto& sp = cs.SP[i];
    const auto& rp = cs.RP[i];
    const auto& gp = cs.GP[i];
    std::size_t k = std::size_t(i);
    for (int j = 0; j < J; ++j, k += std::size_t(I)) {
      st.RP[k] = rp[j];
      st.SP[k] = sp[j];
      st.CP[k] = cp[j];
      st.DP[k] = dp[j];
      st.GP[k] = gp[j];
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
  for (int i = 0; i < I; ++i) {
    auto& cp = cs.CP[i];
    auto& dp = cs.DP[i];
    auto& sp = cs.SP[i];
    auto& rp = cs.RP[i];
    auto& gp = cs.GP[i];
    std::size_t k = std::size_t(i);
    for (int j = 0; j < J; ++j, k += std::size_t(I)) {
      rp[j] = st.RP[k] != 0;
      sp[j] = st.SP[k] != 0;
      cp[j] = st.CP[k];
      dp[j] = st.DP[k];
      gp[j] = st.GP[k];
    }
  }
  cs.R1 = st.R1;
  cs.R0 = st.R0;
}

// Only the yes/no answer matters, so the points are compared in the record's memory
// order; `!=` on doubles makes a NaN differ and lets -0 equal +0.
bool UBufDiffers(const TCS& cs, const TUbufState& st) {
  if (cs.ScType != st.ScType || cs.CPMaxI != st.CPMaxI || cs.CPMaxJ != st.CPMaxJ ||
      cs.Count != st.Count)
    return true;
  const int I = cs.CPMaxI, J = cs.CPMaxJ;
  for (int i = 0; i < I; ++i) {
    const auto& cp = cs.CP[i];
    const auto& sp = cs.SP[i];
    const auto& rp = cs.RP[i];
    const auto& gp = cs.GP[i];
    std::size_t k = std::size_t(i);
    for (int j = 0; j < J; ++j, k += std::size_t(I)) {
      if (rp[j] != (st.RP[k] != 0) || sp[j] != (st.SP[k] != 0) || gp[j] != st.GP[k]) return true;
      const TDbl3D& a = cp[j];
      const TDbl3D& b = st.CP[k];
      if (!(a[0] == b[0]) || !(a[1] == b[1]) || !(a[2] == b[2])) return true;
    }
  }
  return !(cs.R1.rp[0] == st.R1.rp[0]) || !(cs.R1.rp[1] == st.R1.rp[1]);
}

}  // namespace turnel
