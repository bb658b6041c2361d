// The undo ring: up to 256 whole-shape states. Only the current state is held whole,
// packed to the used grid; between neighbouring slots the ring keeps what changed, so that
// a step back or forward turns the current state into its neighbour, exact to the bit.
// Positions go in as predicted values: each changed coordinate is guessed from the other
// state's value at the same point and from the point before it (unchanged, the same as its
// neighbour, scaled or moved as its neighbour was), and only the low bytes in which the
// guess and the value differ are kept, so a whole-shape move or scale costs a few bytes
// a point. The other layers go in as the exclusive-or of the two states, zero words left out.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "model/cs_type.h"

namespace turnel {

inline constexpr int kUBufSlots = 256;

// What a state holds besides its layers.
struct TUbufScalars {
  TScType ScType = SCTYPE_SPHERE;
  std::int32_t CPMaxI = 0;
  std::int32_t CPMaxJ = 0;
  std::int32_t Count = 0;
  TRengeD R0;
  TRengeD R1;
};

// One stored shape. The layers are packed: point (i, j) at index i + j * CPMaxI.
struct TUbufState : TUbufScalars {
  std::vector<TDbl3D> CP;
  std::vector<TDbl3D> DP;
  std::vector<std::uint8_t> SP;  // one byte per flag, 0 or 1
  std::vector<std::uint8_t> RP;
  std::vector<std::int32_t> GP;
};

// The step between slot k and slot k + 1: both states' scalars, the positions of one state
// predicted from the other's (`positions`: it makes the older state from the newer while
// the current state is past this step, the newer from the older otherwise, and is made
// again the other way round whenever an undo or redo crosses it), and, layer by layer, the
// exclusive-or of the other packed arrays (the shorter one read as zeros past its end)
// with the runs of zero words left out (`patch`). DP goes in as DP xor CP, which is all
// zeros while DP equals CP.
struct TUbufLink {
  bool valid = false;  // both slots still hold the states the patch was made from
  TUbufScalars older;
  TUbufScalars newer;
  std::vector<std::uint8_t> positions;
  std::vector<std::uint64_t> patch;
};

// The memory a step keeps (its two arrays).
std::size_t UBufLinkBytes(const TUbufLink& link);

// The ring. About 400 kB before any state is stored: hold it on the heap (NewUBuf).
struct TUBuf {
  std::int32_t p0 = 0;  // the current state
  std::int32_t p1 = 0;  // the newest state; later slots are discarded redo history
  std::array<std::int32_t, kUBufSlots> b{};  // 0 empty, 1 holds a state
  // d[p0] is the current state whole; the other slots' arrays are empty.
  std::array<TUbufState, kUBufSlots> d;
  std::array<TUbufLink, kUBufSlots> link;   // link[k]: from slot k to slot k + 1
  TUbufState spare;                         // arrays reused by the next push
  std::vector<std::uint64_t> work;          // the patch being built
  std::vector<std::uint8_t> workPositions;  // the positions being encoded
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
// False also where the step back would cross a slot rewritten since its neighbour was
// stored (after a wrap, an undo and a new edit): the states beyond are no longer history.
// The number of the current state (see TUBuf::serial).
std::uint64_t UBufCurrentSerial(const TUBuf& ub);
bool UBufCanUndo(const TUBuf& ub);
// Steps back one state and copies it into the shape (with CSSizeSet).
void UBufUndo(TUBuf& ub, TCS& cs, bool dividedHorizontal);
bool UBufCanRedo(const TUBuf& ub);
// Steps forward one state and copies it into the shape (with CSSizeSet). Callers check
// UBufCanRedo first: this does not stop at the newest state by itself.
void UBufRedo(TUBuf& ub, TCS& cs, bool dividedHorizontal);
// Copies the shape into the state, reusing the state's arrays.
void UBufStore(const TCS& cs, TUbufState& st);
// Copies the state into the shape; entries outside the stored grid keep what they held.
void UBufRestore(const TUbufState& st, TCS& cs);
// True when the shape differs from the state in type, size, Count, any layer except DP,
// or the pivot of R1. A NaN position always differs.
bool UBufDiffers(const TCS& cs, const TUbufState& st);

}  // namespace turnel
