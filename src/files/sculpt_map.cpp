/*
 * Writes the grid as sculpt map pictures and reads such pictures back into it. Saving paints each
 * block of at most 1024 faces with SculptMapPaintBlock and stores it through SaveImageFile. A grid
 * cut into several prims also gets one placement line per picture, built from that block's box and
 * written as a list after every picture. SculptMapFileNames repeats the cut that SaveSculptMap
 * makes, so the names can be listed before anything is written. Reading checks the picture's size
 * with SculptMapGridSize, which fixes the grid size and pixel step, samples one pixel per point,
 * detects the type and stitches the seams.
 */
#include "files/sculpt_map.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "files/file_format.h"
#include "files/file_naming.h"
#include "image/bitmap_ex.h"
#include "image/input_file.h"
#include "image/save_file.h"
#include "model/object_size.h"

namespace turnel {

namespace {

constexpr int kPrimFaces = 1024;
// Ties the header's pixel limit to 1024 faces at the largest step of 16 x 16 pixels a face.
static_assert(kMaxSculptMapPixels == kPrimFaces * 16 * 16);

std::uint8_t clampByte(double b) {
  // NaN ends at 0 as well: nothing outside 0..255 reaches a channel.
  if (!(b >= 0)) return 0;
  if (b > 255) return 255;
  // Truncates toward zero, so callers round with nearbyint first.
  return static_cast<std::uint8_t>(b);
}

// Channel byte of v scaled to [mn, mx]: 0..254 around 127 with symmetry, else 0..255.
std::uint8_t scaledByte(double v, double mn, double mx, bool symmetric) {
  // A flat axis would divide by zero below; it gets the middle byte instead.
  if (mn == mx) return 127;
  // v = mn gives 0, and v = mx gives 254 with symmetric or 255 without.
  return clampByte(std::nearbyint((v - mn) / (mx - mn) * (symmetric ? 254 : 255)));
}

// Position and size of one prim on one axis, from its bounding box and the object size.
void placement(double mn, double mx, double objectSize, bool symmetric, double* position,
               double* size) {
  // u maps -0.9921875 to -0.5 and 1 to 0.5. With mn = -0.9921875, mx = 1 and objectSize 1,
  // unsymmetric: e ≈ 0.50196, f ≈ -0.49804, so position ≈ 0.00196 and size 1.
  auto u = [](double v) { return (v + 0.9921875) / 1.9921875 - 0.5; };
  const double e = (u(mx) - u(0)) * objectSize;
  const double f = (u(mn) - u(0)) * objectSize;
  // The symmetric size is (e - f) times 1.9921875/1.984375, a little more than e - f, and position
  // weights e by 0.9921875.
  if (symmetric) {
    *position = (e * 0.9921875 + f) / 1.9921875;
    *size = ((e - f) / 1.984375) * 1.9921875;
  } else {
    *position = (e + f) / 2;
    *size = e - f;
  }
}

// Builds "name:<position>:<size>:<0.0,0.0,0.0>:type".
std::string placementLine(const QString& imageName, const std::string& type, const TDbl3D& mn,
                          const TDbl3D& mx, bool autoMaximize, bool symmetric,
                          const TDbl3D& objectSize) {
  std::string line = imageName.toStdString();
  // Without autoMaximize the bytes use the fixed encoding, so the prim keeps a zero position and a
  // unit size.
  if (!autoMaximize) {
    line += ":<0.0,0.0,0.0>:<1.0,1.0,1.0>";
  } else {
    TDbl3D pos{}, size{};
    for (int a = 0; a < 3; ++a)
      placement(mn[a], mx[a], objectSize[a], symmetric, &pos[a], &size[a]);
    line += ":<";
    for (int a = 0; a < 3; ++a) {
      if (a) line += ',';
      FileFormat::appendF8(line, pos[a]);
    }
    line += ">:<";
    for (int a = 0; a < 3; ++a) {
      if (a) line += ',';
      FileFormat::appendF8(line, size[a]);
    }
    line += '>';
  }
  line += ":<0.0,0.0,0.0>:";
  line += type;
  return line;
}

FileResult writeTextLines(const QString& path, const std::vector<std::string>& lines) {
  std::string text;
  // Every line, the last included, ends with CR LF, and the whole list goes to the file in one
  // save.
  for (const std::string& l : lines) {
    text += l;
    text += "\r\n";
  }
  return SaveFileBytes(path, QByteArrayView(text.data(), qsizetype(text.size())));
}

QString withoutFolderAndExtension(const QString& path) {
  // The placement list names each picture without folder or extension.
  return ExtractFileName(ChangeFileExt(path, QString()));
}

// The name SaveImageFile gives a picture before numbering: ".png" stays (any case
// becomes lower), anything else becomes ".tga".
QString imageFileName(const QString& fileName) {
  const bool png = ExtractFileExt(fileName).toUpper() == QStringLiteral(".PNG");
  return ChangeFileExt(fileName, png ? QStringLiteral(".png") : QStringLiteral(".tga"));
}

// How a grid of more than 1024 faces is cut: blocks of `e` faces along an axis of
// `extent` faces (j with "Divided Horizontal" on, else i).
struct PrimCut {
  bool divided;
  // Faces per block along the cut axis.
  int e;
  int extent;
  // Rounds up. With I = 100 divided, e = 1024/99 = 10 and J = 50 gives extent 49, so 5 blocks, the
  // last one of 9 faces.
  int count() const { return (extent + e - 1) / e; }
};

// Counts faces, not points: a 33 x 33 grid has 1024 faces and stays one picture.
bool onePicture(const TCS& cs) { return (cs.CPMaxI - 1) * (cs.CPMaxJ - 1) <= kPrimFaces; }

PrimCut primCut(const TCS& cs, bool divided) {
  const int I = cs.CPMaxI, J = cs.CPMaxJ;
  // The width across the cut stays whole, so e blocks of that width hold at most 1024 faces.
  return {divided, kPrimFaces / (divided ? I - 1 : J - 1), divided ? J - 1 : I - 1};
}

QString placementListName(const QString& fileName) {
  return ChangeFileExt(fileName, QStringLiteral(".txt"));
}

}  // namespace

// Out-of-range values clamp: v = 2 gives 255 - (-128) = 383, stored as 255.
std::uint8_t SculptMapByte(double v) { return clampByte(255 - std::nearbyint(128 - 128 * v)); }

int SculptMapStep(int tgaSize) {
  // TgaSize 64 gives 2, 128 gives 4, and 100 gives 3, which falls back to 2.
  const int c = tgaSize / 32;
  // Only steps that the reader accepts; the settings store allows just 64 and 128.
  return (c == 2 || c == 4 || c == 8 || c == 16) ? c : 2;
}

QImage SculptMapPaintBlock(const TCS& cs, int i0, int j0, int ni, int nj, int c, bool autoMaximize,
                           bool symmetric, TDbl3D* boxMin, TDbl3D* boxMax) {
  const int I = cs.CPMaxI, J = cs.CPMaxJ;
  const int w = (ni - 1) * c, h = (nj - 1) * c;
  QImage image(w, h, QImage::Format_ARGB32);
  // A null image comes back before any pixel is written.
  if (image.isNull()) return image;
  // Point of block column k / block row t (t = 0 at the bottom), kept inside the grid.
  auto gi = [&](int k) { return std::min(i0 + k, I - 1); };
  auto gj = [&](int t) { return std::min(j0 + t, J - 1); };

  // The start box lies outside the coordinate range, so the first point replaces it. Without
  // autoMaximize it stays inverted, and placementLine ignores it then.
  TDbl3D mn{2, 2, 2}, mx{-2, -2, -2};
  if (autoMaximize) {
    for (int k = 0; k < ni; ++k)
      for (int t = 0; t < nj; ++t) {
        const TDbl3D& p = cs.CP[gi(k)][gj(t)];
        for (int a = 0; a < 3; ++a) {
          mn[a] = std::min(mn[a], p[a]);
          mx[a] = std::max(mx[a], p[a]);
        }
      }
  }
  if (boxMin) *boxMin = mn;
  if (boxMax) *boxMax = mx;

  // One colour per point of the block, then spread over the pixels.
  std::vector<QRgb> colour(static_cast<size_t>(ni) * static_cast<size_t>(nj));
  for (int k = 0; k < ni; ++k)
    for (int t = 0; t < nj; ++t) {
      const TDbl3D& p = cs.CP[gi(k)][gj(t)];
      std::uint8_t b[3];
      for (int a = 0; a < 3; ++a)
        b[a] = autoMaximize ? scaledByte(p[a], mn[a], mx[a], symmetric) : SculptMapByte(p[a]);
      // Stored by block row t, with t = 0 at the bottom.
      colour[static_cast<size_t>(t) * ni + k] = MakeColor(b[0], b[1], b[2]);
    }

  const int half = c / 2;
  std::vector<int> column(static_cast<size_t>(w));
  // Nearest-point sampling: with c = 4, pixels 0 and 1 take point 0 and pixels 2 to 5 take point
  // 1. The min only guards the last column.
  for (int x = 0; x < w; ++x) column[x] = std::min(ni - 1, (x + half) / c);
  for (int y = 0; y < h; ++y) {
    const int r = std::min(nj - 1, (y + half) / c);  // image row, 0 at the top
    // Image row r counts from the top, so it reads block row nj - 1 - r.
    const QRgb* src = &colour[static_cast<size_t>(nj - 1 - r) * ni];
    QRgb* dst = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < w; ++x) dst[x] = src[column[x]];
  }
  return image;
}

FileResult SaveImageFile(QString& fileName, const QImage& image, const FileNaming& naming) {
  const QString named = imageFileName(fileName);
  TFMXBitmapEx bitmap;
  bitmap.Image = image.convertToFormat(QImage::Format_ARGB32);
  bitmap.hasAlpha = true;
  // Only TGA output carries the author text.
  if (ImageKindOf(named) == ImageKind::Tga) bitmap.Author = kSculptMapAuthor;
  // fileName takes the numbered name before saving, so the caller sees it even when the save
  // fails.
  fileName = UniqueFileName(ChangeFileExt(named, QString()), ExtractFileExt(named), naming);
  return bitmap.SaveToFileEx(fileName);
}

FileResult SaveSculptMap(const TCS& cs, const TDbl3D& objectSize, QString& fileName,
                         const SculptMapSaveOptions& options, const FileNaming& naming,
                         QStringList* written) {
  const int c = SculptMapStep(options.tgaSize);
  const int I = cs.CPMaxI, J = cs.CPMaxJ;
  const bool autoMaximize = options.autoMaximize;
  const bool symmetric = options.maximizeWithSymmetry;
  if (onePicture(cs)) {
    const QImage image = SculptMapPaintBlock(cs, 0, 0, I, J, c, autoMaximize, symmetric);
    if (FileResult r = SaveImageFile(fileName, image, naming); !r) return r;
    // A name is listed only after its file was saved.
    if (written) written->append(fileName);
    return FileResult::Ok();
  }

  // Several prims of 1024 faces each, neighbours sharing their boundary row or column.
  const auto [divided, e, extent] = primCut(cs, options.dividedHorizontal);
  std::vector<std::string> lines;
  int number = 0;
  // Each block spans e + 1 points, so neighbours share their boundary. With extent 49 and e 10, s
  // runs 0, 10, 20, 30 and 40.
  for (int s = 0; s < extent; s += e) {
    TDbl3D mn, mx;
    const QImage image =
        divided ? SculptMapPaintBlock(cs, 0, s, I, e + 1, c, autoMaximize, symmetric, &mn, &mx)
                : SculptMapPaintBlock(cs, s, 0, e + 1, J, c, autoMaximize, symmetric, &mn, &mx);
    // Prims are numbered from 1 in cut order.
    QString name = PrimFileName(fileName, ++number);
    if (FileResult r = SaveImageFile(name, image, naming); !r) return r;
    if (written) written->append(name);
    // The type is read on the points that exist, a partial last block included.
    const int span = std::min(e, extent - s) + 1;
    const std::string type =
        divided ? CSBlockTypeName(cs, 0, s, I, span) : CSBlockTypeName(cs, s, 0, span, J);
    lines.push_back(placementLine(withoutFolderAndExtension(name), type, mn, mx, autoMaximize,
                                  symmetric, objectSize));
  }
  // The list is written only for a cut grid, after every picture, and is numbered on its own.
  if (options.outputTextForVASKO) {
    const QString list = UniqueFileName(ChangeFileExt(placementListName(fileName), QString()),
                                        QStringLiteral(".txt"), naming);
    if (FileResult r = writeTextLines(list, lines); !r) return r;
    if (written) written->append(list);
  }
  return FileResult::Ok();
}

QStringList SculptMapFileNames(const TCS& cs, const QString& fileName,
                               const SculptMapSaveOptions& options) {
  if (onePicture(cs)) return {imageFileName(fileName)};
  QStringList names;
  const int n = primCut(cs, options.dividedHorizontal).count();
  // Each prim name gets the ".png" or ".tga" rule that SaveImageFile applies.
  for (int k = 1; k <= n; ++k) names.append(imageFileName(PrimFileName(fileName, k)));
  if (options.outputTextForVASKO) names.append(placementListName(fileName));
  return names;
}

bool SculptMapGridSize(int width, int height, int* pointsI, int* pointsJ, int* step,
                       QString* reason) {
  auto fail = [&](const QString& why) {
    if (reason) *reason = why;
    return false;
  };
  if (width <= 0 || height <= 0) return fail(QStringLiteral("the picture is empty"));
  // 64-bit values keep 64·width from overflowing an int.
  const std::int64_t w = width, h = height;
  int I = 0;
  if (w == h)
    I = 33;
  else if (w == 4 * h)
    I = 65;
  else if (w == 16 * h)
    I = 129;
  else if (w == 64 * h)
    I = 257;
  else if (4 * w == h)
    I = 17;
  else if (16 * w == h)
    I = 9;
  else if (64 * w == h)
    I = 5;
  else
    return fail(QStringLiteral("a %1 x %2 picture has no sculpt map shape (width/height must be "
                               "1, 4, 16, 64, 1/4, 1/16 or 1/64)")
                    .arg(width)
                    .arg(height));
  // J makes (I - 1)(J - 1) = 1024; for example I = 65 gives J = 17.
  const int J = kPrimFaces / (I - 1) + 1;
  int c = 0;
  // The height needs no own check: 256 x 64 has ratio 4, so I = 65, c = 256/64 = 4 and the height
  // 64 = 4·16.
  for (int k : {2, 4, 8, 16})
    if (w == static_cast<std::int64_t>(k) * (I - 1)) {
      c = k;
      break;
    }
  if (c == 0)
    return fail(QStringLiteral("a width of %1 pixels fits no pixel step of 2, 4, 8 or 16 pixels "
                               "per face")
                    .arg(width));
  if (pointsI) *pointsI = I;
  if (pointsJ) *pointsJ = J;
  if (step) *step = c;
  return true;
}

FileResult SculptMapFromImage(TCS& cs, const QImage& image, const std::string& author,
                              int requestedType, const ShapeReadOptions& options) {
  int I = 0, J = 0, c = 0;
  // This reason covers a null image, which never reaches the size check.
  QString reason = QStringLiteral("the picture is empty");
  if (image.isNull() || !SculptMapGridSize(image.width(), image.height(), &I, &J, &c, &reason)) {
    CSDefault(cs, {options.dividedHorizontal, options.maximizeWithSymmetry});
    return FileResult::Fail(reason);
  }
  const QImage src = image.convertToFormat(QImage::Format_ARGB32);
  const int W = src.width();
  cs.CPMaxI = I;
  cs.CPMaxJ = J;
  CSSizeSet(cs, options.dividedHorizontal);
  // Pictures of other formats come with their own channel order and sign.
  const bool otherDecoder = author == kDefaultImageAuthor;
  for (int t = 0; t < J; ++t) {
    // Row 0 for the top point and row t·c - 1 otherwise: with c = 2 and I = 33, t = 1 reads row 1
    // and t = 32 reads row 63, the image's last. Image rows run downward, so t maps to j = J - 1 -
    // t.
    const QRgb* row = reinterpret_cast<const QRgb*>(src.constScanLine(t == 0 ? 0 : t * c - 1));
    const int j = J - 1 - t;
    for (int i = 0; i < I; ++i) {
      // The last point reads the last pixel column: with I = 33 and c = 2, i = 31 reads column 62
      // and i = 32 reads column 63.
      const QRgb p = row[i <= I - 2 ? i * c : W - 1];
      const int R = qRed(p), G = qGreen(p), B = qBlue(p);
      TDbl3D& v = cs.CP[i][j];
      if (otherDecoder) {
        // Red and green trade axes and the sign flips: G = 0 gives x = 1.
        v = {(128 - G) / 128.0, (128 - R) / 128.0, (128 - B) / 128.0};
      } else {
        // 127 gives 0, 255 gives 1 and 0 gives -127/128.
        v = {(R - 127) / 128.0, (G - 127) / 128.0, (B - 127) / 128.0};
      }
    }
  }
  // The type is detected on the sampled points as read, and the seams are stitched at cs.CenterI
  // afterwards.
  cs.ScType = CSTypeDetect(cs, requestedType);
  CSStitch(cs, cs.CenterI);
  return FileResult::Ok();
}

FileResult LoadSculptMap(TCS& cs, const QString& fileName, int requestedType,
                         const ShapeReadOptions& options) {
  TFMXBitmapEx bitmap;
  // The pixel limit lets the bitmap layer refuse an oversized picture.
  if (FileResult r = bitmap.LoadFromFileEx(fileName, 0, kMaxSculptMapPixels); !r) {
    CSDefault(cs, {options.dividedHorizontal, options.maximizeWithSymmetry});
    return r;
  }
  if (bitmap.isEmpty()) {
    // A name of no picture kind: a file that is missing or unusable says so first.
    CSDefault(cs, {options.dividedHorizontal, options.maximizeWithSymmetry});
    QFile file;
    // Opening the file reports the system's reason when the file is missing or unusable; otherwise
    // the generic message below is returned.
    if (FileResult r = OpenInputFile(file, fileName, kAnyFileSize); !r) return r;
    return FileResult::Fail(
        QStringLiteral("no picture could be read from \"%1\"").arg(ExtractFileName(fileName)));
  }
  return SculptMapFromImage(cs, bitmap.Image, bitmap.Author, requestedType, options);
}

}  // namespace turnel
