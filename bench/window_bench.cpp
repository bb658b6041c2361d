// The window on the largest grid (257 x 257 sphere): one step of a drag with the preview
// following it, one mouse release after a drag, from the event to the 3-D preview drawn
// (GL finished), and the start of the program with and
// without a big shape to open (`turnel4 --screenshot`, wall time, as users wait for it).
// Needs a display; `make bench` runs it on a virtual one with software OpenGL, as the
// window tests do.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QMouseEvent>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QRegion>
#include <QTemporaryDir>
#include <QWindow>

#include <algorithm>
#include <ctime>
#include <memory>
#include <vector>

#include "app/edit_view.h"
#include "app/main_window.h"
#include "app/preview_view.h"
#include "child_process.h"
#include "scratch_dir.h"
#include "session/session.h"
#include "settings/settings_store.h"

using namespace turnel;

namespace {

using bench::Dir;

QString bin(const char* name) { return QCoreApplication::applicationDirPath() + "/../bin/" + name; }

// big.xml, the 257 x 257 sphere, made once by the command-line tool.
QString bigXml() {
  static QString path;
  if (path.isEmpty()) {
    const QString p = Dir().filePath("big.xml");
    if (runChild(bin("turnel4-cli"), {"new", "sphere", "256x256", p}).ok) path = p;
  }
  return path;
}

void mouse(QWidget* w, QEvent::Type type, QPointF p, Qt::MouseButton button, Qt::MouseButtons held,
           Qt::KeyboardModifiers mods = Qt::NoModifier) {
  QMouseEvent e(type, p, w->mapToGlobal(p), button, held, mods);
  QApplication::sendEvent(w, &e);
}

// A window that is not on the screen yet paints nothing when asked to.
void waitExposed(TMainFrm& w) {
  QElapsedTimer waited;
  waited.start();
  while (!(w.windowHandle() && w.windowHandle()->isExposed()) && waited.elapsed() < 10000)
    QApplication::processEvents(QEventLoop::AllEvents, 50);
}

// What a step changes on the screen: the edit view and the preview, repainted and
// composed together as the event loop does.
QRegion shownRegion(TMainFrm& w) {
  const QWidget* view = w.editView();
  const QWidget* preview = w.previewView();
  return QRegion(QRect(view->mapTo(&w, QPoint(0, 0)), view->size())) +
         QRect(preview->mapTo(&w, QPoint(0, 0)), preview->size());
}

void settle(TMainFrm& w) {
  for (int k = 0; k < 5; ++k) {
    QApplication::processEvents();
    w.runIdleNow();
  }
}

// Arg 1: every point selected and the press taken with Alt, so that the drag moves the whole
// selection: every point of the grid.
void selectAllForDrag(TMainFrm& w, benchmark::State& state, Qt::KeyboardModifiers& mods) {
  mods = Qt::NoModifier;
  if (state.range(0) != 1) return;
  w.session().SelectAllSet(true);
  settle(w);
  mods = Qt::AltModifier;
}

// The release of a drag (arg 0: one point of the current column, carried round every
// column; arg 1: the whole grid selected): the session's work, the idle pass it asks for,
// and the one repaint of the window that shows the edit view and the preview (mesh and
// texture uploads included) until OpenGL has finished, as the event loop runs them.
// Processor time of the whole process.
void BM_WindowRelease(benchmark::State& state) {
  if (bigXml().isEmpty()) {
    state.SkipWithError("could not make big.xml");
    return;
  }
  TMainFrmOptions options;
  options.fileArgument = bigXml();
  auto w = std::make_unique<TMainFrm>(options);
  w->show();
  waitExposed(*w);
  settle(*w);
  PreviewView* preview = w->previewView();
  if (!preview || !preview->glReady()) {
    state.SkipWithError("no OpenGL preview on this display");
    return;
  }
  TSession& s = w->session();
  EditView* view = w->editView();
  Qt::KeyboardModifiers mods;
  selectAllForDrag(*w, state, mods);
  const QRegion shown = shownRegion(*w);
  double dx = 8;
  for (auto _ : state) {
    state.PauseTiming();
    const QPointF at = s.Page().ToScreen(s.Page().Project(s.CS().CP[s.Page().CrSide][128]));
    mouse(view, QEvent::MouseMove, at, Qt::NoButton, Qt::NoButton);
    mouse(view, QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton, mods);
    settle(*w);
    mouse(view, QEvent::MouseMove, at + QPointF(dx, 0), Qt::NoButton, Qt::LeftButton, mods);
    w->runIdleNow();
    view->repaint();
    preview->repaint();
    state.ResumeTiming();
    mouse(view, QEvent::MouseButtonRelease, at + QPointF(dx, 0), Qt::LeftButton, Qt::NoButton,
          mods);
    w->runIdleNow();
    w->repaint(shown);
    preview->makeCurrent();
    preview->context()->functions()->glFinish();
    preview->doneCurrent();
    dx = -dx;
  }
}
BENCHMARK(BM_WindowRelease)
    ->Arg(0)
    ->Arg(1)
    ->Iterations(5)
    ->MeasureProcessCPUTime()
    ->Unit(benchmark::kMillisecond);

// One step of a drag on the 257 x 257 sphere as the window runs it while the preview
// follows: the mouse move, the edit view's pass, the preview's drag mesh made (arg 0: as
// the window does, at most 129 samples a side; arg 1: at the view level, Near), and one
// repaint of the window that shows both, until OpenGL has finished. The time is the
// processor time of the whole process (Mesa's software renderer draws on threads of its
// own); the counter median_cpu_ms is the median step, the others its parts.
void BM_WindowDragStep(benchmark::State& state) {
  if (bigXml().isEmpty()) {
    state.SkipWithError("could not make big.xml");
    return;
  }
  TMainFrmOptions options;
  options.fileArgument = bigXml();
  auto w = std::make_unique<TMainFrm>(options);
  w->show();
  waitExposed(*w);
  settle(*w);
  PreviewView* preview = w->previewView();
  if (!preview || !preview->glReady()) {
    state.SkipWithError("no OpenGL preview on this display");
    return;
  }
  TSession& s = w->session();
  // Arg 1: the preview frames at the view level (Near) instead of the coarser drag mesh.
  if (state.range(0) == 1) s.SetDragMeshMaxSide(0);
  // Arg 2: a drag mesh of at most 65 samples a side (every fourth point), for comparison.
  if (state.range(0) == 2) s.SetDragMeshMaxSide(65);
  // Arg 3: the whole grid selected and dragged (pressed with Alt): every point moves.
  Qt::KeyboardModifiers mods = Qt::NoModifier;
  if (state.range(0) == 3) {
    s.SelectAllSet(true);
    settle(*w);
    mods = Qt::AltModifier;
  }
  EditView* view = w->editView();
  const QPointF at = s.Page().ToScreen(s.Page().Project(s.CS().CP[s.Page().CrSide][128]));
  mouse(view, QEvent::MouseMove, at, Qt::NoButton, Qt::NoButton);
  mouse(view, QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton, mods);
  settle(*w);
  // Per step: the whole; the edit view's part (the move and the pass that paints the
  // picture); the preview mesh made and handed over; the window's one repaint that shows
  // both (the edit view, the preview's upload and draw, the window composed) until OpenGL
  // has finished.
  std::vector<double> steps, edit, mesh, draw;
  auto ms = [](std::clock_t a, std::clock_t b) { return double(b - a) * 1e3 / CLOCKS_PER_SEC; };
  const QRegion shown = shownRegion(*w);
  int k = 0;
  for (auto _ : state) {
    const std::clock_t c0 = std::clock();
    ++k;
    mouse(view, QEvent::MouseMove, at + QPointF((k & 1) ? 8 : 16, 0), Qt::NoButton, Qt::LeftButton,
          mods);
    w->runIdleNow();
    const std::clock_t c1 = std::clock();
    if (!w->runDragPreviewNow()) {
      state.SkipWithError("the drag asked for no preview frame");
      break;
    }
    const std::clock_t c2 = std::clock();
    w->repaint(shown);
    preview->makeCurrent();
    preview->context()->functions()->glFinish();
    preview->doneCurrent();
    const std::clock_t c3 = std::clock();
    steps.push_back(ms(c0, c3));
    edit.push_back(ms(c0, c1));
    mesh.push_back(ms(c1, c2));
    draw.push_back(ms(c2, c3));
  }
  mouse(view, QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton, mods);
  settle(*w);
  auto median = [](std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0.0 : v[v.size() / 2];
  };
  // A window the display keeps off the screen paints nothing: no figure then.
  if (median(draw) < 1) state.SkipWithError("the window painted nothing");
  state.counters["median_cpu_ms"] = median(steps);
  state.counters["edit_view_ms"] = median(edit);
  state.counters["mesh_ms"] = median(mesh);
  state.counters["draw_ms"] = median(draw);
}
BENCHMARK(BM_WindowDragStep)
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->Arg(3)
    ->Iterations(31)
    ->MeasureProcessCPUTime()
    ->Unit(benchmark::kMillisecond);

// `turnel4 --screenshot` without a file (arg 0) and with big.xml (arg 1): wall time, the
// splash's fixed half second included.
void BM_StartAndScreenshot(benchmark::State& state) {
  QStringList args{"--screenshot", Dir().filePath("s.png")};
  if (state.range(0) == 1) {
    if (bigXml().isEmpty()) {
      state.SkipWithError("could not make big.xml");
      return;
    }
    args << bigXml();
  }
  // (The child's peak memory is not reported: started from this big process, the kernel
  // counts this process's peak as the child's.)
  double cpu = 0;
  int n = 0;
  for (auto _ : state) {
    const Run r = runChild(bin("turnel4"), args);
    if (!r.ok) {
      state.SkipWithError("turnel4 --screenshot failed");
      return;
    }
    state.SetIterationTime(r.wallMs / 1e3);
    cpu += r.cpuMs;
    ++n;
  }
  state.counters["cpu_ms"] = cpu / n;
}
BENCHMARK(BM_StartAndScreenshot)
    ->Arg(0)
    ->Arg(1)
    ->UseManualTime()
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

// The start on big.xml against the start without a file, in turns (wall time of each,
// the splash's half second included): the counter with_shape_per_empty is the ratio of
// their medians.
void BM_StartWithShapeAgainstEmpty(benchmark::State& state) {
  if (bigXml().isEmpty()) {
    state.SkipWithError("could not make big.xml");
    return;
  }
  std::vector<double> empty, shape;
  for (auto _ : state) {
    const Run a = runChild(bin("turnel4"), {"--screenshot", Dir().filePath("e.png")});
    const Run b = runChild(bin("turnel4"), {"--screenshot", Dir().filePath("b.png"), bigXml()});
    if (!a.ok || !b.ok) {
      state.SkipWithError("turnel4 --screenshot failed");
      return;
    }
    empty.push_back(a.wallMs);
    shape.push_back(b.wallMs);
    state.SetIterationTime((a.wallMs + b.wallMs) / 1e3);
  }
  auto median = [](std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
  };
  state.counters["empty_ms"] = median(empty);
  state.counters["shape_ms"] = median(shape);
  state.counters["with_shape_per_empty"] = median(shape) / median(empty);
}
BENCHMARK(BM_StartWithShapeAgainstEmpty)
    ->UseManualTime()
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  // Settings of a scratch home, so that the user's own are neither read nor written.
  qputenv("XDG_DATA_HOME", Dir().filePath("home").toLocal8Bit());
  qputenv("XDG_CONFIG_HOME", Dir().filePath("home").toLocal8Bit());
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
