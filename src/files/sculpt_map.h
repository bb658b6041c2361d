// Sculpt map images: the grid written as RGB pictures (red x, green y, blue z, one byte
// per coordinate), one picture per 1024 faces with a placement list for several prims,
// and a picture read back into the grid.
#pragma once

#include <QImage>
#include <QString>
#include <QStringList>

#include <cstdint>

#include "files/file_naming.h"
#include "files/read_options.h"
#include "image/file_result.h"
#include "model/cs_type.h"

namespace turnel {

// Author text of every TGA file the program writes.
inline constexpr char kSculptMapAuthor[] = "ORVAE PROJECT Ver.3.0";

// The channel byte of a coordinate with the fixed encoding: 255 - Round(128 - 128·v),
// so -127/128 gives 0, 0 gives 127 and +1 gives 255 (out-of-range values are clamped).
std::uint8_t SculptMapByte(double v);

// What the sculpt map writer follows, from the settings of the same names.
struct SculptMapSaveOptions {
  int tgaSize = 64;                  // "TgaSize": the pixel step is tgaSize div 32
  bool dividedHorizontal = true;     // "Divided Horizontal": prims cut along j, else i
  bool autoMaximize = true;          // "Auto Maximize": each prim scaled to its box
  bool maximizeWithSymmetry = true;  // "MaximizeWithSymmetry": the scaled bytes span 0..254
  bool outputTextForVASKO = true;    // "Output text for VASKO": the placement list
};

// Pixel step of the written images: tgaSize ("TgaSize") div 32 (2 for 64, 4 for 128).
int SculptMapStep(int tgaSize);

// Paints the block of ni x nj points starting at (i0, j0) into an opaque image of
// (ni - 1)·c x (nj - 1)·c pixels, the top image row holding the block's top point row.
// With autoMaximize each axis is scaled to the block's bounding box (0..254 with
// symmetric, else 0..255), returned in boxMin/boxMax. Points of the block that lie
// outside the grid repeat the grid's last column or row, so a partial last block never
// reads past the grid.
QImage SculptMapPaintBlock(const TCS& cs, int i0, int j0, int ni, int nj, int c, bool autoMaximize,
                           bool symmetric, TDbl3D* boxMin = nullptr, TDbl3D* boxMax = nullptr);

// Writes the grid as sculpt map images (see SaveImageFile for the name rules). A grid of
// at most 1024 faces is one image saved under fileName (which returns the name actually
// written). A larger grid is cut into prims of 1024 faces along j (dividedHorizontal)
// or i, saved as PrimFileName(fileName, 1, 2, ...), and, with outputTextForVASKO, the
// placement list is saved as <fileName without extension>.txt. Fails naming the file
// that cannot be written (files before it stay written). *written gets every file
// written, in order. The placement list scales each prim's box by objectSize (x, y, z).
FileResult SaveSculptMap(const TCS& cs, const TDbl3D& objectSize, QString& fileName,
                         const SculptMapSaveOptions& options, const FileNaming& naming,
                         QStringList* written = nullptr);

// Every file SaveSculptMap writes for fileName before any numbering: the picture, or the
// prims' pictures in order and then the placement list.
QStringList SculptMapFileNames(const TCS& cs, const QString& fileName,
                               const SculptMapSaveOptions& options);

// Saves image as PNG when fileName ends in ".png" (any case), else as a 32-bit
// uncompressed TGA with the author text kSculptMapAuthor; the extension becomes ".png"
// or ".tga" and the name is numbered by UniqueFileName when needed. fileName returns the
// name written. Fails naming the file and the reason.
FileResult SaveImageFile(QString& fileName, const QImage& image, const FileNaming& naming);

// The sizes check of the reader: the grid that a width x height sculpt map holds. The
// ratio width/height must be 1, 4, 16, 64, 1/4, 1/16 or 1/64 (giving 33, 65, 129, 257,
// 17, 9 or 5 points along i, and 1024 faces in all), and the width must be c·(pointsI - 1)
// for a pixel step c of 2, 4, 8 or 16. False, with *reason, for any other size.
bool SculptMapGridSize(int width, int height, int* pointsI, int* pointsJ, int* step,
                       QString* reason = nullptr);

// Reads a sculpt map picture into the grid. author selects the decoder: "ORVAE PROJECT"
// (what every non-TGA picture gets) reads x = (128 - G)/128, y = (128 - R)/128,
// z = (128 - B)/128; any other author the standard x = (R - 127)/128 and likewise.
// requestedType 0..3 forces the sculpt type, any other value detects it; then the seams
// are stitched to the middle column. The selection, lock and group layers are kept.
// A picture of a size that no grid has leaves the grid at the default sphere (CSDefault)
// and fails, saying why. options.dividedHorizontal sets the grid's PrimSpan.
FileResult SculptMapFromImage(TCS& cs, const QImage& image, const std::string& author,
                              int requestedType, const ShapeReadOptions& options = {});

// The most pixels a sculpt map picture can have: 1024 faces at the largest pixel step,
// 16 x 16 pixels a face (4096 x 64, 512 x 512, ... 64 x 4096).
inline constexpr std::int64_t kMaxSculptMapPixels = 1024 * 16 * 16;

// Loads the picture file (any format of the bitmap layer) and reads it as above. A file
// that cannot be loaded (a missing one with the system's reason) or gives no picture
// also leaves the default sphere and fails, saying why (the command-line tool prints
// "not a sculpt map: <reason>"). A header that claims more than kMaxSculptMapPixels
// pixels is refused before decoding.
FileResult LoadSculptMap(TCS& cs, const QString& fileName, int requestedType,
                         const ShapeReadOptions& options = {});

}  // namespace turnel
