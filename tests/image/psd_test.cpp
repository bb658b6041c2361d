/*
 * Checks the PSD reader against fixture files and against files built byte by byte in memory. Psd
 * holds the header fields and sections, and Build lays them out in file order with big-endian
 * numbers written by Be16 and Be32; PackRows makes PackBits image data with its table of row byte
 * counts in front. Read wraps PSDReadMemory into 1 or 0 and checks that a reason is given exactly
 * when the read fails, and ReadOk also expects success. The tests cover how planes map to
 * channels, PackBits control bytes, skipped sections, refused files that must leave the target
 * image as it was, and truncated or altered fixtures.
 */
#include "image/psd.h"

#include "image_test_util.h"

#include <gtest/gtest.h>

namespace turnel {
namespace {

using test::DataPath;
using test::PatternImage;
using test::PixelAt;
using test::SameImage;
using Bytes = std::vector<std::uint8_t>;

// Appends the low 16 bits of v, high byte first; any bits above 16 are dropped.
void Be16(Bytes& b, std::uint32_t v) {
  b.push_back(std::uint8_t(v >> 8));
  b.push_back(std::uint8_t(v));
}
// A 32-bit big-endian number: the upper half, then the lower half, each through Be16.
void Be32(Bytes& b, std::uint32_t v) {
  Be16(b, v >> 16);
  Be16(b, v & 0xFFFF);
}

// The defaults are an RGB header (mode 3) of 2×2 pixels, 8 bits and three channels, with raw data,
// so a test sets only the fields it varies.
struct Psd {
  int version = 1;
  int channels = 3;
  std::uint32_t width = 2;
  std::uint32_t height = 2;
  int depth = 8;
  int mode = 3;
  Bytes colorModeData;
  Bytes resources;
  Bytes layers;  // the whole layer and mask section
  int compression = 0;
  Bytes image;  // everything after the compression field

  // The header takes 26 bytes: signature, version, six zero bytes, channels, height, width, depth
  // and mode. Each of the three sections follows with a 32-bit length in front, then the
  // compression field and the image bytes. The offsets in the patch cases below rest on this
  // layout.
  Bytes Build() const {
    Bytes b{'8', 'B', 'P', 'S'};
    Be16(b, std::uint32_t(version));
    b.insert(b.end(), 6, 0);
    Be16(b, std::uint32_t(channels));
    Be32(b, height);
    Be32(b, width);
    Be16(b, std::uint32_t(depth));
    Be16(b, std::uint32_t(mode));
    for (const Bytes* s : {&colorModeData, &resources, &layers}) {
      Be32(b, std::uint32_t(s->size()));
      b.insert(b.end(), s->begin(), s->end());
    }
    Be16(b, std::uint32_t(compression));
    b.insert(b.end(), image.begin(), image.end());
    return b;
  }
};

// PackBits rows as literal packets, with the byte-count table in front.
Bytes PackRows(const std::vector<Bytes>& rows) {
  Bytes table, data;
  for (const Bytes& r : rows) {
    Bytes packed;
    // A row longer than 128 bytes is split into packets whose header n − 1 lies in 0..127. For
    // example, a row of 300 bytes gives packets of 128, 128 and 44 bytes with headers 127, 127 and
    // 43.
    for (std::size_t i = 0; i < r.size(); i += 128) {
      const std::size_t n = std::min<std::size_t>(128, r.size() - i);
      packed.push_back(std::uint8_t(n - 1));
      packed.insert(packed.end(), r.begin() + std::ptrdiff_t(i), r.begin() + std::ptrdiff_t(i + n));
    }
    // The table holds one 16-bit packed length per row, in the order given, and comes before all
    // the data. For rows of two bytes each entry is 3.
    Be16(table, std::uint32_t(packed.size()));
    data.insert(data.end(), packed.begin(), packed.end());
  }
  table.insert(table.end(), data.begin(), data.end());
  return table;
}

// 1 for a read, 0 for a refusal (which must say why).
int Read(const Bytes& b, QImage& img) {
  const FileResult r = PSDReadMemory(b.data(), b.size(), img);
  // A refusal without a reason, or a success with one, fails the test here; the return value uses
  // FileResult's conversion to bool.
  EXPECT_EQ(r.ok(), r.reason().isEmpty());
  return r ? 1 : 0;
}

QImage ReadOk(const Bytes& b) {
  QImage img;
  EXPECT_EQ(Read(b, img), 1);
  return img;
}

TEST(PsdReader, ReadsImageMagickFiles) {
  const QImage rgba = PatternImage();
  const QImage rgb = PatternImage(true);
  struct Case {
    const char* name;
    const QImage* expected;
  } cases[] = {{"im_rgb_rle.psd", &rgb},
               {"im_rgb_raw.psd", &rgb},
               {"im_rgba_rle.psd", &rgba},
               {"im_rgba_raw.psd", &rgba}};
  for (const Case& c : cases) {
    QImage img;
    EXPECT_TRUE(PSDRead(DataPath(c.name), img)) << c.name;
    EXPECT_TRUE(SameImage(img, *c.expected)) << c.name;
  }
}

TEST(PsdReader, ReadsGrayscaleAndBitmapFiles) {
  // Only the names with "graya" carry an alpha plane; the others expect alpha 255.
  for (const char* name : {"im_gray_rle.psd", "im_graya_rle.psd", "im_graya_raw.psd"}) {
    const bool alpha = std::string(name).find("graya") != std::string::npos;
    QImage img;
    ASSERT_TRUE(PSDRead(DataPath(name), img)) << name;
    ASSERT_EQ(img.size(), QSize(10, 5));
    for (int y = 0; y < 5; ++y)
      for (int x = 0; x < 10; ++x) {
        const std::uint32_t g = std::uint32_t(test::GrayLevel(x, y));
        const std::uint32_t a = alpha ? std::uint32_t(test::GrayAlpha(x, y)) : 255;
        // The same grey goes into red, green and blue of the ARGB word.
        ASSERT_EQ(PixelAt(img, x, y), a << 24 | g << 16 | g << 8 | g)
            << name << " " << x << "," << y;
      }
  }
  // One-bit files: width 10 gives rows of 2 bytes whose last 6 bits are padding.
  for (const char* name : {"im_bitmap_rle.psd", "im_bitmap_raw.psd"}) {
    QImage img;
    ASSERT_TRUE(PSDRead(DataPath(name), img)) << name;
    ASSERT_EQ(img.size(), QSize(10, 5));
    for (int y = 0; y < 5; ++y)
      for (int x = 0; x < 10; ++x)
        ASSERT_EQ(PixelAt(img, x, y), test::BitWhite(x, y) ? 0xFFFFFFFFu : 0xFF000000u)
            << name << " " << x << "," << y;
  }
}

TEST(PsdReader, PlanesGoToTheirChannels) {
  Psd p;
  p.width = 2;
  p.height = 1;
  // Planes: red, green, blue, alpha, and a fifth that must not be read.
  p.image = {10, 11, 20, 21, 30, 31, 40, 41, 50, 51};
  // Planes fill red, green, blue and alpha in that order, and absent colour planes read as 0xFF.
  // One channel gives 0xFF0AFFFF for the first pixel, and the fifth plane changes nothing.
  for (int channels : {1, 2, 3, 4, 5}) {
    p.channels = channels;
    const QImage img = ReadOk(p.Build());
    const std::uint32_t expect[5][2] = {{0xFF0AFFFF, 0xFF0BFFFF},
                                        {0xFF0A14FF, 0xFF0B15FF},
                                        {0xFF0A141E, 0xFF0B151F},
                                        {0x280A141E, 0x290B151F},
                                        {0x280A141E, 0x290B151F}};
    EXPECT_EQ(PixelAt(img, 0, 0), expect[channels - 1][0]) << channels;
    EXPECT_EQ(PixelAt(img, 1, 0), expect[channels - 1][1]) << channels;
  }
  // Five planes but the data stops after the fourth: still read.
  p.image.resize(8);
  // channels is still 5 from the last pass of the loop, so the file declares five planes but holds
  // only four.
  EXPECT_EQ(PixelAt(ReadOk(p.Build()), 1, 0), 0x290B151Fu);
}

TEST(PsdReader, GrayscaleSecondPlaneIsAlpha) {
  Psd p;
  p.mode = 1;
  p.channels = 2;
  p.width = 2;
  p.height = 1;
  // The grey plane {0x10, 0x20} comes first, then the alpha plane {0x80, 0xFF}.
  p.image = {0x10, 0x20, 0x80, 0xFF};
  const QImage img = ReadOk(p.Build());
  EXPECT_EQ(PixelAt(img, 0, 0), 0x80101010u);
  EXPECT_EQ(PixelAt(img, 1, 0), 0xFF202020u);
}

TEST(PsdReader, PackBitsControlBytes) {
  Psd p;
  p.mode = 1;
  p.channels = 1;
  p.width = 260;
  p.height = 1;
  p.compression = 1;
  // 0x7F copies 128 bytes, 0xFF repeats the next byte twice, 0x81 128 times, 0x01
  // copies two: 128 + 2 + 128 + 2 = 260. 0x80 is skipped, wherever it stands.
  Bytes row{0x80, 0x7F};
  for (int i = 0; i < 128; ++i) row.push_back(std::uint8_t(i));
  row.insert(row.end(), {0xFF, 200, 0x80, 0x81, 201, 0x01, 202, 203, 0x80});
  Bytes data;
  // There is only one row, so the table has one entry: the packed length.
  Be16(data, std::uint32_t(row.size()));
  data.insert(data.end(), row.begin(), row.end());
  p.image = data;
  const QImage img = ReadOk(p.Build());
  auto grey = [&](int x) { return int(PixelAt(img, x, 0) & 0xFF); };
  EXPECT_EQ(grey(0), 0);
  EXPECT_EQ(grey(127), 127);
  EXPECT_EQ(grey(128), 200);
  EXPECT_EQ(grey(129), 200);
  EXPECT_EQ(grey(130), 201);
  EXPECT_EQ(grey(257), 201);
  EXPECT_EQ(grey(258), 202);
  EXPECT_EQ(grey(259), 203);

  // Rows made only of 0x80 bytes expand to nothing: rejected as short.
  p.width = 2;
  p.image.clear();
  // A table entry of 2 for a row of two 0x80 bytes, where the width needs two pixels.
  Be16(p.image, 2);
  p.image.insert(p.image.end(), {0x80, 0x80});
  QImage img2;
  EXPECT_EQ(Read(p.Build(), img2), 0);
}

TEST(PsdReader, SectionsAreSkipped) {
  Psd p;
  p.width = 1;
  p.height = 1;
  p.image = {1, 2, 3};
  // The 37 bytes of 0xEE must be jumped over by the section length, and the pixel must still read
  // 1, 2, 3.
  p.resources = Bytes(37, 0xEE);
  EXPECT_EQ(PixelAt(ReadOk(p.Build()), 0, 0), 0xFF010203u);
  p.layers = {0, 0, 0, 4, 0, 1, 0xAA, 0xBB, 0xCC, 0xDD};  // layer info and more
  EXPECT_EQ(PixelAt(ReadOk(p.Build()), 0, 0), 0xFF010203u);
  p.layers = {9, 9, 9};  // shorter than its fixed fields: skipped all the same
  EXPECT_EQ(PixelAt(ReadOk(p.Build()), 0, 0), 0xFF010203u);
}

TEST(PsdReader, RejectedFilesLeaveTheBitmapAlone) {
  Psd good;
  good.width = 2;
  good.height = 2;
  // Twelve bytes are three raw planes of 2×2, so this file reads; each case below changes one
  // thing in it.
  good.image = Bytes(12, 7);
  struct Case {
    const char* what;
    Bytes file;
  };
  std::vector<Case> cases;
  // Each case copies good, applies one change, and keeps the built bytes with its label.
  auto add = [&](const char* what, auto change) {
    Psd p = good;
    change(p);
    cases.push_back({what, p.Build()});
  };
  // Changes to the built file: a section length that runs past the end.
  auto patch = [&](const char* what, std::size_t at, std::uint8_t v) {
    Psd p = good;
    // With 4 resource bytes and 8 layer bytes, the colour mode length sits at bytes 26–29, the
    // resource length at 30–33 and the layer length at 38–41. Setting the second byte of one of
    // them to 1 adds 65536 to it, far past the end of the file.
    p.resources = Bytes(4, 0);
    p.layers = Bytes(8, 0);
    Bytes b = p.Build();
    b[at] = v;
    cases.push_back({what, b});
  };
  patch("colour mode data past the end", 27, 1);
  patch("resources past the end", 31, 1);
  patch("layer section past the end", 26 + 4 + 4 + 4 + 1, 1);
  add("version 2", [](Psd& p) { p.version = 2; });
  add("depth 16", [](Psd& p) { p.depth = 16; });
  add("indexed", [](Psd& p) { p.mode = 2; });
  add("CMYK", [](Psd& p) { p.mode = 4; });
  add("colour mode data", [](Psd& p) { p.colorModeData = {1, 2, 3}; });
  add("RGB of one bit", [](Psd& p) { p.depth = 1; });
  add("bitmap of eight bits", [](Psd& p) { p.mode = 0; });
  add("zip compression", [](Psd& p) { p.compression = 2; });
  add("no channels", [](Psd& p) { p.channels = 0; });
  add("zero width", [](Psd& p) { p.width = 0; });
  add("zero height", [](Psd& p) { p.height = 0; });
  // The top bit is set, so as a signed 32-bit number the width is negative.
  add("negative width", [](Psd& p) { p.width = 0x80000002u; });
  add("side too long", [](Psd& p) { p.width = 40000; });
  // 32768 × 8193 is one row of 32768 pixels more than 32768 × 8192.
  add("too many pixels", [](Psd& p) {
    p.width = 32768;
    p.height = 8193;
  });
  // Eleven bytes, where three planes of four pixels need twelve.
  add("raw planes short", [](Psd& p) { p.image.pop_back(); });
  add("row count table short", [](Psd& p) {
    p.compression = 1;
    // Two row counts, where 3 channels × 2 rows need six.
    p.image = {0, 3, 0, 3};
  });
  add("row expands past its size", [](Psd& p) {
    p.compression = 1;
    // PackRows gives a 12-byte table of six counts of 3, so byte 12 is the first row's header.
    // 0xFE asks for a run of 257 − 254 = 3 bytes.
    p.image = PackRows({{1, 2}, {3, 4}, {5, 6}, {7, 8}, {9, 10}, {11, 12}});
    p.image[12] = 0xFE;  // first row: a run of 3 in a row of 2
  });
  add("row shorter than its size", [](Psd& p) {
    p.compression = 1;
    // The first row has one byte where the width needs two.
    p.image = PackRows({{1}, {3, 4}, {5, 6}, {7, 8}, {9, 10}, {11, 12}});
  });
  add("literal cut off", [](Psd& p) {
    p.compression = 1;
    // Byte 1 is the low byte of the first row's count.
    p.image = PackRows({{1, 2}, {3, 4}, {5, 6}, {7, 8}, {9, 10}, {11, 12}});
    p.image[1] = 2;  // first row: 0x01 1, the second byte missing
  });
  add("run cut off", [](Psd& p) {
    p.compression = 1;
    // The row counts are 1, 3, 3, 3, 3, 3. The first row is a lone run header 0xFF with no byte to
    // repeat, and the file ends there.
    p.image = {0, 1, 0, 3, 0, 3, 0, 3, 0, 3, 0, 3, 0xFF};
  });
  add("row counts past the end", [](Psd& p) {
    p.compression = 1;
    p.image = PackRows({{1, 2}, {3, 4}, {5, 6}, {7, 8}, {9, 10}, {11, 12}});
    // Byte 11 is the low byte of the last count, which now claims 200 bytes where 3 remain.
    p.image[11] = 200;
  });
  add("huge picture from a tiny file", [](Psd& p) {
    p.width = 16384;
    p.height = 16384;
    p.compression = 1;
    // A table of 3 × 16384 counts, all zero, and no row data: 98,304 bytes describing about 268
    // million pixels per plane.
    p.image.assign(std::size_t(3) * 16384 * 2, 0);
  });

  for (const Case& c : cases) {
    // The target holds a picture before each read and must still equal PatternImage after the
    // refusal.
    QImage img = PatternImage();
    EXPECT_EQ(Read(c.file, img), 0) << c.what;
    EXPECT_TRUE(SameImage(img, PatternImage())) << c.what;
  }
  QImage img;
  EXPECT_EQ(Read(good.Build(), img), 1);
  // A file of three bytes, shorter than the signature.
  EXPECT_EQ(Read(Bytes{'8', 'B', 'P'}, img), 0);
}

// Every prefix of the fixtures and a spread of single-byte changes: 0 or 1, never a
// read outside the data (the sanitizers watch).
TEST(PsdReader, SurvivesTruncationAndCorruption) {
  int ok = 0, rejected = 0;
  for (const char* name : {"im_rgba_rle.psd", "im_graya_raw.psd", "im_bitmap_rle.psd"}) {
    const Bytes good = test::ReadBytes(DataPath(name));
    ASSERT_FALSE(good.empty()) << name;
    // n runs up to the full size, so the whole file is read once as well.
    for (std::size_t n = 0; n <= good.size(); ++n) {
      Bytes cut(good.begin(), good.begin() + std::ptrdiff_t(n));
      QImage img;
      (Read(cut, img) ? ok : rejected)++;
    }
    std::uint32_t s = 99;
    for (int k = 0; k < 500; ++k) {
      Bytes bad = good;
      // The byte index comes from bits 8 and up and the new value from the top 8 bits. The fixed
      // seed makes the same 500 changes on every run.
      s = s * 1103515245u + 12345u;
      bad[(s >> 8) % bad.size()] = std::uint8_t(s >> 24);
      QImage img;
      (Read(bad, img) ? ok : rejected)++;
    }
  }
  // Over all files each result must occur at least once, so a reader that refused everything, or
  // accepted everything, fails.
  EXPECT_GT(ok, 0);
  EXPECT_GT(rejected, 0);
}

TEST(PsdReader, MissingFileFails) {
  QImage img;
  const FileResult r = PSDRead(DataPath("no_such_file.psd"), img);
  // The reason must carry the system's message for a missing file.
  EXPECT_TRUE(r.reason().contains("No such file or directory")) << r.reason().toStdString();
}

}  // namespace
}  // namespace turnel
