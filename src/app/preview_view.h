// The 3-D preview: the shape's mesh under its texture, six axis lines and the frame
// cube on a silver background, seen by a camera that orbits the shape when the user
// drags and moves nearer or farther with the wheel.
#pragma once

#include <QImage>
#include <QMatrix4x4>
#include <QOpenGLFunctions>
#include <QOpenGLWidget>
#include <QPoint>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <vector>

#include "model/dbl3d.h"
#include "preview/preview_mesh.h"

class QOpenGLShaderProgram;

namespace turnel {

// Scene layout. Positions are in the scene's own axes: X right, Y down, Z away from the
// viewer; the mesh comes in these axes from PreviewMeshBuild. The content sits under a
// node turned 90 degrees about Y; the camera hangs at (0, 0, cameraZ) under two pivots,
// DummyY (turned about Y by horizontal drags) and DummyX (about X by vertical drags).
// Nothing in the scene is lit: the texture and the line colours show as they are.
class PreviewView : public QOpenGLWidget, protected QOpenGLFunctions {
  Q_OBJECT

 public:
  static constexpr double kStartCameraZ = -5.0;
  static constexpr double kNearestCameraZ = -2.0;
  // The wheel goes out as far as the start, so the first view can always be had again.
  static constexpr double kFarthestCameraZ = kStartCameraZ;
  static constexpr QRgb kBackground = 0xFFC0C0C0;  // silver

  explicit PreviewView(QWidget* parent = nullptr);
  ~PreviewView() override;

  // Replaces the mesh (vertex positions and texture coordinates, three indices per
  // triangle; indices outside the vertex array drop their triangle) and repaints.
  void setMesh(const TPreviewMesh& mesh);
  void setMesh(const std::vector<TPreviewVertex>& vertices,
               const std::vector<std::uint32_t>& indices);
  // New positions for the mesh shown, when `mesh` has the same samples (so the same
  // triangles and texture coordinates): only the vertices that changed are copied, and
  // only their span of the vertex buffer is sent at the next paint; the index buffer and
  // the texture stay. Any other mesh is taken whole, as setMesh takes it. Repaints when
  // something changed.
  void updateMesh(const TPreviewMesh& mesh);
  // How many vertices the last paint sent to the GPU (for tests): all of them after
  // setMesh, the changed span after updateMesh, 0 when the buffer was current.
  std::size_t lastVerticesSent() const { return lastVerticesSent_; }
  // The texture of the mesh (the preview texture bitmap); repaints. A null image shows
  // the mesh plain white. A big texture is kept halved (2 x 2 means, as mip levels are
  // made) while its sides exceed textureMaxSide().
  void setTexture(const QImage& image);
  // The largest texture side worth keeping at the view's present size: kTexelsPerViewPixel
  // texels per device pixel of its longer side, at least kMinTextureSide.
  int textureMaxSide() const;
  static constexpr int kTexelsPerViewPixel = 2;
  static constexpr int kMinTextureSide = 1024;
  // The texture as the view keeps it (for tests).
  const QImage& texture() const { return texture_; }
  // The mesh's vertices as the view keeps them (for tests).
  const std::vector<TPreviewVertex>& vertices() const { return vertices_; }

  // The frame cube spans 2 * sizeToMax of the shape's x, y and z, the box of the object
  // as the mesh shows it.
  void setFrameSize(const TDbl3D& sizeToMax);
  TDbl3D frameSize() const { return frameSize_; }
  void setFrameVisible(bool visible);
  bool frameVisible() const { return frameVisible_; }

  // View state: pivot angles in degrees and the camera's distance along its Z axis.
  double rotationX() const { return rotX_; }
  double rotationY() const { return rotY_; }
  double cameraZ() const { return cameraZ_; }
  void setView(double rotationX, double rotationY, double cameraZ);

  // False when the GL context could not be made or the shaders did not build
  // (then the view shows only its background); glError() tells why.
  bool glReady() const { return glReady_; }
  QString glError() const { return glError_; }

  // The full transform from mesh coordinates to clip space, for the current widget size.
  QMatrix4x4 meshToClip() const;

  QSize sizeHint() const override { return QSize(320, 320); }

 protected:
  void initializeGL() override;
  void resizeGL(int w, int h) override;
  void paintGL() override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;

 private:
  void releaseGL();
  void uploadMesh();
  void uploadPositions();
  void uploadTexture();
  void rebuildLines();

  // CPU copies, uploaded at the next paint (the context may not exist yet).
  std::vector<TPreviewVertex> vertices_;
  std::vector<std::uint32_t> indices_;
  QImage texture_;
  bool meshDirty_ = true;
  // The samples of the mesh setMesh took (0 x 0: arrays from elsewhere), and the span of
  // vertices that updateMesh changed since the last upload ([dirtyLo_, dirtyHi_)).
  int samplesI_ = 0, samplesJ_ = 0;
  std::size_t dirtyLo_ = 0, dirtyHi_ = 0;
  std::size_t lastVerticesSent_ = 0;
  bool textureDirty_ = true;

  TDbl3D frameSize_{1, 1, 1};
  bool frameVisible_ = true;

  double rotX_ = 0;  // DummyX about X, degrees
  double rotY_ = 0;  // DummyY about Y, degrees
  double cameraZ_ = kStartCameraZ;
  QPoint pressPos_;
  double pressRotX_ = 0;
  double pressRotY_ = 0;

  bool glReady_ = false;
  QString glError_;
  QOpenGLShaderProgram* meshProgram_ = nullptr;
  QOpenGLShaderProgram* lineProgram_ = nullptr;
  unsigned vbo_ = 0;
  unsigned ibo_ = 0;
  unsigned texId_ = 0;
  int indexCount_ = 0;
  bool indices32_ = true;        // false: the context takes only 16-bit indices
  bool drawExpanded_ = false;    // too many vertices for 16-bit indices: drawn unindexed
  std::vector<float> lineData_;  // x, y, z, r, g, b, a per line end
};

}  // namespace turnel
