// Every "Shape" preset and every smoothing kind on every sculpt type, pinned to the exact
// positions they produce: a fingerprint of the bits of the whole used grid, so that any
// change of arithmetic or order in one preset or kind shows here.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

#include "editor_fixture.h"

namespace turnel::test {
namespace {

// FNV-1a over the bytes of every used grid position.
std::uint64_t Fingerprint(const TCS& cs) {
  std::uint64_t h = 1469598103934665603ull;
  for (int i = 0; i < cs.CPMaxI; ++i)
    for (int j = 0; j < cs.CPMaxJ; ++j)
      for (double v : cs.CP[i][j]) {
        unsigned char b[sizeof v];
        std::memcpy(b, &v, sizeof v);
        for (unsigned char c : b) h = (h ^ c) * 1099511628211ull;
      }
  return h;
}

struct Grid {
  TScType type;
  int ni, nj;
};

constexpr Grid kGrids[] = {{SCTYPE_SPHERE, 33, 33},
                           {SCTYPE_CYLINDER, 17, 17},
                           {SCTYPE_TORUS, 33, 17},
                           {SCTYPE_PLANE, 17, 33}};

class Pinned : public PageTest {
 protected:
  // A shape with an irregular profile, the current column 3, levels 4..10 of columns 2..4
  // selected and two points locked, as a snapshot.
  void Prepare(const Grid& g) {
    Make(g.type, g.ni, g.nj);
    for (int i = 0; i < cs->CPMaxI; ++i)
      for (int j = 0; j < cs->CPMaxJ; ++j)
        for (int d = 0; d < 3; ++d) cs->CP[i][j][d] += ((i * 7 + j * 13 + d * 5) % 11 - 5) * 0.003;
    page.CrSide = 3;
    CSLayerFill(*cs, cs->SP, false);
    for (int i = 2; i <= 4; ++i)
      for (int j = 4; j <= 10; ++j) cs->SP[i][j] = true;
    cs->RP[3][7] = true;
    cs->RP[5][2] = true;
    CSCountSelected(*cs);
    page.RgSet(*cs, true);
    CSSnapshot(*cs);
  }
};

TEST_F(Pinned, EveryPresetOnEveryType) {
  // [grid][preset]
  constexpr std::uint64_t kExpected[4][6] = {
      {0x45bd3fb01c76ae1bull, 0xbca2296b7aa82a52ull, 0x871ccb6121fc0bd4ull, 0xaf3eb270d5c28386ull,
       0xa498add2eea800a0ull, 0xcfff5209b367b4f5ull},
      {0x06693785c097b7daull, 0x124ff22bf03a4296ull, 0x3924d3788ee004f4ull, 0x21960d8d0b116ccfull,
       0x1d0d693165b86079ull, 0x0c4f6590127eeec7ull},
      {0x54e46ab2dc4b8499ull, 0xcd7796081e3b9e68ull, 0xca2ebdb84fd7f062ull, 0xf8a536b3f1745ea4ull,
       0xf8a536b3f1745ea4ull, 0xf8a536b3f1745ea4ull},
      {0xf543e885c41d2178ull, 0x10bbff17029c8c2eull, 0x0e04de39367e33cdull, 0x43a381897d42218eull,
       0xff500b495631196bull, 0xc29101ee894f9804ull},
  };
  for (int g = 0; g < 4; ++g)
    for (int preset = 0; preset < 6; ++preset) {
      Prepare(kGrids[g]);
      page.ShapeJ(*cs, preset);
      const std::uint64_t got = Fingerprint(*cs);
      EXPECT_EQ(got, kExpected[g][preset]) << "grid " << g << " preset " << preset;
    }
}

TEST_F(Pinned, EverySmoothingKindOnEveryType) {
  // [grid][kind], with a Gauss radius of 1.5 (kind 0 also with 0.5, the blended form: [4])
  constexpr std::uint64_t kExpected[4][5] = {
      {0x2de228e19f0efe73ull, 0xa65974cd38ae0955ull, 0x69244d1af1b7371full, 0x616e337ed981ecf4ull,
       0xcc1d4920f4c727d1ull},
      {0xfd75c9fb72dfd280ull, 0x591d7392630f075full, 0x447b7f820e908e9eull, 0xf556b2aeba353c2cull,
       0x0134eb989a091bceull},
      {0x9dc47ddfe8384aedull, 0xb69edca79ef83523ull, 0x20bd9658fafa8ddcull, 0x1973e5ef94e59ddaull,
       0x2c083ea19f5c8106ull},
      {0x53ea7ff10d47b732ull, 0xdd55fa82583d9914ull, 0x847ea4a5a186f476ull, 0x0380c8b8dc85aa76ull,
       0x7b4c45df752843e8ull},
  };
  for (int g = 0; g < 4; ++g)
    for (int k = 0; k < 5; ++k) {
      Prepare(kGrids[g]);
      page.Options.GaussRadius = k == 4 ? 0.5 : 1.5;
      ASSERT_TRUE(page.EditSmooth(*cs, k == 4 ? 0 : k));
      const std::uint64_t got = Fingerprint(*cs);
      EXPECT_EQ(got, kExpected[g][k]) << "grid " << g << " kind " << k;
    }
}

}  // namespace
}  // namespace turnel::test
