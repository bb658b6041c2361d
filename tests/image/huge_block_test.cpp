// Large buffers in huge pages: what a reuse scope keeps is handed out again, and a block
// goes back the way it came whether or not the scope it was made in still lives (a block
// given to the wrong release is a crash under the sanitizers).
#include "image/huge_block.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <numeric>
#include <optional>
#include <vector>

namespace turnel {
namespace {

constexpr std::size_t kMB = std::size_t(1) << 20;

bool OnHugePageBoundary(const void* p) {
  return reinterpret_cast<std::uintptr_t>(p) % kHugeBlockBytes == 0;
}

TEST(HugeBlock, AScopeHandsFreedMemoryOutAgain) {
  const HugeBlockReuse reuse;
  HugePageAllocator<char> a;
  char* big = a.allocate(4 * kMB);
  ASSERT_TRUE(OnHugePageBoundary(big));
  big[0] = 1;
  big[4 * kMB - 1] = 2;
  a.deallocate(big, 4 * kMB);
  // The kept 4 MB serve a 1 MB block (cut to a huge page) and then a 600 kB one from the
  // rest; blocks of a quarter huge page and more take huge pages while the scope lives.
  char* first = a.allocate(kMB);
  EXPECT_EQ(first, big);
  char* second = a.allocate(600 * 1024);
  EXPECT_EQ(second, big + kHugeBlockBytes);
  a.deallocate(second, 600 * 1024);
  a.deallocate(first, kMB);
}

// Blocks of every size made in or out of a scope, released in or out of it, keep their
// contents while they live.
TEST(HugeBlock, EachBlockIsReleasedTheWayItWasMade) {
  struct Case {
    std::size_t bytes;
    bool madeInScope, releasedInScope;
  } cases[] = {
      {64 * 1024, true, false}, {600 * 1024, true, false},          {600 * 1024, false, true},
      {600 * 1024, true, true}, {600 * 1024, false, false},         {3 * kMB, true, false},
      {3 * kMB, false, true},   {kHugeBlockBytes / 4, true, false},
  };
  for (const Case& c : cases) {
    std::optional<HugeBlockReuse> scope;
    if (c.madeInScope) scope.emplace();
    std::vector<std::uint32_t, HugePageAllocator<std::uint32_t>> v(c.bytes / 4);
    std::iota(v.begin(), v.end(), 7u);
    if (c.madeInScope && c.bytes >= kHugeBlockBytes / 4) {
      EXPECT_TRUE(OnHugePageBoundary(v.data())) << c.bytes;
    }
    if (c.releasedInScope) {
      if (!scope) scope.emplace();
    } else {
      scope.reset();
    }
    EXPECT_EQ(v.back(), 7u + std::uint32_t(v.size() - 1)) << c.bytes;
    // Grown across the sizes, so that the old block goes back too.
    v.resize(v.size() * 2, 1u);
    EXPECT_EQ(v[v.size() / 2 - 1], 7u + std::uint32_t(v.size() / 2 - 1)) << c.bytes;
    decltype(v)().swap(v);
  }
}

}  // namespace
}  // namespace turnel
