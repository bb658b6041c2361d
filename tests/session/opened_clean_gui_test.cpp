// A document that was just started on a file or opened, and not touched, has no unsaved
// changes: not after the first idle passes, and not after the window's first resize.
#include <gtest/gtest.h>
#include <QTemporaryDir>

#include <cstring>

#include "model/object_size.h"
#include "qstring_print.h"
#include "session/commands.h"
#include "session/session.h"
#include "settings/settings.h"

using namespace turnel;

namespace {

struct FileCase {
  const char* name;
  TScType type;
  int faces;     // around and up; 0 keeps the start sphere (33x33 points)
  bool octagon;  // shaped before saving, so that the file is no plain new shape
  int saveType;
};

const FileCase kFiles[] = {
    {"sphere.xml", SCTYPE_SPHERE, 0, false, kSaveXml},
    {"big.xml", SCTYPE_SPHERE, 256, false, kSaveXml},
    {"vase.xml", SCTYPE_SPHERE, 0, true, kSaveXml},
    {"pillar.xml", SCTYPE_CYLINDER, 32, true, kSaveXml},
    {"ring.xml", SCTYPE_TORUS, 32, false, kSaveXml},
    {"sphere.obj", SCTYPE_SPHERE, 0, false, kSaveObjQuads},
    {"vase.obj", SCTYPE_SPHERE, 0, true, kSaveObjTriangles},
    {"sphere.tga", SCTYPE_SPHERE, 0, false, kSaveTga},
    {"pillar.tga", SCTYPE_CYLINDER, 32, true, kSaveTga},
};

class OpenedClean : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(dir.isValid()); }

  // Writes the case's shape with a session of its own; returns the file written.
  QString write(const FileCase& c) {
    TSession maker;
    maker.ResizeView(640, 640);
    maker.Start();
    if (c.faces > 0) maker.NewShape(c.type, c.faces, c.faces);
    if (c.octagon) {
      ActionExecute(maker, TAction::AEditSelectAll);
      ActionExecute(maker, TAction::AShapeOctagon);
    }
    maker.Idle();
    QString error;
    const QString path = dir.filePath(QString::fromLatin1(c.name));
    EXPECT_EQ(maker.SaveFile(path, c.saveType, &error), SaveStatus::Saved) << error.toStdString();
    return maker.DocumentPath();  // a sculpt map may be written under another name
  }

  // What the window does once it is shown: a resize of the edit view, then idle passes
  // until nothing is pending.
  static void showWindow(TSession& s) {
    s.ResizeView(801, 577);
    for (int pass = 0; pass < 10 && s.IdlePending(); ++pass) s.Idle();
    EXPECT_FALSE(s.IdlePending());
  }

  QTemporaryDir dir;
};

}  // namespace

TEST_F(OpenedClean, StartedOnAFile) {
  for (const FileCase& c : kFiles) {
    SCOPED_TRACE(c.name);
    const QString path = write(c);
    TSession s;
    s.ResizeView(640, 640);
    s.Start(path);
    ASSERT_EQ(s.DocumentPath(), path);
    EXPECT_FALSE(s.IsModified()) << "right after the start";
    s.Idle();
    EXPECT_FALSE(s.IsModified()) << "after the first idle pass";
    // Before any resize, the preview already shows the file's shape.
    TPreviewMesh ref;
    PreviewMeshBuild(s.CS(), s.ViewPreviewOptions(), s.ObjectSize(), ref);
    EXPECT_EQ(s.Mesh().nI, ref.nI);
    EXPECT_EQ(s.Mesh().nJ, ref.nJ);
    ASSERT_EQ(s.Mesh().Vertices.size(), ref.Vertices.size());
    EXPECT_EQ(std::memcmp(s.Mesh().Vertices.data(), ref.Vertices.data(),
                          ref.Vertices.size() * sizeof(TPreviewVertex)),
              0);
    showWindow(s);
    EXPECT_FALSE(s.IsModified()) << "after the window was shown";
    // Nothing was done: nothing to undo, and the shape is the file's.
    EXPECT_FALSE(ActionUpdate(s, TAction::AEditUndo).enabled);
    // An edit and its undo come back to the same clean state.
    ActionExecute(s, TAction::AEditSelectAll);
    ActionExecute(s, TAction::AShapeOctagon);
    s.Idle();
    EXPECT_TRUE(s.IsModified());
    ActionExecute(s, TAction::AEditUndo);
    s.Idle();
    EXPECT_FALSE(s.IsModified());
  }
}

TEST_F(OpenedClean, Opened) {
  for (const FileCase& c : kFiles) {
    SCOPED_TRACE(c.name);
    const QString path = write(c);
    TSession s;
    s.ResizeView(640, 640);
    s.Start();
    s.NewShape(SCTYPE_PLANE, 8, 8);  // unlike every file here
    showWindow(s);
    ASSERT_FALSE(s.IsModified());
    QString error;
    ASSERT_TRUE(s.OpenFile(path, &error)) << error.toStdString();
    EXPECT_FALSE(s.IsModified()) << "right after opening";
    s.Idle();
    EXPECT_FALSE(s.IsModified()) << "after the first idle pass";
    showWindow(s);
    EXPECT_FALSE(s.IsModified()) << "after a resize";
    // Undo goes back to the shape before the open, which is not the file's.
    ASSERT_TRUE(ActionUpdate(s, TAction::AEditUndo).enabled);
    ActionExecute(s, TAction::AEditUndo);
    s.Idle();
    EXPECT_TRUE(s.IsModified());
    ActionExecute(s, TAction::AEditRedo);
    s.Idle();
    EXPECT_FALSE(s.IsModified());
  }
}
