/*
 * Tests for the TGA writer and reader: the writer's exact bytes and packet layout, round trips
 * through files, and the reader's handling of files from other writers, row order, colour maps,
 * unsupported kinds, damaged data and large files. MakeTga builds files byte by byte, while
 * Encoded and Decode call EncodeTGA and DecodeTGA on byte vectors; WriteTGAFile and ReadTGAFile
 * are exercised through temporary directories. Each failure is expected to carry a non-empty
 * reason and to leave the target image, output buffer or existing file as it was. Unsupported but
 * well-formed kinds instead succeed with the decoded flag false.
 */
#include "image/tga.h"

#include "image_test_util.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstring>

namespace turnel {
namespace {

using test::DataPath;
using test::Le16;
using test::Le32;
using test::PatternImage;
using test::PixelAt;
using test::SameImage;
using Bytes = std::vector<std::uint8_t>;

// A TGA file assembled by hand: header, ID, pixel bytes as given, optional footer.
Bytes MakeTga(int type, int depth, int w, int h, int descriptor, const Bytes& pixels,
              const Bytes& id = {}) {
  // Header fields follow the TGA layout: byte 0 ID length, 2 image type, 12 to 15 width and height
  // little-endian, 16 bits per pixel, 17 descriptor; the colour map fields stay zero.
  Bytes b(18, 0);
  // The ID length is a single byte, so IDs over 255 bytes would wrap.
  b[0] = std::uint8_t(id.size());
  b[2] = std::uint8_t(type);
  b[12] = std::uint8_t(w);
  b[13] = std::uint8_t(w >> 8);
  b[14] = std::uint8_t(h);
  b[15] = std::uint8_t(h >> 8);
  b[16] = std::uint8_t(depth);
  b[17] = std::uint8_t(descriptor);
  b.insert(b.end(), id.begin(), id.end());
  b.insert(b.end(), pixels.begin(), pixels.end());
  return b;
}

Bytes ToBytes(const QByteArray& a) { return Bytes(a.begin(), a.end()); }

// A failed encode is reported by EXPECT_TRUE, but the test goes on with whatever out holds.
Bytes Encoded(const QImage& img, const TTGAParamsVals& p) {
  QByteArray out;
  const FileResult r = EncodeTGA(img, p, out);
  EXPECT_TRUE(r) << r.reason().toStdString();
  return ToBytes(out);
}

// The parameter record is copied out only when asked for; on failure the fresh image is returned
// as DecodeTGA left it.
QImage Decode(const Bytes& b, TTGAParamsVals* out = nullptr) {
  QImage img;
  TTGAParamsVals p;
  const FileResult r = DecodeTGA(b.data(), b.size(), img, p);
  EXPECT_TRUE(r) << r.reason().toStdString();
  if (out) *out = p;
  return img;
}

// The author a file read gives, or what went wrong.
std::string AuthorOf(const QString& path, QImage& img) {
  std::string author;
  const FileResult r = ReadTGAFile(path, img, &author);
  // The "failed: " prefix keeps a failed read from comparing equal to an empty author.
  return r ? author : "failed: " + r.reason().toStdString();
}

QImage Opaque(QImage img) {
  for (int y = 0; y < img.height(); ++y) {
    // Each scan line is treated as 32-bit words, as in Format_ARGB32; setting the top byte gives
    // alpha 255 and leaves the colour alone.
    auto* row = reinterpret_cast<std::uint32_t*>(img.scanLine(y));
    for (int x = 0; x < img.width(); ++x) row[x] |= 0xFF000000u;
  }
  return img;
}

TEST(TgaWriter, TwoByTwoWithAlphaHasTheDocumentedLayout) {
  QTemporaryDir dir;
  const QString path = dir.filePath("a.tga");
  QImage img(2, 2, QImage::Format_ARGB32);
  img.setPixel(0, 0, 0x80102030);
  img.setPixel(1, 0, 0xFF405060);
  img.setPixel(0, 1, 0x00708090);
  img.setPixel(1, 1, 0x11A0B0C0);
  ASSERT_TRUE(WriteTGAFile(path, img, "ORVAE PROJECT Ver.3.0", true));
  const Bytes b = test::ReadBytes(path);

  // 556 = 18 header + 1 ID byte + 16 pixel bytes + 495 extension area + 26 footer.
  ASSERT_EQ(b.size(), 556u);
  // ID length 1, type 2 (uncompressed true colour), width and height 2, depth 32, descriptor 40 =
  // 0x20 (top row first) + 8 alpha bits.
  const Bytes header{1, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 0, 2, 0, 32, 40};
  EXPECT_TRUE(std::equal(header.begin(), header.end(), b.begin()));
  EXPECT_EQ(b[18], 0);  // the ID field: one zero byte
  // Pixels are stored B, G, R, A, top row first: 0x80102030 becomes 30 20 10 80.
  const Bytes pixels{0x30, 0x20, 0x10, 0x80, 0x60, 0x50, 0x40, 0xFF,
                     0x90, 0x80, 0x70, 0x00, 0xC0, 0xB0, 0xA0, 0x11};
  EXPECT_TRUE(std::equal(pixels.begin(), pixels.end(), b.begin() + 19));

  // The extension area follows the pixels at 18 + 1 + 16 = 35; its first field is its own size,
  // 495.
  const std::size_t e = 35;
  EXPECT_EQ(Le32(b, 556 - 26), e);
  EXPECT_EQ(Le16(b, e), 495);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&b[e + 2])), "ORVAE PROJECT Ver.3.0");
  // Offsets follow the standard extension layout: size 2, author 41, comments 324, then month,
  // day, year, hour, minute and second as 16-bit words.
  EXPECT_EQ(Le16(b, e + 367), 12);  // month
  EXPECT_EQ(Le16(b, e + 369), 30);  // day
  EXPECT_EQ(Le16(b, e + 371), 1899);
  EXPECT_EQ(Le16(b, e + 373) + Le16(b, e + 375) + Le16(b, e + 377), 0);
  EXPECT_EQ(Le32(b, e + 470), 0u);  // key colour
  EXPECT_EQ(Le16(b, e + 474), 0);   // aspect 0 / 10000
  EXPECT_EQ(Le16(b, e + 476), 10000);
  EXPECT_EQ(Le16(b, e + 478), 0);  // gamma 0 / 10000
  EXPECT_EQ(Le16(b, e + 480), 10000);
  // The developer directory offset is zero, and the 18-byte signature comparison includes its
  // terminating zero.
  EXPECT_EQ(Le32(b, 556 - 22), 0u);
  EXPECT_EQ(std::memcmp(&b[556 - 18], "TRUEVISION-XFILE.", 18), 0);
  // Everything else in the extension area is zero.
  int nonZero = 0;
  // From just past the author's 21 characters up to the date, then job name through software
  // version, then everything after gamma.
  for (std::size_t i = e + 2 + 21; i < e + 367; ++i) nonZero += b[i] != 0;
  for (std::size_t i = e + 379; i < e + 470; ++i) nonZero += b[i] != 0;
  for (std::size_t i = e + 482; i < e + 495; ++i) nonZero += b[i] != 0;
  EXPECT_EQ(nonZero, 0);
}

TEST(TgaWriter, RunLengthPacketsStayInsideTheirRow) {
  // Row 0: A A B C C C D; row 1: 130 x A is too long for the image, so use a second
  // image for long runs below.
  const std::uint32_t A = 0xFF010203, B = 0xFF040506, C = 0xFF070809, D = 0xFF0A0B0C;
  QImage img(7, 2, QImage::Format_ARGB32);
  const std::uint32_t row0[7] = {A, A, B, C, C, C, D};
  for (int x = 0; x < 7; ++x) {
    img.setPixel(x, 0, row0[x]);
    img.setPixel(x, 1, A);
  }
  TTGAParamsVals p;
  p.TGA_Compressed = true;
  const Bytes b = Encoded(img, p);
  // Type 10 is run-length true colour; without alpha the depth is 24 and the descriptor only 0x20,
  // with no alpha bits.
  EXPECT_EQ(b[2], 10);
  EXPECT_EQ(b[16], 24);
  EXPECT_EQ(b[17], 32);
  // A set high bit marks a run and the low 7 bits hold count − 1: 0x81 is A twice, 0x00 one raw B,
  // 0x82 C three times, 0x00 one raw D, and 0x86 row 1's seven A.
  const Bytes expected{0x81, 3, 2,    1,  0x00, 6,  5,    4, 0x82, 9,
                       8,    7, 0x00, 12, 11,   10, 0x86, 3, 2,    1};
  EXPECT_TRUE(std::equal(expected.begin(), expected.end(), b.begin() + 19));
  // The extension offset is 19 + 20, so the pixel data ends right after these packets.
  EXPECT_EQ(Le32(b, b.size() - 26), 19 + expected.size());

  // 129 equal pixels: one full run and a one-pixel raw packet; 130: two runs.
  for (int w : {129, 130}) {
    // 0xFF is a run of 128; the 129th pixel becomes raw packet 0x00, while 130 gives a second run
    // 0x81 of two. Both take 4 + 4 bytes, so the extension starts at 19 + 8 = 27.
    QImage wide(w, 1, QImage::Format_ARGB32);
    wide.fill(A);
    const Bytes c = Encoded(wide, p);
    EXPECT_EQ(c[19], 0xFF);
    EXPECT_EQ(c[23], w == 129 ? 0x00 : 0x81) << w;
    EXPECT_EQ(Le32(c, c.size() - 26), 27u) << w;
  }
  // 300 different pixels: raw packets of 128, 128 and 44.
  const QImage noise = test::NoiseImage(300, 1, 7);
  const Bytes n = Encoded(Opaque(noise), p);
  // Raw headers hold count − 1: 127, 127, 43. Each is followed by count × 3 bytes, placing the
  // next headers at 19 + 1 + 128·3 and 19 + 2 + 256·3.
  EXPECT_EQ(n[19], 127);
  EXPECT_EQ(n[19 + 1 + 128 * 3], 127);
  EXPECT_EQ(n[19 + 2 + 256 * 3], 43);
}

TEST(TgaWriter, RoundTripsEveryKind) {
  QTemporaryDir dir;
  const QString path = dir.filePath("r.tga");
  struct Case {
    int w, h;
  };
  // Sizes run from a single pixel to widths over 255, which need the header's high width byte; 129
  // and 300 exceed one 128-pixel packet.
  for (const Case c : {Case{1, 1}, Case{2, 2}, Case{13, 7}, Case{300, 3}, Case{129, 2}}) {
    QImage src = test::NoiseImage(c.w, c.h, std::uint32_t(c.w * 31 + c.h));
    // Give the run-length coder runs, including ones longer than a packet.
    for (int x = 0; x < c.w / 2; ++x) src.setPixel(x, c.h - 1, 0xFF336699);
    for (bool alpha : {true, false}) {
      ASSERT_TRUE(WriteTGAFile(path, src, "someone", alpha));
      QImage back;
      EXPECT_EQ(AuthorOf(path, back), "someone");
      // Written without alpha the file holds 24 bits, so the read-back is compared with the source
      // made opaque.
      EXPECT_TRUE(SameImage(back, alpha ? src : Opaque(src))) << c.w << "x" << c.h << " " << alpha;
      EXPECT_EQ(test::ReadBytes(path)[16], alpha ? 32 : 24);
    }
  }
}

TEST(TgaWriter, AuthorIsLatin1AndAtMostFortyCharacters) {
  QTemporaryDir dir;
  const QString path = dir.filePath("a.tga");
  const QImage img = PatternImage();
  ASSERT_TRUE(
      WriteTGAFile(path, img, "Ren\xC3\xA9 \xE2\x82\xAC", true));  // "René €": € is not Latin-1
  QImage back;
  // é is stored as Latin-1 and comes back as UTF-8; € has no Latin-1 code and becomes '?'.
  EXPECT_EQ(AuthorOf(path, back), "Ren\xC3\xA9 ?");
  const std::string longName(60, 'x');
  ASSERT_TRUE(WriteTGAFile(path, img, longName, true));
  // The 41-byte author field keeps 40 characters plus its terminator.
  EXPECT_EQ(AuthorOf(path, back), std::string(40, 'x'));
}

TEST(TgaWriter, RejectsImagesItCannotStore) {
  QTemporaryDir dir;
  const QString path = dir.filePath("keep.tga");
  // A valid file is written first so that each failing write can be checked to leave it byte for
  // byte unchanged.
  ASSERT_TRUE(WriteTGAFile(path, PatternImage(), "old", true));
  const Bytes before = test::ReadBytes(path);
  struct Case {
    QImage image;
    const char* reason;
  } cases[] = {
      {QImage(), "Cannot save an empty image as TGA"},
      {QImage(40000, 1, QImage::Format_ARGB32),
       "Cannot save an image of 40000 x 1 pixels as TGA: too large"},
  };
  for (const Case& c : cases) {
    // EncodeTGA must leave out untouched when it fails.
    QByteArray out("untouched");
    const FileResult encoded = EncodeTGA(c.image, TTGAParamsVals(), out);
    EXPECT_FALSE(encoded);
    EXPECT_EQ(encoded.reason().toStdString(), c.reason);
    EXPECT_EQ(out, "untouched");
    for (bool alpha : {true, false}) {
      const FileResult written = WriteTGAFile(path, c.image, "new", alpha);
      EXPECT_FALSE(written);
      EXPECT_EQ(written.reason().toStdString(), c.reason);
      EXPECT_EQ(test::ReadBytes(path), before);
    }
  }
  // A directory that does not exist makes the file open fail.
  EXPECT_FALSE(WriteTGAFile(dir.filePath("no/such/dir/x.tga"), PatternImage(), "", true));
}

TEST(TgaReader, ReadsFilesOfOtherWriters) {
  const QImage expected = PatternImage();
  // Files from other writers, named by bits per pixel, raw or run-length, and row order; none has
  // an author, so AuthorOf returns "" and not a failure message.
  const char* withAlpha[] = {"pil_32_rle_topdown.tga", "im_32_rle_topdown.tga",
                             "im_32_raw_bottomup.tga"};
  const char* without[] = {"pil_24_raw_bottomup.tga", "pil_24_rle_bottomup.tga",
                           "im_24_raw_topdown.tga", "im_24_rle_bottomup.tga"};
  for (const char* name : withAlpha) {
    QImage img;
    EXPECT_EQ(AuthorOf(DataPath(name), img), "");
    EXPECT_TRUE(SameImage(img, expected)) << name;
  }
  for (const char* name : without) {
    QImage img;
    EXPECT_EQ(AuthorOf(DataPath(name), img), "");
    // 24-bit files carry no alpha, so they match the pattern made opaque.
    EXPECT_TRUE(SameImage(img, Opaque(expected))) << name;
  }
}

TEST(TgaReader, FillsTheParameterRecord) {
  TTGAParamsVals w;
  w.AlphaUsed = true;
  w.TGA_Descriptor = "an id";
  w.TGA_Author = "me";
  w.TGA_ImageName = "job";
  w.TGA_Date = {2021, 2, 28, 23, 59, 58};
  w.TGA_Background = {1, 2, 3};
  w.TGA_AspectRatio = 2.7;  // stored as Trunc(2.7)·10000 / 10000
  w.TGA_Gamma = 1.0;
  const Bytes b = Encoded(PatternImage(), w);
  EXPECT_EQ(b[0], 6);  // "an id" and its zero byte
  TTGAParamsVals r;
  const QImage img = Decode(b, &r);
  EXPECT_TRUE(SameImage(img, PatternImage()));
  EXPECT_EQ(r.Width, 13);
  EXPECT_EQ(r.Height, 7);
  EXPECT_EQ(r.SamplesPerPixel, 4);
  EXPECT_FALSE(r.TGA_Compressed);
  EXPECT_EQ(r.TGA_Descriptor, "an id");
  EXPECT_EQ(r.TGA_Author, "me");
  EXPECT_EQ(r.TGA_ImageName, "job");
  EXPECT_EQ(r.TGA_Date, (TTGADateTime{2021, 2, 28, 23, 59, 58}));
  EXPECT_EQ(r.TGA_Background.b, 1);
  EXPECT_EQ(r.TGA_Background.g, 2);
  EXPECT_EQ(r.TGA_Background.r, 3);
  EXPECT_DOUBLE_EQ(r.TGA_AspectRatio, 2.0);
  EXPECT_DOUBLE_EQ(r.TGA_Gamma, 1.0);

  // The program's own files: zero ratios read as 1 and 2.2; the 1899 stamp is valid.
  TTGAParamsVals own;
  own.AlphaUsed = true;
  Decode(Encoded(PatternImage(), own), &r);
  EXPECT_DOUBLE_EQ(r.TGA_AspectRatio, 1.0);
  EXPECT_DOUBLE_EQ(r.TGA_Gamma, 2.2);
  EXPECT_EQ(r.TGA_Date, TTGADateTime{});

  // An impossible date (29 February 2021) is ignored: the date stays "now".
  w.TGA_Date = {2021, 2, 29, 1, 2, 3};
  Decode(Encoded(PatternImage(), w), &r);
  EXPECT_NE(r.TGA_Date, w.TGA_Date);
  // The year check shows that the date came from the clock and not from the file.
  EXPECT_GE(r.TGA_Date.Year, 2024);
}

TEST(TgaReader, FooterProblemsLeaveTheAuthorEmpty) {
  TTGAParamsVals w;
  w.AlphaUsed = true;
  w.TGA_Author = "author";
  const Bytes good = Encoded(PatternImage(), w);
  // The extension offset is the footer's first four bytes, 26 from the end.
  const std::size_t extOff = Le32(good, good.size() - 26);

  auto readAuthor = [](const Bytes& b) {
    TTGAParamsVals r;
    QImage img;
    bool decoded = false;
    // Each variant must still decode the pixels: footer problems only drop the extension data.
    EXPECT_TRUE(DecodeTGA(b.data(), b.size(), img, r, &decoded));
    EXPECT_TRUE(decoded);
    EXPECT_TRUE(SameImage(img, PatternImage()));
    return r.TGA_Author;
  };
  EXPECT_EQ(readAuthor(good), "author");

  // Removing the 26-byte footer also removes the extension offset.
  Bytes noFooter(good.begin(), good.end() - 26);
  EXPECT_EQ(readAuthor(noFooter), "");
  Bytes badSig = good;
  // Changes one byte of the signature.
  badSig[badSig.size() - 3] = 'X';
  EXPECT_EQ(readAuthor(badSig), "");
  // Offsets that must be rejected: 0, one inside the header, one whose 495-byte area would run one
  // byte into the footer, and one far past the end.
  for (std::uint32_t off : {0u, 5u, std::uint32_t(good.size() - 26 - 494), 0xFFFFFFF0u}) {
    Bytes b = good;
    // memcpy writes the host's byte order, which matches the file's little-endian field on
    // little-endian hosts.
    std::memcpy(&b[b.size() - 26], &off, 4);
    EXPECT_EQ(readAuthor(b), "") << off;
  }
  // An author field that fills all 41 bytes with no terminator.
  Bytes full = good;
  // Reading must stop after the field's 41 bytes instead of running on into the comments that
  // follow.
  std::memset(&full[extOff + 2], 'a', 41);
  EXPECT_EQ(readAuthor(full), std::string(41, 'a'));
}

TEST(TgaReader, RowOrderAndDirection) {
  // 3 x 2, 24-bit raw, pixels numbered in storage order.
  const Bytes px{1, 0, 0, 2, 0, 0, 3, 0, 0, 4, 0, 0, 5, 0, 0, 6, 0, 0};
  auto blues = [](const QImage& img) {
    std::vector<int> v;
    for (int y = 0; y < img.height(); ++y)
      for (int x = 0; x < img.width(); ++x) v.push_back(int(PixelAt(img, x, y) & 0xFF));
    return v;
  };
  // Each pixel's first stored byte is its blue value, numbering the pixels 1 to 6 in storage
  // order. Bit 0x20 puts the first stored row at the top and bit 0x10 stores rows right to left:
  // 0x00 swaps the rows, 0x30 reverses each row, 0x10 does both.
  EXPECT_EQ(blues(Decode(MakeTga(2, 24, 3, 2, 0x20, px))), (std::vector<int>{1, 2, 3, 4, 5, 6}));
  EXPECT_EQ(blues(Decode(MakeTga(2, 24, 3, 2, 0x00, px))), (std::vector<int>{4, 5, 6, 1, 2, 3}));
  EXPECT_EQ(blues(Decode(MakeTga(2, 24, 3, 2, 0x30, px))), (std::vector<int>{3, 2, 1, 6, 5, 4}));
  EXPECT_EQ(blues(Decode(MakeTga(2, 24, 3, 2, 0x10, px))), (std::vector<int>{6, 5, 4, 3, 2, 1}));
  // The same through run-length packets that cross rows: one raw packet of 4, a run of 2.
  const Bytes rle{0x03, 1, 0, 0, 2, 0, 0, 3, 0, 0, 4, 0, 0, 0x81, 9, 0, 0};
  // 0x03 is a raw packet of four pixels that ends one pixel into the second row; 0x81 then repeats
  // blue 9 twice.
  EXPECT_EQ(blues(Decode(MakeTga(10, 24, 3, 2, 0x20, rle))), (std::vector<int>{1, 2, 3, 4, 9, 9}));
  // Bottom-up and right to left: stored rows 1 2 3 and 4 9 9 become the bottom and top rows, each
  // reversed.
  EXPECT_EQ(blues(Decode(MakeTga(10, 24, 3, 2, 0x10, rle))), (std::vector<int>{9, 9, 4, 3, 2, 1}));
  // Alpha is mirrored with the colour; 24-bit pixels are opaque.
  const QImage img = Decode(MakeTga(2, 32, 2, 1, 0x38, {1, 2, 3, 4, 5, 6, 7, 8}));
  EXPECT_EQ(PixelAt(img, 0, 0), 0x08070605u);
  EXPECT_EQ(PixelAt(img, 1, 0), 0x04030201u);
  // 24-bit pixels get alpha 255.
  EXPECT_EQ(PixelAt(Decode(MakeTga(2, 24, 1, 1, 0, {1, 2, 3})), 0, 0), 0xFF030201u);
}

TEST(TgaReader, UniformRunRowsAndRowCrossingRuns) {
  // Each row one run packet of the whole width (128 + width - 1).
  const int w = 100, h = 3;
  Bytes rle;
  for (int y = 0; y < h; ++y) {
    // 128 + 99 = 227: one run of 100 pixels.
    rle.push_back(std::uint8_t(128 + w - 1));
    // B = y, G = 10·y, R = 7, A = 200 (0xC8), giving the ARGB value checked below.
    rle.insert(rle.end(), {std::uint8_t(y), std::uint8_t(10 * y), 7, 200});
  }
  const QImage img = Decode(MakeTga(10, 32, w, h, 0x28, rle));
  ASSERT_EQ(img.size(), QSize(w, h));
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      ASSERT_EQ(PixelAt(img, x, y), 0xC8070000u | std::uint32_t(10 * y) << 8 | std::uint32_t(y));
  // One run of 128 over rows of 50: rows 0 and 1 and 28 pixels of row 2.
  Bytes cross{0xFF, 1, 1, 1, 0xFF, 2, 2, 2, 0x80 + 43, 3, 3, 3};
  // Rows are 50 wide and 0x80 + 43 is a run of 44. The first run fills rows 0 and 1 and pixels 0
  // to 27 of row 2; the second the rest of row 2, rows 3 and 4 and pixels 0 to 5 of row 5 (22 +
  // 100 + 6 = 128); the third pixels 6 to 49 of row 5.
  const QImage c = Decode(MakeTga(10, 24, 50, 6, 0x20, cross));
  EXPECT_EQ(PixelAt(c, 49, 1), 0xFF010101u);
  EXPECT_EQ(PixelAt(c, 27, 2), 0xFF010101u);
  EXPECT_EQ(PixelAt(c, 28, 2), 0xFF020202u);
  EXPECT_EQ(PixelAt(c, 5, 5), 0xFF020202u);
  EXPECT_EQ(PixelAt(c, 6, 5), 0xFF030303u);
  EXPECT_EQ(PixelAt(c, 49, 5), 0xFF030303u);
}

TEST(TgaReader, SkipsAColourMapInATrueColourFile) {
  Bytes b = MakeTga(2, 24, 1, 1, 0x20, {0xAA, 0xBB, 0xCC, 1, 2, 3});
  // Bytes 5 and 6 hold the entry count and byte 7 the entry size; the bytes 0xAA 0xBB 0xCC are
  // that entry and must be skipped.
  b[1] = 1;  // colour map present: 1 entry of 24 bits, stored before the pixels
  b[5] = 1;
  b[7] = 24;
  EXPECT_EQ(PixelAt(Decode(b), 0, 0), 0xFF030201u);
}

TEST(TgaReader, UnsupportedKindsLeaveTheImageAlone) {
  struct Case {
    int type, depth;
  } cases[] = {{3, 8}, {1, 8}, {2, 16}, {10, 16}, {2, 8}, {11, 8}, {0, 24}, {9, 8}};
  // Type 3 greyscale, 1 and 9 colour-mapped, 11 run-length greyscale, 0 no image, and true colour
  // at 8 or 16 bits.
  for (const Case c : cases) {
    QImage img = PatternImage();
    TTGAParamsVals p;
    const Bytes b = MakeTga(c.type, c.depth, 4, 4, 0, Bytes(64, 0));
    bool decoded = true;
    // An unsupported kind is not an error: DecodeTGA succeeds, reports decoded as false and leaves
    // img untouched.
    EXPECT_TRUE(DecodeTGA(b.data(), b.size(), img, p, &decoded)) << c.type << "/" << c.depth;
    EXPECT_FALSE(decoded) << c.type << "/" << c.depth;
    EXPECT_TRUE(SameImage(img, PatternImage()));
  }
  QTemporaryDir dir;
  const QString path = dir.filePath("grey.tga");
  test::WriteBytes(path, MakeTga(3, 8, 2, 2, 0, {1, 2, 3, 4}));
  QImage empty;
  // Through the file path the read succeeds, giving an empty author instead of a failure message,
  // and the null image stays null.
  EXPECT_EQ(AuthorOf(path, empty), "");
  EXPECT_TRUE(empty.isNull());
}

TEST(TgaReader, DamagedFilesFailAndLeaveTheImageAlone) {
  const Bytes rawPixels(2 * 2 * 3, 9);
  struct Case {
    const char* what;
    Bytes file;
  };
  // Each case breaks one rule: a header under 18 bytes, an ID longer than the data, a zero side, a
  // side over 16384, raw data short by a byte, or run-length packets that are cut off, end before
  // the image is full or would write past its last pixel.
  const Case cases[] = {
      {"short header", Bytes{0, 0, 2, 0, 0, 0, 0, 0, 0, 0}},
      {"ID past the end",
       [] {
         Bytes b = MakeTga(2, 24, 1, 1, 0, {1, 2, 3});
         b[0] = 200;
         return b;
       }()},
      {"zero width", MakeTga(2, 24, 0, 5, 0, rawPixels)},
      {"zero height", MakeTga(10, 32, 5, 0, 0, rawPixels)},
      {"side too long", MakeTga(2, 24, 40000, 1, 0, rawPixels)},
      {"too many pixels", MakeTga(10, 24, 32768, 8193, 0, {0xFF, 1, 2, 3})},
      {"raw one byte short", MakeTga(2, 24, 2, 2, 0, Bytes(11, 9))},
      {"raw 32-bit short", MakeTga(2, 32, 2, 2, 0, Bytes(12, 9))},
      {"no run-length data", MakeTga(10, 24, 2, 2, 0, {})},
      {"run pixel cut off", MakeTga(10, 24, 2, 2, 0, {0x83, 1, 2})},
      {"raw packet cut off", MakeTga(10, 24, 2, 2, 0, {0x03, 1, 2, 3, 4, 5, 6})},
      {"data ends early", MakeTga(10, 24, 2, 2, 0, {0x81, 1, 2, 3})},
      {"run past the image", MakeTga(10, 24, 2, 2, 0, {0x84, 1, 2, 3})},
      {"raw past the image", MakeTga(10, 24, 2, 1, 0, {0x02, 1, 1, 1, 2, 2, 2, 3, 3, 3})},
      {"huge image, tiny data", MakeTga(10, 32, 16384, 16384, 0, Bytes(100, 0xFF))},
  };
  for (const Case& c : cases) {
    QImage img = PatternImage();
    TTGAParamsVals p;
    bool decoded = true;
    const FileResult r = DecodeTGA(c.file.data(), c.file.size(), img, p, &decoded);
    EXPECT_FALSE(r) << c.what;
    // A failure must carry a reason and must not report the image as decoded.
    EXPECT_FALSE(r.reason().isEmpty() || decoded) << c.what;
    EXPECT_TRUE(SameImage(img, PatternImage())) << c.what;
  }
  const Bytes b = MakeTga(2, 24, 40000, 1, 0, {});
  QImage img;
  TTGAParamsVals p;
  // Given a name and no decoded flag, the reason starts with the name and states both size limits.
  const FileResult r = DecodeTGA(b.data(), b.size(), img, p, nullptr, "x.tga");
  EXPECT_EQ(r.reason().toStdString(),
            "x.tga: the picture is too large (40000 x 1 pixels, at most 16384 on a side and "
            "33554432 in all)");
}

// Every prefix of good files and a spread of single-byte changes must either decode or
// fail with a reason; the sanitizers catch any read outside the data.
TEST(TgaReader, SurvivesTruncationAndCorruption) {
  // Three files from other writers plus a run-length file of our own.
  std::vector<Bytes> files;
  for (const char* name :
       {"pil_32_rle_topdown.tga", "im_24_rle_bottomup.tga", "pil_24_raw_bottomup.tga"})
    files.push_back(test::ReadBytes(DataPath(name)));
  TTGAParamsVals w;
  w.TGA_Compressed = true;
  files.push_back(Encoded(PatternImage(), w));
  int decoded = 0, failed = 0;
  auto decode = [&](const std::vector<std::uint8_t>& bytes) {
    QImage img;
    TTGAParamsVals p;
    bool ok = false;
    const FileResult r = DecodeTGA(bytes.data(), bytes.size(), img, p, &ok);
    decoded += ok;
    if (!r) {
      EXPECT_FALSE(r.reason().isEmpty());
      ++failed;
    }
  };
  for (const Bytes& good : files) {
    ASSERT_FALSE(good.empty());
    // n runs from 0 to the full size, so both the empty input and the whole file are decoded.
    for (std::size_t n = 0; n <= good.size(); ++n) {
      // Exact-size copies so that the sanitizer sees any read past the end.
      decode(std::vector<std::uint8_t>(good.begin(), good.begin() + std::ptrdiff_t(n)));
    }
    // A fixed seed gives the same corruptions on every run.
    std::uint32_t s = 12345;
    for (int k = 0; k < 400; ++k) {
      Bytes bad = good;
      s = s * 1103515245u + 12345u;
      // Flips one bit at a pseudo-random offset anywhere in the file.
      bad[(s >> 8) % bad.size()] ^= std::uint8_t(1u << ((s >> 4) % 8));
      s = s * 1103515245u + 12345u;
      bad[(s >> 8) % 18] = std::uint8_t(s >> 24);  // and one header byte
      decode(bad);
    }
  }
  // Both outcomes must occur, so the inputs reach the decoder's success and failure paths.
  EXPECT_GT(decoded, 0);
  EXPECT_GT(failed, 0);
}

// Files larger than the read and write buffers, with packets across buffer boundaries;
// cut short at several points they must fail cleanly through the file path too.
TEST(TgaReader, LargeFilesThroughTheBuffers) {
  QTemporaryDir dir;
  // Every third row gets same-colour runs of 1 to 200 pixels, starting every 11 to 15 pixels.
  QImage src = test::NoiseImage(1000, 400, 99);
  for (int y = 0; y < 400; y += 3)
    for (int x = y % 7; x < 1000; x += 11 + y % 5)
      for (int k = 0; k < 1 + (x + y) % 200 && x + k < 1000; ++k)
        src.setPixel(x + k, y, 0xFF445566);
  for (bool alpha : {true, false}) {
    const QString path = dir.filePath(alpha ? "big32.tga" : "big24.tga");
    ASSERT_TRUE(WriteTGAFile(path, src, "big", alpha));
    QImage back;
    EXPECT_EQ(AuthorOf(path, back), "big");
    EXPECT_TRUE(SameImage(back, alpha ? src : Opaque(src)));

    const Bytes whole = test::ReadBytes(path);
    // The extension offset marks where the pixel data ends.
    const std::size_t pixelsEnd = Le32(whole, whole.size() - 26);
    // Cuts fall among the first pixels (19 bytes precede them), just past 262144 bytes, halfway,
    // and one byte before the pixel data ends.
    for (std::size_t cut :
         {std::size_t(30), std::size_t(262144 + 5), pixelsEnd / 2, pixelsEnd - 1}) {
      const QString cutPath = dir.filePath("cut.tga");
      test::WriteBytes(cutPath, Bytes(whole.begin(), whole.begin() + std::ptrdiff_t(cut)));
      QImage img = PatternImage();
      EXPECT_FALSE(ReadTGAFile(cutPath, img)) << alpha << " cut at " << cut;
      // A failed read leaves img as it was.
      EXPECT_TRUE(SameImage(img, PatternImage()));
    }
  }
}

TEST(TgaReader, MissingFileFails) {
  QImage img;
  const FileResult r = ReadTGAFile(DataPath("no_such_file.tga"), img);
  // The reason passes on the system's error text for the missing file.
  EXPECT_TRUE(r.reason().contains("No such file or directory")) << r.reason().toStdString();
}

}  // namespace
}  // namespace turnel
