#include "app/preview_view.h"

#include <QMouseEvent>
#include <QOpenGLContext>
#include <QOpenGLShaderProgram>
#include <QWheelEvent>

#include <algorithm>
#include <cstddef>
#include <cstring>

#include "preview/texture_shrink.h"

namespace turnel {

namespace {

// Shaders kept to the common subset of desktop GLSL 1.10 and GLSL ES 1.00, so that any
// GL 2.1 or ES 2 context (software rasterisers included) runs them.
const char* const kMeshVertex = R"(
attribute vec3 aPos;
attribute vec2 aUV;
uniform mat4 uMvp;
varying vec2 vUV;
void main() {
  vUV = aUV;
  gl_Position = uMvp * vec4(aPos, 1.0);
}
)";

const char* const kMeshFragment = R"(
#ifdef GL_ES
precision mediump float;
#endif
uniform sampler2D uTex;
varying vec2 vUV;
void main() {
  vec4 c = texture2D(uTex, vUV);
  if (c.a < 0.004) discard;
  gl_FragColor = c;
}
)";

const char* const kLineVertex = R"(
attribute vec3 aPos;
attribute vec4 aColor;
uniform mat4 uMvp;
varying vec4 vColor;
void main() {
  vColor = aColor;
  gl_Position = uMvp * vec4(aPos, 1.0);
}
)";

const char* const kLineFragment = R"(
#ifdef GL_ES
precision mediump float;
#endif
varying vec4 vColor;
void main() {
  gl_FragColor = vColor;
}
)";

constexpr float kFieldOfView = 45.0f;  // vertical, degrees
constexpr float kAxisOpacity = 0.8f;

bool isPowerOfTwo(int v) { return v > 0 && (v & (v - 1)) == 0; }

void pushLine(std::vector<float>& out, QVector3D a, QVector3D b, QRgb argb, float opacity) {
  const float r = qRed(argb) / 255.0f, g = qGreen(argb) / 255.0f, bl = qBlue(argb) / 255.0f;
  const float al = qAlpha(argb) / 255.0f * opacity;
  for (const QVector3D& p : {a, b}) {
    out.insert(out.end(), {p.x(), p.y(), p.z(), r, g, bl, al});
  }
}

}  // namespace

PreviewView::PreviewView(QWidget* parent) : QOpenGLWidget(parent) {
  setMinimumSize(64, 64);
  setFocusPolicy(Qt::ClickFocus);
  rebuildLines();
}

PreviewView::~PreviewView() {
  if (context()) {
    // The base class destroys the context after this object is gone: release now and
    // drop the connection that would otherwise call back into a half-destroyed view.
    disconnect(context(), nullptr, this, nullptr);
    makeCurrent();
    releaseGL();
    doneCurrent();
  }
}

void PreviewView::setMesh(const TPreviewMesh& mesh) {
  setMesh(mesh.Vertices, mesh.Indices);
  samplesI_ = mesh.nI;
  samplesJ_ = mesh.nJ;
}

void PreviewView::updateMesh(const TPreviewMesh& mesh) {
  const std::size_t n = mesh.Vertices.size();
  if (mesh.nI != samplesI_ || mesh.nJ != samplesJ_ || samplesI_ == 0 || n != vertices_.size() ||
      n != std::size_t(mesh.nI) * std::size_t(mesh.nJ)) {
    setMesh(mesh);
    return;
  }
  // The span from the first to the last vertex that moved.
  auto same = [](const TPreviewVertex& a, const TPreviewVertex& b) {
    return std::memcmp(&a, &b, sizeof(TPreviewVertex)) == 0;
  };
  std::size_t lo = 0;
  while (lo < n && same(vertices_[lo], mesh.Vertices[lo])) ++lo;
  if (lo == n) return;
  std::size_t hi = n;
  while (hi > lo && same(vertices_[hi - 1], mesh.Vertices[hi - 1])) --hi;
  std::copy(mesh.Vertices.begin() + std::ptrdiff_t(lo), mesh.Vertices.begin() + std::ptrdiff_t(hi),
            vertices_.begin() + std::ptrdiff_t(lo));
  if (dirtyLo_ < dirtyHi_) {
    dirtyLo_ = std::min(dirtyLo_, lo);
    dirtyHi_ = std::max(dirtyHi_, hi);
  } else {
    dirtyLo_ = lo;
    dirtyHi_ = hi;
  }
  update();
}

void PreviewView::setMesh(const std::vector<TPreviewVertex>& vertices,
                          const std::vector<std::uint32_t>& indices) {
  vertices_ = vertices;
  samplesI_ = samplesJ_ = 0;
  dirtyLo_ = dirtyHi_ = 0;
  indices_.clear();
  indices_.reserve(indices.size());
  const std::size_t n = vertices.size();
  for (std::size_t k = 0; k + 2 < indices.size(); k += 3) {
    if (indices[k] < n && indices[k + 1] < n && indices[k + 2] < n)
      indices_.insert(indices_.end(), {indices[k], indices[k + 1], indices[k + 2]});
  }
  meshDirty_ = true;
  update();
}

int PreviewView::textureMaxSide() const {
  const double ratio = devicePixelRatioF();
  const int view = int(std::max(width(), height()) * ratio);
  return std::max(kMinTextureSide, kTexelsPerViewPixel * view);
}

void PreviewView::setTexture(const QImage& image) {
  // Reduced here, so that the view holds no share of the caller's bitmap: the session
  // rewrites that in place after the next edit, which a share would turn into a copy.
  const int factor =
      image.isNull() ? 1 : TextureShrinkFactor(image.width(), image.height(), textureMaxSide());
  if (factor > 1 && image.depth() == 32)
    TextureShrinkInto(image, factor, texture_);
  else
    texture_ = image;
  textureDirty_ = true;
  update();
}

void PreviewView::setFrameSize(const TDbl3D& sizeToMax) {
  frameSize_ = sizeToMax;
  rebuildLines();
  update();
}

void PreviewView::setFrameVisible(bool visible) {
  frameVisible_ = visible;
  rebuildLines();
  update();
}

void PreviewView::setView(double rotationX, double rotationY, double cameraZ) {
  rotX_ = rotationX;
  rotY_ = rotationY;
  cameraZ_ = cameraZ;
  update();
}

void PreviewView::rebuildLines() {
  lineData_.clear();
  // Axis lines through the centre, two units each way: the positive half of each
  // shape axis bright (x red, y lime, z blue), the negative half dark. Shape z points
  // up, which is the scene's -Y.
  const QVector3D o(0, 0, 0);
  pushLine(lineData_, o, QVector3D(0, -2, 0), 0xFF2222FF, kAxisOpacity);
  pushLine(lineData_, o, QVector3D(0, 0, 2), 0xFF00FF00, kAxisOpacity);
  pushLine(lineData_, o, QVector3D(2, 0, 0), 0xFFFF0000, kAxisOpacity);
  pushLine(lineData_, o, QVector3D(0, 2, 0), 0xFF000022, kAxisOpacity);
  pushLine(lineData_, o, QVector3D(0, 0, -2), 0xFF002200, kAxisOpacity);
  pushLine(lineData_, o, QVector3D(-2, 0, 0), 0xFF220000, kAxisOpacity);
  if (!frameVisible_) return;
  // The frame: the object's box in the same mapping as the mesh (shape x -> X,
  // shape z -> -Y, shape y -> Z), so that it encloses the shape whatever its size.
  const float hx = float(frameSize_[0]), hy = float(frameSize_[2]), hz = float(frameSize_[1]);
  QVector3D c[8];
  for (int k = 0; k < 8; ++k)
    c[k] = QVector3D((k & 1) ? hx : -hx, (k & 2) ? hy : -hy, (k & 4) ? hz : -hz);
  static const int edges[12][2] = {{0, 1}, {2, 3}, {4, 5}, {6, 7}, {0, 2}, {1, 3},
                                   {4, 6}, {5, 7}, {0, 4}, {1, 5}, {2, 6}, {3, 7}};
  for (const auto& e : edges) pushLine(lineData_, c[e[0]], c[e[1]], 0xFFFFFFFF, 1.0f);
}

QMatrix4x4 PreviewView::meshToClip() const {
  const float aspect = height() > 0 ? float(width()) / float(height()) : 1.0f;
  QMatrix4x4 projection;
  projection.perspective(kFieldOfView, aspect, 0.05f, 100.0f);
  // The scene's camera looks along +Z with -Y up; GL's looks along -Z with +Y up.
  QMatrix4x4 toGL;
  toGL.scale(1, -1, -1);
  // Inverse of the camera's placement: DummyY, then DummyX, then the camera offset.
  QMatrix4x4 view;
  view.translate(0, 0, float(-cameraZ_));
  view.rotate(float(-rotX_), 1, 0, 0);
  view.rotate(float(-rotY_), 0, 1, 0);
  QMatrix4x4 content;
  content.rotate(90, 0, 1, 0);
  return projection * toGL * view * content;
}

void PreviewView::initializeGL() {
  initializeOpenGLFunctions();
  connect(context(), &QOpenGLContext::aboutToBeDestroyed, this, [this] {
    makeCurrent();
    releaseGL();
    doneCurrent();
  });
  glReady_ = false;
  glError_.clear();

  meshProgram_ = new QOpenGLShaderProgram;
  lineProgram_ = new QOpenGLShaderProgram;
  bool ok = meshProgram_->addShaderFromSourceCode(QOpenGLShader::Vertex, kMeshVertex) &&
            meshProgram_->addShaderFromSourceCode(QOpenGLShader::Fragment, kMeshFragment);
  if (ok) {
    meshProgram_->bindAttributeLocation("aPos", 0);
    meshProgram_->bindAttributeLocation("aUV", 1);
    ok = meshProgram_->link();
  }
  if (!ok) glError_ = meshProgram_->log();
  if (ok) {
    ok = lineProgram_->addShaderFromSourceCode(QOpenGLShader::Vertex, kLineVertex) &&
         lineProgram_->addShaderFromSourceCode(QOpenGLShader::Fragment, kLineFragment);
    if (ok) {
      lineProgram_->bindAttributeLocation("aPos", 0);
      lineProgram_->bindAttributeLocation("aColor", 1);
      ok = lineProgram_->link();
    }
    if (!ok) glError_ = lineProgram_->log();
  }
  if (!ok) return;

  glGenBuffers(1, &vbo_);
  glGenBuffers(1, &ibo_);
  glGenTextures(1, &texId_);
  QOpenGLContext* ctx = context();
  indices32_ = !ctx->isOpenGLES() || ctx->format().majorVersion() >= 3 ||
               ctx->hasExtension("GL_OES_element_index_uint");
  meshDirty_ = true;
  textureDirty_ = true;
  glReady_ = true;
}

void PreviewView::releaseGL() {
  if (vbo_) glDeleteBuffers(1, &vbo_);
  if (ibo_) glDeleteBuffers(1, &ibo_);
  if (texId_) glDeleteTextures(1, &texId_);
  vbo_ = ibo_ = texId_ = 0;
  delete meshProgram_;
  delete lineProgram_;
  meshProgram_ = lineProgram_ = nullptr;
  glReady_ = false;
}

void PreviewView::resizeGL(int, int) {}

void PreviewView::uploadPositions() {
  // Only a mesh drawn through its index buffer is patched in place.
  lastVerticesSent_ = dirtyHi_ - dirtyLo_;
  glBindBuffer(GL_ARRAY_BUFFER, vbo_);
  glBufferSubData(GL_ARRAY_BUFFER, GLintptr(dirtyLo_ * sizeof(TPreviewVertex)),
                  GLsizeiptr(lastVerticesSent_ * sizeof(TPreviewVertex)),
                  vertices_.data() + dirtyLo_);
  glBindBuffer(GL_ARRAY_BUFFER, 0);
  dirtyLo_ = dirtyHi_ = 0;
}

void PreviewView::uploadMesh() {
  meshDirty_ = false;
  drawExpanded_ = false;
  dirtyLo_ = dirtyHi_ = 0;
  lastVerticesSent_ = vertices_.size();
  glBindBuffer(GL_ARRAY_BUFFER, vbo_);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo_);
  if (indices32_) {
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(vertices_.size() * sizeof(TPreviewVertex)),
                 vertices_.data(), GL_STATIC_DRAW);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(indices_.size() * sizeof(std::uint32_t)),
                 indices_.data(), GL_STATIC_DRAW);
  } else if (vertices_.size() <= 65536) {
    std::vector<std::uint16_t> small(indices_.begin(), indices_.end());
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(vertices_.size() * sizeof(TPreviewVertex)),
                 vertices_.data(), GL_STATIC_DRAW);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(small.size() * sizeof(std::uint16_t)),
                 small.data(), GL_STATIC_DRAW);
  } else {
    // More vertices than 16-bit indices reach: send every triangle's corners.
    std::vector<TPreviewVertex> expanded;
    expanded.reserve(indices_.size());
    for (std::uint32_t i : indices_) expanded.push_back(vertices_[i]);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(expanded.size() * sizeof(TPreviewVertex)),
                 expanded.data(), GL_STATIC_DRAW);
    drawExpanded_ = true;
  }
  indexCount_ = int(indices_.size());
  glBindBuffer(GL_ARRAY_BUFFER, 0);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
}

void PreviewView::uploadTexture() {
  textureDirty_ = false;
  QImage img = texture_;
  if (img.isNull()) {
    img = QImage(1, 1, QImage::Format_RGBA8888);
    img.fill(Qt::white);
  }
  GLint maxSize = 2048;
  glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSize);
  if (img.width() > maxSize || img.height() > maxSize)
    img = img.scaled(std::min(img.width(), int(maxSize)), std::min(img.height(), int(maxSize)),
                     Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  // Desktop OpenGL takes the bitmap's own blue-green-red-alpha bytes as they are: at
  // 257 x 257 points the texture is 4096 x 4096, and a conversion pass per edit shows.
  const bool bgra = !context()->isOpenGLES() && img.format() == QImage::Format_ARGB32 &&
                    img.bytesPerLine() == img.width() * 4;
  if (!bgra) img = img.convertToFormat(QImage::Format_RGBA8888);
  // Row 0 of the picture is the top of the shape (v = 0), so rows go up unflipped.
  glBindTexture(GL_TEXTURE_2D, texId_);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, img.width(), img.height(), 0, bgra ? GL_BGRA : GL_RGBA,
               GL_UNSIGNED_BYTE, img.constBits());
  // Mip levels keep the one-pixel grid lines of the texture from flickering at a
  // distance; ES 2 allows them only for power-of-two sizes.
  const bool mipmaps = !context()->isOpenGLES() || context()->format().majorVersion() >= 3 ||
                       (isPowerOfTwo(img.width()) && isPowerOfTwo(img.height()));
  if (mipmaps) glGenerateMipmap(GL_TEXTURE_2D);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER,
                  mipmaps ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glBindTexture(GL_TEXTURE_2D, 0);
}

void PreviewView::paintGL() {
  const QColor bg = QColor::fromRgba(kBackground);
  glClearColor(bg.redF(), bg.greenF(), bg.blueF(), 1.0f);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  if (!glReady_) return;
  lastVerticesSent_ = 0;
  if (meshDirty_)
    uploadMesh();
  else if (dirtyLo_ < dirtyHi_ && drawExpanded_)
    uploadMesh();  // every triangle's corners are sent anyway
  else if (dirtyLo_ < dirtyHi_)
    uploadPositions();
  if (textureDirty_) uploadTexture();

  const QMatrix4x4 mvp = meshToClip();
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  glDisable(GL_CULL_FACE);  // both sides: open shapes show their inside
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);

  if (indexCount_ > 0) {
    meshProgram_->bind();
    meshProgram_->setUniformValue("uMvp", mvp);
    meshProgram_->setUniformValue("uTex", 0);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, texId_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    glEnableVertexAttribArray(0);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(TPreviewVertex),
                          reinterpret_cast<const void*>(offsetof(TPreviewVertex, X)));
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(TPreviewVertex),
                          reinterpret_cast<const void*>(offsetof(TPreviewVertex, u)));
    if (drawExpanded_) {
      glDrawArrays(GL_TRIANGLES, 0, indexCount_);
    } else {
      glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo_);
      glDrawElements(GL_TRIANGLES, indexCount_, indices32_ ? GL_UNSIGNED_INT : GL_UNSIGNED_SHORT,
                     nullptr);
      glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    }
    glDisableVertexAttribArray(0);
    glDisableVertexAttribArray(1);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindTexture(GL_TEXTURE_2D, 0);
    meshProgram_->release();
  }

  if (!lineData_.empty()) {
    lineProgram_->bind();
    lineProgram_->setUniformValue("uMvp", mvp);
    glEnableVertexAttribArray(0);
    glEnableVertexAttribArray(1);
    // Client-side arrays: a few dozen floats, rebuilt only when the frame changes.
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 7 * sizeof(float), lineData_.data());
    glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, 7 * sizeof(float), lineData_.data() + 3);
    glDrawArrays(GL_LINES, 0, GLsizei(lineData_.size() / 7));
    glDisableVertexAttribArray(0);
    glDisableVertexAttribArray(1);
    lineProgram_->release();
  }
  glDisable(GL_BLEND);
  glDisable(GL_DEPTH_TEST);
}

void PreviewView::mousePressEvent(QMouseEvent* event) {
  pressPos_ = event->position().toPoint();
  pressRotX_ = rotX_;
  pressRotY_ = rotY_;
  event->accept();
}

void PreviewView::mouseMoveEvent(QMouseEvent* event) {
  if (!(event->buttons() & Qt::LeftButton)) return;
  const QPoint p = event->position().toPoint();
  // One degree per pixel, no limit.
  rotX_ = pressRotX_ - (p.y() - pressPos_.y());
  rotY_ = pressRotY_ + (p.x() - pressPos_.x());
  event->accept();
  update();
}

void PreviewView::wheelEvent(QWheelEvent* event) {
  // Touchpads send events without a vertical step (scroll phases, sideways moves);
  // they are not wheel steps and must not zoom.
  const int delta = event->angleDelta().y();
  if (delta == 0) {
    event->ignore();
    return;
  }
  double z = cameraZ_ * (delta > 0 ? 0.75 : 1.25);
  z = std::clamp(z, kFarthestCameraZ, kNearestCameraZ);
  cameraZ_ = z;
  event->accept();
  update();
}

}  // namespace turnel
