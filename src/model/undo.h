// The undo ring: up to 256 whole-shape states, packed to the used grid.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "model/cs_type.h"

namespace turnel {

// One stored shape. The layers are packed: point (i, j) at index i + j * CPMaxI.
struct TUbufState {
  TScType ScType = SCTYPE_SPHERE;
  std::int32_t CPMaxI = 0;
  std::int32_t CPMaxJ = 0;
  std::int32_t Count = 0;
  TRengeD R0;
  TRengeD R1;
  std::vector<TDbl3D> CP;
  std::vector<TDbl3D> DP;
  std::vector<std::uint8_t> SP;  // one byte per flag, 0 or 1
  std::vector<std::uint8_t> RP;
  std::vector<std::int32_t> GP;
};

inline constexpr int kUBufSlots = 256;

// The ring. About 140 kB before any state is stored: hold it on the heap (NewUBuf).
struct TUBuf {
  std::int32_t p0 = 0;  // the current state
  std::int32_t p1 = 0;  // the newest state; later slots are discarded redo history
  std::array<std::int32_t, kUBufSlots> b{};  // 0 empty, 1 holds a state
  std::array<TUbufState, kUBufSlots> d;
  // Every stored state gets a number never used before in this ring, so that "the state
  // that was saved" stays recognisable through undo and redo and is gone once overwritten.
  std::array<std::uint64_t, kUBufSlots> serial{};
  std::uint64_t lastSerial = 0;
};

std::unique_ptr<TUBuf> NewUBuf();

// Empties the ring and stores the shape as its only state.
void UBufInit(TUBuf& ub, const TCS& cs);
// Stores the shape as the newest state unless it equals the current one.
void UBufPush(TUBuf& ub, const TCS& cs);
// The number of the current state (see TUBuf::serial).
std::uint64_t UBufCurrentSerial(const TUBuf& ub);
bool UBufCanUndo(const TUBuf& ub);
// Steps back one state and copies it into the shape (with CSSizeSet).
void UBufUndo(TUBuf& ub, TCS& cs);
bool UBufCanRedo(const TUBuf& ub);
// Steps forward one state and copies it into the shape (with CSSizeSet). Callers check
// UBufCanRedo first: this does not stop at the newest state by itself.
void UBufRedo(TUBuf& ub, TCS& cs);
// Copies the shape into the state, reusing the state's arrays.
void UBufStore(const TCS& cs, TUbufState& st);
// Copies the state into the shape; entries outside the stored grid keep what they held.
void UBufRestore(const TUbufState& st, TCS& cs);
// True when the shape differs from the state in type, size, Count, any layer except DP,
// or the pivot of R1. A NaN position always differs.
bool UBufDiffers(const TCS& cs, const TUbufState& st);

}  // namespace turnel
