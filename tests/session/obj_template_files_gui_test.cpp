// OBJ meshes and lathe templates through the by-extension dispatch.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstring>

#include "files/file_naming.h"
#include "files/user_prompt.h"
#include "saving.h"
#include "session/shape_files.h"
#include "settings/settings.h"

using namespace turnel;

namespace {

// Saves and reads both keep MaximizeWithSymmetry off, so a grid read back can be compared point by
// point with the one saved.
class ObjTemplateFiles : public ::testing::Test, protected Saving {
 protected:
  void SetUp() override {
    settings.MaximizeWithSymmetry = false;  // the saves; read_ reads the same way
    CSNew(*cs, SCTYPE_TORUS, 9, 17, {});
  }
  // The reads: "MaximizeWithSymmetry" off, as the saves.
  const ShapeReadOptions read_{.maximizeWithSymmetry = false};
  QByteArray readAll(const QString& p) {
    QFile f(p);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  }
  // Counts the tokens of the first "f " line minus the "f" itself, so "f 1/1 2/2 3/3" gives 3.
  // trimmed drops a trailing \r or space that would otherwise add a token; it gives 0 when there
  // is no face line.
  int faceCorners(const QString& p) {
    for (const QByteArray& l : readAll(p).split('\n'))
      if (l.startsWith("f ")) return int(l.trimmed().split(' ').size()) - 1;
    return 0;
  }

  QTemporaryDir dir;
  std::unique_ptr<TCS> cs = NewTCS();
};

}  // namespace

// The extension lookup ignores case. OBJ gives the same row for reading and for saving, while a
// template has a row only for reading.
TEST_F(ObjTemplateFiles, RowsByExtension) {
  for (const char* name : {"a.obj", "a.OBJ", "b.Obj"}) {
    const auto* f = FindShapeFormat(name);
    ASSERT_NE(f, nullptr) << name;
    EXPECT_STREQ(f->name, "OBJ File");
    EXPECT_EQ(ShapeFormatForSave(name), f);
  }
  const auto* t = FindShapeFormat("profile.TXT");
  ASSERT_NE(t, nullptr);
  EXPECT_STREQ(t->name, "TURNEL Template");
  EXPECT_EQ(ShapeFormatForSave("profile.txt"), nullptr);  // templates are only read
}

// The default save writes triangles; objQuads switches the faces to four corners.
TEST_F(ObjTemplateFiles, SaveTrianglesOrQuadranglesAndReadBack) {
  const QString tri = dir.filePath("tri.obj");
  QString saved, error;
  ASSERT_EQ(SaveShapeFile(*cs, tri, saving(), &error, &saved), SaveStatus::Saved)
      << error.toStdString();
  EXPECT_EQ(saved, tri);
  EXPECT_EQ(faceCorners(tri), 3);
  // Without a texture from the caller the shape's initial grid texture is written.
  EXPECT_EQ(QImage(dir.filePath("tri.png")).size(), QSize(8 * 16, 16 * 16));

  SaveOptions quads = saving();
  quads.objQuads = true;
  const QString quad = dir.filePath("quad.obj");
  ASSERT_EQ(SaveShapeFile(*cs, quad, quads, &error, &saved), SaveStatus::Saved);
  EXPECT_EQ(faceCorners(quad), 4);

  // A fresh grid is read back: type, sizes and every coordinate must match the saved torus within
  // 1e-8.
  auto back = NewTCS();
  LoadInfo info;
  ASSERT_TRUE(LoadShapeFile(*back, quad, kDefaultType, &error, &info, read_))
      << error.toStdString();
  EXPECT_EQ(info.formatName, "OBJ File");
  EXPECT_EQ(QFileInfo(info.textureFile).fileName(), "quad.png");
  EXPECT_EQ(back->ScType, SCTYPE_TORUS);
  EXPECT_EQ(back->CPMaxI, 9);
  EXPECT_EQ(back->CPMaxJ, 17);
  for (int i = 0; i < 9; ++i)
    for (int j = 0; j < 17; ++j)
      for (int c = 0; c < 3; ++c) EXPECT_NEAR(back->CP[i][j][c], cs->CP[i][j][c], 1e-8);

  // A texture the material names but that is gone is not reported.
  QFile::remove(dir.filePath("quad.png"));
  // The load still succeeds with the texture gone; only textureFile is left empty.
  ASSERT_TRUE(LoadShapeFile(*back, quad, kDefaultType, &error, &info, read_));
  EXPECT_TRUE(info.textureFile.isEmpty());
}

// The first save takes n.obj. With FileOverWrite off, the second finds it taken and moves the
// whole set to n_001, the png included.
TEST_F(ObjTemplateFiles, SaveGivesTheNumberedName) {
  settings.FileOverWrite = false;
  QString saved, error;
  const QString p = dir.filePath("n.obj");
  ASSERT_EQ(SaveShapeFile(*cs, p, saving(), &error, &saved), SaveStatus::Saved);
  ASSERT_EQ(SaveShapeFile(*cs, p, saving(), &error, &saved), SaveStatus::Saved);
  EXPECT_EQ(saved, dir.filePath("n_001.obj"));
  EXPECT_TRUE(QFileInfo::exists(dir.filePath("n_001.png")));
}

TEST_F(ObjTemplateFiles, UnreadableFilesKeepTheShape) {
  // Copies the state so that after each failed load the points can be compared byte for byte.
  auto before = std::make_unique<TCS>(*cs);
  QFile f(dir.filePath("bad.obj"));
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  // The face repeats vertex 1 three times, and this must make the load fail.
  f.write("v 1 2 3\nf 1 1 1\n");
  f.close();
  QString error;
  EXPECT_FALSE(LoadShapeFile(*cs, dir.filePath("bad.obj"), kDefaultType, &error, nullptr, read_));
  EXPECT_TRUE(error.contains("bad.obj")) << error.toStdString();
  EXPECT_EQ(std::memcmp(&cs->CP, &before->CP, sizeof cs->CP), 0);
  EXPECT_EQ(cs->CPMaxJ, 17);

  // Cleared so that the next check proves the template failure wrote its own message.
  error.clear();
  EXPECT_FALSE(LoadShapeFile(*cs, QStringLiteral(TURNEL_TEST_DATA "/template/short_line.txt"),
                             kDefaultType, &error, nullptr, read_));
  EXPECT_FALSE(error.isEmpty());
  EXPECT_EQ(std::memcmp(&cs->CP, &before->CP, sizeof cs->CP), 0);
}

// A template replaces the torus from SetUp with a 33 x 33 sphere.
TEST_F(ObjTemplateFiles, TemplateOpensAsSphere) {
  QString error;
  LoadInfo info;
  ASSERT_TRUE(LoadShapeFile(*cs, QStringLiteral(TURNEL_TEST_DATA "/template/vase_v3_33.txt"),
                            kDefaultType, &error, &info, read_))
      << error.toStdString();
  EXPECT_EQ(info.formatName, "TURNEL Template");
  EXPECT_EQ(cs->ScType, SCTYPE_SPHERE);
  EXPECT_EQ(cs->CPMaxI, 33);
  EXPECT_EQ(cs->CPMaxJ, 33);
}
