/*
 * One shared grid-sized point array on the heap, created on first use.
 */
#include "model/point_buffer.h"

#include <memory>

namespace turnel {

TACP256& PointBuffer() {
  static const std::unique_ptr<TACP256> buffer = std::make_unique<TACP256>();
  return *buffer;
}

}  // namespace turnel
