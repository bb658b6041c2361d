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

void mouse(QWidget* w, QEvent::Type type, QPointF p, Qt::MouseButton button,
           Qt::MouseButtons held) {
  QMouseEvent e(type, p, w->mapToGlobal(p), button, held, Qt::NoModifier);
  QApplication::sendEvent(w, &e);
}

void settle(TMainFrm& w) {
  for (int k = 0; k < 5; ++k) {
    QApplication::processEvents();
    w.runIdleNow();
  }
}

// The release of a one-column drag: the session's work, the idle pass, the edit view's
// repaint and the preview's (texture upload included) until OpenGL has finished.
void BM_WindowRelease(benchmark::State& state) {
  if (bigXml().isEmpty()) {
    state.SkipWithError("could not make big.xml");
    return;
  }
  TMainFrmOptions options;
  options.fileArgument = bigXml();
  auto w = std::make_unique<TMainFrm>(options);
  w->show();
  settle(*w);
  PreviewView* preview = w->previewView();
  if (!preview || !preview->glReady()) {
    state.SkipWithError("no OpenGL preview on this display");
    return;
  }
  TSession& s = w->session();
  EditView* view = w->editView();
  double dx = 8;
  for (auto _ : state) {
    state.PauseTiming();
    const QPointF at = s.Page().ToScreen(s.Page().Project(s.CS().CP[s.Page().CrSide][128]));
    mouse(view, QEvent::MouseMove, at, Qt::NoButton, Qt::NoButton);
    mouse(view, QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton);
    settle(*w);
    mouse(view, QEvent::MouseMove, at + QPointF(dx, 0), Qt::NoButton, Qt::LeftButton);
    w->runIdleNow();
    view->repaint();
    preview->repaint();
    state.ResumeTiming();
    mouse(view, QEvent::MouseButtonRelease, at + QPointF(dx, 0), Qt::LeftButton, Qt::NoButton);
    settle(*w);
    view->repaint();
    preview->repaint();
    preview->makeCurrent();
    preview->context()->functions()->glFinish();
    preview->doneCurrent();
    dx = -dx;
  }
}
BENCHMARK(BM_WindowRelease)->Iterations(5)->Unit(benchmark::kMillisecond);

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
  // A window that is not on the screen yet paints nothing when asked to.
  QElapsedTimer waited;
  waited.start();
  while (!(w->windowHandle() && w->windowHandle()->isExposed()) && waited.elapsed() < 10000)
    QApplication::processEvents(QEventLoop::AllEvents, 50);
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
  EditView* view = w->editView();
  const QPointF at = s.Page().ToScreen(s.Page().Project(s.CS().CP[s.Page().CrSide][128]));
  mouse(view, QEvent::MouseMove, at, Qt::NoButton, Qt::NoButton);
  mouse(view, QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton);
  settle(*w);
  // Per step: the whole; the edit view's part (the move and the pass that paints the
  // picture); the preview mesh made and handed over; the window's one repaint that shows
  // both (the edit view, the preview's upload and draw, the window composed) until OpenGL
  // has finished.
  std::vector<double> steps, edit, mesh, draw;
  auto ms = [](std::clock_t a, std::clock_t b) { return double(b - a) * 1e3 / CLOCKS_PER_SEC; };
  // What a step changes on the screen: the edit view and the preview, repainted and
  // composed together as the event loop does.
  const QRegion shown = QRegion(QRect(view->mapTo(w.get(), QPoint(0, 0)), view->size())) +
                        QRect(preview->mapTo(w.get(), QPoint(0, 0)), preview->size());
  int k = 0;
  for (auto _ : state) {
    const std::clock_t c0 = std::clock();
    ++k;
    mouse(view, QEvent::MouseMove, at + QPointF((k & 1) ? 8 : 16, 0), Qt::NoButton, Qt::LeftButton);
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
  mouse(view, QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton);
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
