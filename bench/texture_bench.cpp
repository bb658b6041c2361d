// Preview texture: the template at the largest grid, the refresh with the overlay that
// runs after every gesture, the preview's reduced copy of it, and the texture written as
// PNG by our encoder beside Qt's writer.
#include <benchmark/benchmark.h>

#include <QBuffer>
#include <QImageWriter>

#include "image/png_encode.h"
#include "model/cs_type.h"
#include "model/marks.h"
#include "preview/texture.h"
#include "preview/texture_shrink.h"
#include "settings/settings.h"

using namespace turnel;

namespace {

std::unique_ptr<TCS> shape(int n) {
  auto cs = NewTCS();
  CSNew(*cs, SCTYPE_SPHERE, n, n, {});
  CSSnapshot(*cs);
  return cs;
}

// selection: 0 none, 1 one column and its row marked as current, 2 every point selected
// and every fourth locked (the worst case for the dots).
TLatheMarks prepare(TCS& cs, int selection) {
  TLatheMarks marks;
  if (selection >= 1) {
    marks.ColumnMarks[cs.CenterI] = crCurrent;
    marks.RowMarks[cs.CenterJ] = crCurrent;
    for (int j = 0; j < cs.CPMaxJ; ++j) cs.SP[cs.CenterI][j] = true;
  }
  if (selection >= 2) {
    for (int i = 0; i < cs.CPMaxI; ++i)
      for (int j = 0; j < cs.CPMaxJ; ++j) {
        cs.SP[i][j] = true;
        cs.RP[i][j] = (i + j) % 4 == 0;
      }
  }
  return marks;
}

const PreviewOptions kOptions;  // the defaults, "Disp Mesh" on

void BM_TextureTemplateDraw(benchmark::State& state) {
  auto cs = shape(static_cast<int>(state.range(0)));
  TTextures tx;
  TextureTemplateDraw(tx, *cs, kOptions);
  for (auto _ : state) {
    TextureTemplateDraw(tx, *cs, kOptions);
    benchmark::DoNotOptimize(tx.TextureImage.constBits());
  }
}
BENCHMARK(BM_TextureTemplateDraw)->Arg(33)->Arg(257)->Unit(benchmark::kMillisecond);

void BM_TextureRefresh(benchmark::State& state) {
  auto cs = shape(static_cast<int>(state.range(0)));
  const TLatheMarks marks = prepare(*cs, static_cast<int>(state.range(1)));
  TTextures tx;
  TextureReset(tx, *cs, kOptions, marks);
  for (auto _ : state) {
    TextureRefresh(tx, *cs, kOptions, marks);
    benchmark::DoNotOptimize(tx.TexturePreview.constBits());
  }
}
BENCHMARK(BM_TextureRefresh)
    ->Args({33, 1})
    ->Args({33, 2})
    ->Args({257, 0})
    ->Args({257, 1})
    ->Args({257, 2})
    ->Unit(benchmark::kMillisecond);

void BM_TextureReset(benchmark::State& state) {
  auto cs = shape(static_cast<int>(state.range(0)));
  const TLatheMarks marks = prepare(*cs, 1);
  TTextures tx;
  TextureReset(tx, *cs, kOptions, marks);  // the first call also allocates the bitmaps
  for (auto _ : state) {
    TextureReset(tx, *cs, kOptions, marks);
    benchmark::DoNotOptimize(tx.TexturePreview.constBits());
  }
}
BENCHMARK(BM_TextureReset)->Arg(257)->Unit(benchmark::kMillisecond);

// The 4096 x 4096 template as PNG in memory: 0 Qt's writer (what the exports used), 1 ours,
// 2 ours with the template drawn band by band as the encoder asks (the bitmap drawing
// included, which 0 and 1 leave out).
void BM_TexturePng(benchmark::State& state) {
  auto cs = shape(257);
  const QImage img = TextureTemplateImage(*cs, kOptions);
  std::int64_t bytes = 0;
  for (auto _ : state) {
    QByteArray png;
    if (state.range(0) == 0) {
      QBuffer buf(&png);
      buf.open(QIODevice::WriteOnly);
      QImageWriter writer(&buf, "png");
      writer.write(img);
    } else if (state.range(0) == 1) {
      png = EncodePng(img);
    } else {
      TextureTemplateRows rows(*cs, kOptions);
      png = EncodePng(rows);
    }
    bytes = png.size();
    benchmark::DoNotOptimize(png.data());
  }
  state.counters["png_MB"] = double(bytes) / 1e6;
}
BENCHMARK(BM_TexturePng)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

// The preview's copy of the 4096 x 4096 texture for a 320-pixel view (4 x 4 means).
void BM_TextureShrink(benchmark::State& state) {
  auto cs = shape(257);
  const TLatheMarks marks = prepare(*cs, 1);
  TTextures tx;
  TextureReset(tx, *cs, kOptions, marks);
  QImage small;
  const int factor =
      TextureShrinkFactor(tx.TexturePreview.width(), tx.TexturePreview.height(), 1024);
  for (auto _ : state) {
    TextureShrinkInto(tx.TexturePreview, factor, small);
    benchmark::DoNotOptimize(small.constBits());
  }
  state.counters["factor"] = factor;
}
BENCHMARK(BM_TextureShrink)->Unit(benchmark::kMillisecond);

// What the window does after an edit at 257 x 257 for a view that shows 1024 x 1024
// texels: the preview kept reduced, made band by band (arg 0: from the template still
// only recorded, as after a reset; 1: from a drawn texture), against the full-size
// refresh and reduction it replaces (arg 2).
void BM_TexturePreviewReduced(benchmark::State& state) {
  auto cs = shape(257);
  const TLatheMarks marks = prepare(*cs, 1);
  TTextures tx;
  tx.PreviewMaxSide = state.range(0) == 2 ? 0 : 1024;
  TextureReset(tx, *cs, kOptions, marks);
  if (state.range(0) == 1) TextureMaterialise(tx);
  QImage small;
  for (auto _ : state) {
    TextureRefresh(tx, *cs, kOptions, marks);
    if (state.range(0) == 2) {
      TextureShrinkInto(tx.TexturePreview, 4, small);
      benchmark::DoNotOptimize(small.constBits());
    }
    benchmark::DoNotOptimize(tx.TexturePreviewReduced.constBits());
  }
}
BENCHMARK(BM_TexturePreviewReduced)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

// The first reset of a 257 x 257 texture in a fresh record, as at start: arg 0 the full
// bitmaps (a fresh 64 MB each, cleared by the system as they are first written), 1 the
// preview kept reduced.
void BM_TextureFirstReset(benchmark::State& state) {
  auto cs = shape(257);
  const TLatheMarks marks = prepare(*cs, 1);
  for (auto _ : state) {
    TTextures tx;
    tx.PreviewMaxSide = state.range(0) == 1 ? 1024 : 0;
    TextureReset(tx, *cs, kOptions, marks);
    benchmark::DoNotOptimize(tx.TexturePreviewReduced.constBits());
    benchmark::DoNotOptimize(tx.TexturePreview.constBits());
  }
}
BENCHMARK(BM_TextureFirstReset)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
