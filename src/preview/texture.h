// The preview texture: a generated grid template (or a loaded picture) at 16 pixels per
// face, and the copy the 3-D preview shows with the lathe page's marks and the selected
// and locked points drawn over it.
#pragma once

#include <QImage>
#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

#include "image/file_result.h"
#include "image/huge_block.h"
#include "image/png_encode.h"
#include "model/cs_type.h"
#include "model/dbl3d.h"
#include "model/marks.h"
#include "preview/preview_options.h"
#include "preview/texture_sprites.h"

namespace turnel {

// What the template's pixels depend on: the grid's sizes, where its prims meet, the top
// cap row and the direction of the prim division.
struct TextureTemplateSpec {
  int I = 0, J = 0;  // CPMaxI, CPMaxJ
  int W = 0, H = 0;  // TextureWidth, TextureHeight
  int PrimSpan = 0, TopCapRow = 0;
  bool Divided = false;
  bool operator==(const TextureTemplateSpec&) const = default;
};

// The three texture bitmaps, all Format_ARGB32 of TextureWidth x TextureHeight pixels.
// Grid column i lies at x = 16·i, grid row j at y = 16·(CPMaxJ - 1 - j).
struct TTextures {
  QImage TextureWork;  // where the template is drawn and a texture file is loaded
  // The texture without overlay; what the exports save. It shares TextureWork's pixels
  // (neither is written in place while they share).
  QImage TextureImage;
  QImage TexturePreview;  // TextureImage plus the mesh overlay when "Disp Mesh" is on
  // True while every pixel of TextureImage has alpha 255. Painting then runs on the
  // pixels as premultiplied data, which is the same bytes for opaque pixels and much
  // faster for QPainter than plain ARGB32.
  bool Opaque = false;
  LabelAtlasCache Labels;  // the block labels, rendered once per cell size

  // Above 0, the preview is kept only as a 3-D view shows it: TexturePreviewReduced, no
  // side above PreviewMaxSide (TextureShrinkFactor), made band by band, while
  // TexturePreview stays null. A 257 x 257 grid then never holds a second 64 MB bitmap.
  int PreviewMaxSide = 0;
  QImage TexturePreviewReduced;
  // A template reset in that mode only records what to draw: the bands of the reduced
  // preview draw it as they go, and TextureWork gets its pixels the first time they are
  // needed (TextureMaterialise). TextureWork and TextureImage are null meanwhile.
  std::optional<TextureTemplateSpec> Deferred;
};

inline constexpr int kTexturePixelsPerFace = 16;

enum class GridDirection { Columns, Rows };

// Colour of grid line k of n (columns or rows): prim boundaries green, the top cap row
// magenta, then red every 8, blue every 4, grey on odd and black on other even lines.
// Prim boundaries run across the columns when the prims split the grid by columns
// (divided), else across the rows.
TColor GridLineColor(const TCS& cs, int k, int n, GridDirection direction, bool divided);

// Brings the three bitmaps to cs.TextureWidth x cs.TextureHeight, to be called whenever
// CSSizeSet may have changed the grid size. A bitmap of another size is scaled to the new
// one (the template is drawn again only at the next reset); a null bitmap becomes
// transparent. Bitmaps already of the right size are left untouched. A deferred template
// of another size is materialised first; TexturePreview is left alone while only the
// reduced preview is kept.
void TextureSizeSet(TTextures& tx, const TCS& cs);

// Draws the template (bands, grid lines, labels) into TextureWork, shared by TextureImage.
void TextureTemplateDraw(TTextures& tx, const TCS& cs, const PreviewOptions& options);

// The template alone, in a bitmap of its own: what an export saves when it is given no
// texture, without the copies the three bitmaps take. Renders its labels afresh.
QImage TextureTemplateImage(const TCS& cs, const PreviewOptions& options);

// The template cs and options give.
TextureTemplateSpec TemplateSpecOf(const TCS& cs, const PreviewOptions& options);

// True when the texture is a deferred template that cs and options would draw the same:
// a writer may then draw it itself.
bool TextureIsTemplateOf(const TTextures& tx, const TCS& cs, const PreviewOptions& options);

// Draws a deferred template into TextureWork (shared by TextureImage); nothing otherwise.
void TextureMaterialise(TTextures& tx);

// The same pixels drawn a band of rows at a time as the PNG encoder asks for them, so
// that an export writes the template without ever holding the whole bitmap.
class TextureTemplateRows : public PngRows {
 public:
  TextureTemplateRows(const TCS& cs, const PreviewOptions& options);
  const std::uint32_t* row(int y) override;
  void finished() override;

 private:
  static constexpr int kBandRows = 64;
  TextureTemplateSpec spec_;
  LabelAtlasCache labels_;
  // Two bands of kBandRows rows, taken at the first row: the one drawn and the one before.
  std::vector<std::uint32_t, HugePageAllocator<std::uint32_t>> bands_;
  int current_ = 0;
  int top_ = 0;   // texture row of the current band's first row
  int rows_ = 0;  // rows in the current band, 0 before the first
};

// Writes the two-digit hexadecimal labels of the 2 x 2-face blocks onto bitmap, rendering
// them afresh.
void BlockLabels(QImage& bitmap, const TCS& cs);

// Draws the grid lines, the current column/row marks and the dots of locked and selected
// points onto TexturePreview, then the labels again.
void MeshOverlayDraw(TTextures& tx, const TCS& cs, const PreviewOptions& options,
                     const TLatheMarks& marks);

// TexturePreview := TextureImage, plus MeshOverlayDraw when options.DispMesh is on. With
// PreviewMaxSide set, TexturePreviewReduced := that picture reduced, and TexturePreview
// is dropped.
void TextureRefresh(TTextures& tx, const TCS& cs, const PreviewOptions& options,
                    const TLatheMarks& marks);
// TextureRefresh after a change of the selection or lock flags of grid rows jLo..jHi alone:
// with PreviewMaxSide set, only the bands of the reduced preview that those rows' dots
// reach are made again, the same pixels a whole refresh gives; otherwise a whole refresh.
void TextureRefreshRows(TTextures& tx, const TCS& cs, const PreviewOptions& options,
                        const TLatheMarks& marks, int jLo, int jHi);

// Template into TextureWork and TextureImage (deferred with PreviewMaxSide set),
// TextureRefresh. Returns the status bar text "Texture:Initial Data"; the caller sets
// isTxPaint.
QString TextureReset(TTextures& tx, const TCS& cs, const PreviewOptions& options,
                     const TLatheMarks& marks);

// Loads a picture as the texture, resized to the texture size (Lanczos), into TextureWork
// and TextureImage, TextureRefresh. *status (when given) gets the status bar text
// "Texture:" + file name; the caller sets isTxPaint and remembers the path (the "TxtrFile"
// setting). A file that cannot be read or decoded fails, saying why, and leaves the
// texture as it was; a file of an extension the bitmap layer does not handle gives a
// transparent texture.
FileResult TextureLoad(TTextures& tx, const TCS& cs, const QString& path,
                       const PreviewOptions& options, const TLatheMarks& marks,
                       QString* status = nullptr);

// Every bitmap as if PreviewMaxSide were 0: the template materialised, and TexturePreview
// drawn from the state now when only the reduced preview is kept.
void TextureComplete(TTextures& tx, const TCS& cs, const PreviewOptions& options,
                     const TLatheMarks& marks);

}  // namespace turnel
