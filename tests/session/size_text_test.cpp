// "WxH" as `new`, the script's `new` and `apply --view` read it.
#include <gtest/gtest.h>

#include "session/size_text.h"

using namespace turnel;

// Each refused case must leave w and h at -1, so nothing is written unless the whole text is
// taken. Counts may have leading zeros and go up to 99999 but not 100000; signs, spaces and
// non-ASCII digits are refused.
TEST(SizeText, ReadsTwoCountsAndNothingElse) {
  const struct {
    const char* text;
    bool ok;
    int w, h;
  } cases[] = {
      {"256x64", true, 256, 64},   {"4X8", true, 4, 8},       {"0640x0480", true, 640, 480},
      {"99999x1", true, 99999, 1}, {"100000x1", false, 0, 0}, {"x8", false, 0, 0},
      {"8x", false, 0, 0},         {"8", false, 0, 0},        {"8x8x8", false, 0, 0},
      {"+8x8", false, 0, 0},       {"8x-8", false, 0, 0},     {" 8x8", false, 0, 0},
      {"8 x 8", false, 0, 0},      {"8x8 ", false, 0, 0},     {"", false, 0, 0},
      {"\xd9\xa8x8", false, 0, 0},  // an Arabic-Indic digit is no decimal digit here
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    int w = -1, h = -1;
    EXPECT_EQ(ParseSizeText(QString::fromUtf8(c.text), w, h), c.ok);
    if (c.ok) {
      EXPECT_EQ(w, c.w);
      EXPECT_EQ(h, c.h);
    } else {
      EXPECT_EQ(w, -1) << "a refused text leaves the numbers alone";
      EXPECT_EQ(h, -1);
    }
  }
}

TEST(SizeText, FaceCountsArePowersOfTwoFromFourTo256) {
  int w = 0, h = 0;
  EXPECT_TRUE(ParseFaceCounts(QStringLiteral("4x256"), w, h));
  EXPECT_EQ(w, 4);
  EXPECT_EQ(h, 256);
  // Each count must be a power of two from 4 to 256: 2 and 512 are out of range, 12 is no power of
  // two, 0 is refused, and a single count is not a pair.
  for (const char* bad : {"2x4", "4x512", "12x16", "0x0", "16"})
    EXPECT_FALSE(ParseFaceCounts(QString::fromLatin1(bad), w, h)) << bad;
}
