// The 3-D preview: turning by drag, zooming by wheel, the scene's orientation, and -
// where a GL context can be made (e.g. under Xvfb with the xcb platform) - what it draws.
#include <gtest/gtest.h>
#include <QApplication>
#include <QDir>
#include <QMouseEvent>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QWheelEvent>

#include "app/preview_view.h"
#include "model/cs_type.h"
#include "model/object_size.h"
#include "preview/preview_mesh.h"
#include "preview/texture.h"

namespace turnel {
namespace {

void press(QWidget& w, QPoint p, Qt::MouseButton b = Qt::LeftButton) {
  QMouseEvent e(QEvent::MouseButtonPress, p, w.mapToGlobal(p), b, b, Qt::NoModifier);
  QApplication::sendEvent(&w, &e);
}

void move(QWidget& w, QPoint p, Qt::MouseButtons held) {
  QMouseEvent e(QEvent::MouseMove, p, w.mapToGlobal(p), Qt::NoButton, held, Qt::NoModifier);
  QApplication::sendEvent(&w, &e);
}

void wheel(QWidget& w, int delta) {
  const QPointF p(10, 10);
  QWheelEvent e(p, w.mapToGlobal(p), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                Qt::NoScrollPhase, false);
  QApplication::sendEvent(&w, &e);
}

TEST(PreviewView, DragTurnsThePivotsOneDegreePerPixel) {
  PreviewView view;
  view.resize(200, 200);
  press(view, QPoint(100, 100));
  move(view, QPoint(130, 90), Qt::LeftButton);
  EXPECT_DOUBLE_EQ(view.rotationY(), 30);  // right: + about Y
  EXPECT_DOUBLE_EQ(view.rotationX(), 10);  // up: + about X
  move(view, QPoint(40, 400), Qt::LeftButton);
  EXPECT_DOUBLE_EQ(view.rotationY(), -60);
  EXPECT_DOUBLE_EQ(view.rotationX(), -300);  // no limit
  // Moving without the left button changes nothing.
  move(view, QPoint(0, 0), Qt::RightButton);
  EXPECT_DOUBLE_EQ(view.rotationY(), -60);
  // A new drag starts from the angles at its press.
  press(view, QPoint(10, 10), Qt::RightButton);
  move(view, QPoint(15, 10), Qt::LeftButton);
  EXPECT_DOUBLE_EQ(view.rotationY(), -55);
  EXPECT_DOUBLE_EQ(view.rotationX(), -300);
}

TEST(PreviewView, WheelZoomsWithinTheLimitsAndBackToTheStart) {
  PreviewView view;
  EXPECT_DOUBLE_EQ(view.cameraZ(), -5);
  // The start is the farthest position: turning away from the shape keeps it.
  wheel(view, -120);
  EXPECT_DOUBLE_EQ(view.cameraZ(), -5);
  wheel(view, 120);
  EXPECT_DOUBLE_EQ(view.cameraZ(), -3.75);
  wheel(view, 120);
  EXPECT_DOUBLE_EQ(view.cameraZ(), -2.8125);
  for (int k = 0; k < 3; ++k) wheel(view, 120);
  EXPECT_DOUBLE_EQ(view.cameraZ(), -2);
  wheel(view, -120);
  EXPECT_DOUBLE_EQ(view.cameraZ(), -2.5);
  // Back out: the start view is had again.
  for (int k = 0; k < 5; ++k) wheel(view, -120);
  EXPECT_DOUBLE_EQ(view.cameraZ(), -5);
  // Events without a vertical step are not wheel steps.
  wheel(view, 0);
  EXPECT_DOUBLE_EQ(view.cameraZ(), -5);
}

// Where a shape point lands on the screen, in normalised device coordinates.
QPointF screenOf(const PreviewView& view, TDbl3D shape, double* depth = nullptr) {
  // The mesh's own mapping: shape x -> X, shape z -> -Y, shape y -> Z.
  const QVector4D clip =
      view.meshToClip() * QVector4D(float(shape[0]), float(-shape[2]), float(shape[1]), 1);
  if (depth) *depth = clip.z() / clip.w();
  return QPointF(clip.x() / clip.w(), clip.y() / clip.w());
}

TEST(PreviewView, StartViewLooksAtTheShapeFromPlusXWithZUp) {
  PreviewView view;
  view.resize(200, 200);
  double dFront = 0, dBack = 0;
  const QPointF front = screenOf(view, {0.5, 0, 0}, &dFront);
  screenOf(view, {-0.5, 0, 0}, &dBack);
  EXPECT_NEAR(front.x(), 0, 1e-6);
  EXPECT_NEAR(front.y(), 0, 1e-6);
  EXPECT_LT(dFront, dBack);                         // +x faces the camera
  EXPECT_GT(screenOf(view, {0, 0, 0.5}).y(), 0.1);  // z up
  EXPECT_GT(screenOf(view, {0, 0.5, 0}).x(), 0.1);  // y to the right: not mirrored

  // Dragging to the right turns the shape's front to the right: after a quarter turn
  // the camera looks from -y, with +x on the right.
  view.setView(0, 90, -5);
  double dMinusY = 0, dPlusY = 0;
  screenOf(view, {0, -0.5, 0}, &dMinusY);
  screenOf(view, {0, 0.5, 0}, &dPlusY);
  EXPECT_LT(dMinusY, dPlusY);
  EXPECT_GT(screenOf(view, {0.5, 0, 0}).x(), 0.1);
  // Dragging up tips the top away: the camera looks from below, the top recedes.
  view.setView(30, 0, -5);
  double dTop = 0, dBottom = 0;
  screenOf(view, {0, 0, 0.5}, &dTop);
  screenOf(view, {0, 0, -0.5}, &dBottom);
  EXPECT_GT(dTop, dBottom);
}

TEST(PreviewView, FrameFollowsTheObjectSize) {
  PreviewView view;
  EXPECT_TRUE(view.frameVisible());
  view.setFrameSize({0.25, 0.5, 1});
  EXPECT_EQ(view.frameSize(), (TDbl3D{0.25, 0.5, 1}));
  view.setFrameVisible(false);
  EXPECT_FALSE(view.frameVisible());
}

// A 4096 x 4096 texture is kept reduced for a view of a few hundred pixels, and the view
// holds no share of the caller's bitmap (which the caller rewrites after every edit);
// a small texture is kept as it is.
TEST(PreviewView, KeepsABigTextureReducedForTheView) {
  PreviewView view;
  view.resize(320, 300);
  QImage big(4096, 4096, QImage::Format_ARGB32);
  big.fill(0xFF336699u);
  view.setTexture(big);
  EXPECT_LE(view.texture().width(), view.textureMaxSide());
  EXPECT_GE(view.texture().width(), 2 * 320);
  EXPECT_EQ(view.texture().width(), view.texture().height());
  EXPECT_EQ(view.texture().pixel(7, 9), 0xFF336699u);
  EXPECT_TRUE(big.isDetached());

  QImage small(512, 512, QImage::Format_ARGB32);
  small.fill(0xFF000000u);
  view.setTexture(small);
  EXPECT_EQ(view.texture().size(), QSize(512, 512));
}

// ---- Rendering, when the platform gives a GL context ----

bool glAvailable() {
  QOpenGLContext ctx;
  if (!ctx.create()) return false;
  QOffscreenSurface surface;
  surface.create();
  return surface.isValid() && ctx.makeCurrent(&surface);
}

struct RenderedScene {
  std::unique_ptr<TCS> cs = NewTCS();
  TPreviewMesh mesh;
};

QImage twoBandTexture() {
  QImage tx(64, 64, QImage::Format_ARGB32);
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 64; ++x) tx.setPixel(x, y, y < 32 ? 0xFFFF0000u : 0xFF0000FFu);
  return tx;
}

int countPixels(const QImage& img, QRgb colour) {
  int n = 0;
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x) n += (img.pixel(x, y) | 0xFF000000u) == colour;
  return n;
}

bool reddish(QRgb p) { return qRed(p) > 180 && qBlue(p) < 80; }
bool bluish(QRgb p) { return qBlue(p) > 180 && qRed(p) < 80; }

TEST(PreviewViewRender, DrawsBackgroundMeshAndFrame) {
  if (!glAvailable()) GTEST_SKIP() << "no OpenGL context on this platform";
  RenderedScene scene;
  CSNew(*scene.cs, SCTYPE_SPHERE, 33, 33, {});
  PreviewMeshBuild(*scene.cs, PreviewOptions{}, TObjectSize{}, scene.mesh);

  PreviewView view;
  view.resize(200, 200);
  view.setMesh(scene.mesh);
  view.setTexture(twoBandTexture());
  view.show();
  QImage img = view.grabFramebuffer().convertToFormat(QImage::Format_RGB32);
  if (!view.glReady()) GTEST_SKIP() << "GL set-up failed: " << view.glError().toStdString();
  ASSERT_FALSE(img.isNull());
  const int w = img.width(), h = img.height();
  EXPECT_EQ(img.pixel(2, 2), 0xFFC0C0C0u);
  EXPECT_EQ(img.pixel(w - 3, h - 3), 0xFFC0C0C0u);
  // The mesh covers the centre; the texture's top half shows on the upper side.
  EXPECT_NE(img.pixel(w / 2, h / 2), 0xFFC0C0C0u);
  EXPECT_TRUE(reddish(img.pixel(w / 2, h * 40 / 100)))
      << std::hex << img.pixel(w / 2, h * 40 / 100);
  EXPECT_TRUE(bluish(img.pixel(w / 2, h * 60 / 100))) << std::hex << img.pixel(w / 2, h * 60 / 100);
  // The white frame is drawn, and goes when hidden.
  EXPECT_GT(countPixels(img, 0xFFFFFFFFu), 50);
  if (const QByteArray dir = qgetenv("TURNEL_SCREENSHOT_DIR"); !dir.isEmpty())
    img.save(QDir(QString::fromLocal8Bit(dir)).filePath("preview_start.png"));
  view.setFrameVisible(false);
  img = view.grabFramebuffer().convertToFormat(QImage::Format_RGB32);
  EXPECT_EQ(countPixels(img, 0xFFFFFFFFu), 0);

  // Nearer, the shape fills more of the view.
  const QRgb before = img.pixel(w / 2, h * 25 / 100);
  EXPECT_EQ(before, 0xFFC0C0C0u);
  view.setView(20, 30, -2);
  view.setFrameVisible(true);
  img = view.grabFramebuffer().convertToFormat(QImage::Format_RGB32);
  EXPECT_NE(img.pixel(w / 2, h * 25 / 100), 0xFFC0C0C0u);
  if (const QByteArray dir = qgetenv("TURNEL_SCREENSHOT_DIR"); !dir.isEmpty())
    img.save(QDir(QString::fromLocal8Bit(dir)).filePath("preview_near.png"));

  // With the program's own texture, for a person to look at.
  if (const QByteArray dir = qgetenv("TURNEL_SCREENSHOT_DIR"); !dir.isEmpty()) {
    TTextures tx;
    TextureSizeSet(tx, *scene.cs);
    TextureReset(tx, *scene.cs, PreviewOptions{}, TLatheMarks{});
    view.setTexture(tx.TexturePreview);
    view.setView(-25, 35, -3);
    view.resize(320, 320);
    view.grabFramebuffer().save(QDir(QString::fromLocal8Bit(dir)).filePath("preview_textured.png"));
    view.resize(200, 200);
    view.setView(20, 30, -2);
  }

  // An empty mesh leaves only the background and the lines.
  view.setMesh(TPreviewMesh{});
  img = view.grabFramebuffer().convertToFormat(QImage::Format_RGB32);
  EXPECT_EQ(img.pixel(w / 4, h / 3), 0xFFC0C0C0u);
}

// New positions of the same samples go to the GPU as the span of vertices that moved, and
// the picture is the one a whole new mesh gives; a mesh of other samples is taken whole.
TEST(PreviewViewRender, UpdatedPositionsDrawAsAWholeNewMesh) {
  if (!glAvailable()) GTEST_SKIP() << "no OpenGL context on this platform";
  RenderedScene before, after;
  CSNew(*before.cs, SCTYPE_SPHERE, 33, 33, {});
  PreviewMeshBuild(*before.cs, PreviewOptions{}, TObjectSize{}, before.mesh);
  *after.cs = *before.cs;
  for (int i = 0; i < 33; ++i)
    for (int j = 20; j < 24; ++j) after.cs->CP[i][j] = {0.8 * after.cs->CP[i][j][0], 0.5, 0.1};
  PreviewMeshBuild(*after.cs, PreviewOptions{}, TObjectSize{}, after.mesh);

  PreviewView patched, whole;
  for (PreviewView* v : {&patched, &whole}) {
    v->resize(160, 160);
    v->setTexture(twoBandTexture());
    v->show();
  }
  patched.setMesh(before.mesh);
  const QImage first = patched.grabFramebuffer();
  if (!patched.glReady()) GTEST_SKIP() << "GL set-up failed: " << patched.glError().toStdString();
  EXPECT_EQ(patched.lastVerticesSent(), before.mesh.Vertices.size());
  patched.updateMesh(after.mesh);
  const QImage img = patched.grabFramebuffer().convertToFormat(QImage::Format_RGB32);
  // Rows 20..23 of the grid are the vertex rows 9..12 of the mesh (top row first).
  EXPECT_EQ(patched.lastVerticesSent(), 4u * 33u);
  EXPECT_EQ(patched.vertices(), after.mesh.Vertices);
  whole.setMesh(after.mesh);
  EXPECT_EQ(img, whole.grabFramebuffer().convertToFormat(QImage::Format_RGB32));
  EXPECT_NE(img, first.convertToFormat(QImage::Format_RGB32));
  // Nothing moved: nothing is sent.
  patched.updateMesh(after.mesh);
  patched.grabFramebuffer();
  EXPECT_EQ(patched.lastVerticesSent(), 0u);

  // Other samples (the view level changed): the whole mesh.
  PreviewOptions middle;
  middle.ViewLevel = 2;
  PreviewMeshBuild(*after.cs, middle, TObjectSize{}, after.mesh);
  patched.updateMesh(after.mesh);
  EXPECT_EQ(patched.vertices(), after.mesh.Vertices);
  patched.grabFramebuffer();
  EXPECT_EQ(patched.lastVerticesSent(), after.mesh.Vertices.size());
}

TEST(PreviewViewRender, BadIndicesAreDropped) {
  if (!glAvailable()) GTEST_SKIP() << "no OpenGL context on this platform";
  std::vector<TPreviewVertex> v = {{-1, -1, 0, 0, 0}, {1, -1, 0, 1, 0}, {0, 1, 0, 0, 1}};
  PreviewView view;
  view.resize(100, 100);
  view.setMesh(v, {0, 1, 2, 0, 1, 7, 2});  // second triangle out of range, one stray index
  view.show();
  const QImage img = view.grabFramebuffer();
  if (!view.glReady()) GTEST_SKIP();
  EXPECT_FALSE(img.isNull());
}

TEST(PreviewViewRender, FullSizeGridBeyondSixteenBitIndices) {
  if (!glAvailable()) GTEST_SKIP() << "no OpenGL context on this platform";
  RenderedScene scene;
  CSNew(*scene.cs, SCTYPE_CYLINDER, 257, 257, {});
  PreviewMeshBuild(*scene.cs, PreviewOptions{}, TObjectSize{}, scene.mesh);
  ASSERT_GT(scene.mesh.Vertices.size(), 65536u);
  PreviewView view;
  view.resize(120, 120);
  view.setMesh(scene.mesh);
  view.setTexture(twoBandTexture());
  view.show();
  const QImage img = view.grabFramebuffer().convertToFormat(QImage::Format_RGB32);
  if (!view.glReady()) GTEST_SKIP();
  // The cylinder's whole side shows: red above the middle, blue below.
  EXPECT_TRUE(reddish(img.pixel(60, 45))) << std::hex << img.pixel(60, 45);
  EXPECT_TRUE(bluish(img.pixel(60, 75))) << std::hex << img.pixel(60, 75);
}

}  // namespace
}  // namespace turnel
