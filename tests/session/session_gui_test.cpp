// The session as the window and the CLI drive it: commands, their enable rules, gestures
// and the undo steps they leave.
#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>

#include <cmath>
#include <cstring>
#include <functional>
#include <set>
#include <string>

#include "editor/range_warp.h"
#include "model/object_size.h"
#include "preview/texture_shrink.h"
#include "session/commands.h"
#include "session/session.h"
#include "settings/settings.h"
#include "settings/settings_store.h"

#include "answer_prompt.h"
#include "profile_file.h"

using namespace turnel;

namespace {

class SessionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    s = std::make_unique<TSession>();
    s->ResizeView(640, 640);
    s->Start();
    s->Idle();
  }

  bool run(TAction a) {
    const bool r = ActionExecute(*s, a);
    s->Idle();
    return r;
  }
  // Pixel of grid point (i, j) in the edit view.
  QPointF pixelOf(int i, int j) { return s->Page().ToScreen(s->Page().Project(s->CS().CP[i][j])); }
  TEditMouse mouse(QPointF p) {
    TEditMouse m;
    m.X = float(p.x());
    m.Y = float(p.y());
    return m;
  }
  void drag(QPointF from, QPointF to) {
    s->MouseDown(mouse(from));
    s->MouseMove(mouse((from + to) / 2));
    s->MouseMove(mouse(to));
    s->MouseUp(mouse(to));
    s->Idle();
  }

  std::unique_ptr<TSession> s;
};

double radius(const TDbl3D& p) { return std::hypot(p[0], p[1]); }

}  // namespace

TEST_F(SessionTest, StartsWithTheDefaultSphereAndNothingToUndo) {
  EXPECT_EQ(s->CS().CPMaxI, 33);
  EXPECT_EQ(s->CS().ScType, SCTYPE_SPHERE);
  EXPECT_EQ(s->Status()[0], "SculptType:SPHERE");
  EXPECT_EQ(s->Status()[1], "Aspect Ratio:32x32");
  EXPECT_EQ(s->Status()[2], "Sculpted Prim:Initial Data");
  EXPECT_EQ(s->Status()[3], "Texture:Initial Data");
  EXPECT_FALSE(ActionUpdate(*s, TAction::AEditUndo).enabled);
  EXPECT_FALSE(ActionUpdate(*s, TAction::AEditRedo).enabled);
  // Without a document file "Save Last" asks for a name; nothing was exported yet.
  EXPECT_EQ(ActionUpdate(*s, TAction::AFileSaveLast).caption, "Save Last");
  EXPECT_FALSE(ActionUpdate(*s, TAction::AFileExportAgain).enabled);
  EXPECT_EQ(s->Page().Image.size(), QSize(640, 640));
  EXPECT_EQ(s->Textures().TexturePreview.size(), QSize(512, 512));
  EXPECT_FALSE(s->Mesh().Vertices.empty());
}

TEST_F(SessionTest, SelectAllReverseAndUndoRestoreSelectionAndCount) {
  run(TAction::AEditSelectAll);
  EXPECT_EQ(s->CS().Count, 994);
  run(TAction::AEditSelectReverse);
  EXPECT_EQ(s->CS().Count, 0);
  run(TAction::AEditUndo);
  EXPECT_EQ(s->CS().Count, 994);
  run(TAction::AEditUndo);
  EXPECT_EQ(s->CS().Count, 0);
  EXPECT_FALSE(ActionUpdate(*s, TAction::AEditUndo).enabled);
  run(TAction::AEditRedo);
  EXPECT_EQ(s->CS().Count, 994);
}

TEST_F(SessionTest, EnableRulesFollowTheSelectionAndType) {
  TCS& cs = s->CS();
  cs.SP[s->Page().CrSide][12] = true;
  CSCountSelected(cs);
  for (TAction a : {TAction::AEditRotate0, TAction::AEditAlignH, TAction::AEditMagnet,
                    TAction::AEditSmoothGauss}) {
    EXPECT_FALSE(ActionUpdate(*s, a).enabled) << ActionDef(a).caption;
    EXPECT_FALSE(ActionExecute(*s, a)) << ActionDef(a).caption;
  }
  cs.SP[s->Page().CrSide][14] = true;
  CSCountSelected(cs);
  EXPECT_TRUE(ActionUpdate(*s, TAction::AEditRotate0).enabled);
  EXPECT_TRUE(ActionUpdate(*s, TAction::AEditMagnet).enabled);
  EXPECT_FALSE(ActionUpdate(*s, TAction::AEditSmoothGauss).enabled);
  EXPECT_FALSE(ActionUpdate(*s, TAction::AEditEqCurves).enabled);

  EXPECT_TRUE(ActionUpdate(*s, TAction::AShapeCushion).enabled);
  s->NewShape(SCTYPE_CYLINDER, 32, 32);
  EXPECT_FALSE(ActionUpdate(*s, TAction::AShapeCushion).enabled);
  EXPECT_TRUE(ActionUpdate(*s, TAction::AShapeBevel).enabled);
  s->NewShape(SCTYPE_TORUS, 32, 32);
  EXPECT_FALSE(ActionUpdate(*s, TAction::AShapeFillPillar).enabled);
  s->NewShape(SCTYPE_PLANE, 32, 32);
  EXPECT_FALSE(ActionUpdate(*s, TAction::AEditTwist0).visible);
}

TEST_F(SessionTest, DragOfAProfilePointIsCarriedToEveryColumnAndUndoneInOneStep) {
  TCS& cs = s->CS();
  const int side = s->Page().CrSide;
  const int j = 16;
  const double before = radius(cs.CP[side][j]);
  const QPointF p = pixelOf(side, j);
  drag(p, p + QPointF(40, 0));
  const double after = radius(cs.CP[side][j]);
  EXPECT_GT(std::fabs(after - before), 0.05);
  for (int i = 0; i < cs.CPMaxI - 1; ++i) EXPECT_NEAR(radius(cs.CP[i][j]), after, 1e-9) << i;
  EXPECT_TRUE(ActionUpdate(*s, TAction::AEditUndo).enabled);
  run(TAction::AEditUndo);
  for (int i = 0; i < cs.CPMaxI - 1; ++i) EXPECT_NEAR(radius(cs.CP[i][j]), before, 1e-12) << i;
}

TEST_F(SessionTest, LockedPointsStayWhenTheSelectionIsDragged) {
  TCS& cs = s->CS();
  const int side = s->Page().CrSide;
  cs.SP[side][15] = cs.SP[side][16] = true;
  CSCountSelected(cs);
  cs.SP[side][15] = true;
  run(TAction::AEditLock);  // both locked
  cs.SP[side][15] = false;
  cs.SP[side][16] = false;
  cs.RP[side][16] = false;  // unlock 16 only
  CSCountSelected(cs);
  const TDbl3D locked = cs.CP[side][15];
  const QPointF p = pixelOf(side, 15);
  // Box-select both points, then drag one of them.
  s->MouseDown(mouse(p + QPointF(-30, -60)));
  s->MouseMove(mouse(p + QPointF(30, 60)));
  s->MouseUp(mouse(p + QPointF(30, 60)));
  s->Idle();
  ASSERT_GE(cs.Count, 2);
  const QPointF q = pixelOf(side, 16);
  drag(q, q + QPointF(30, 0));
  EXPECT_EQ(cs.CP[side][15], locked);
  EXPECT_NE(radius(cs.CP[side][16]), 0.75);
}

TEST_F(SessionTest, MaximizeWithASelectionLeavesTwoUndoSteps) {
  TCS& cs = s->CS();
  cs.SP[3][10] = cs.SP[3][11] = true;
  CSCountSelected(cs);
  CSSnapshot(cs);
  UBufPush(s->UndoRing(), cs);
  run(TAction::AEditMaximize);
  EXPECT_EQ(cs.Count, 0);
  EXPECT_DOUBLE_EQ(cs.CP[0][16][0], 0.9921875);
  run(TAction::AEditUndo);
  EXPECT_EQ(cs.Count, 0);
  EXPECT_DOUBLE_EQ(cs.CP[0][16][0], 0.75);
  run(TAction::AEditUndo);
  EXPECT_EQ(cs.Count, 2);
}

TEST_F(SessionTest, UndoAcrossNewRestoresSizeAndTexture) {
  s->NewShape(SCTYPE_SPHERE, 16, 64);
  EXPECT_EQ(s->CS().CPMaxI, 17);
  EXPECT_EQ(s->CS().CPMaxJ, 65);
  EXPECT_EQ(s->Status()[1], "Aspect Ratio:16x64");
  EXPECT_EQ(s->Textures().TextureImage.size(), QSize(256, 1024));
  run(TAction::AEditUndo);
  EXPECT_EQ(s->CS().CPMaxI, 33);
  EXPECT_EQ(s->CS().PoleRows, 8);
  EXPECT_EQ(s->Textures().TextureImage.size(), QSize(512, 512));
  EXPECT_EQ(s->Textures().TexturePreview.size(), QSize(512, 512));
  EXPECT_EQ(s->Status()[1], "Aspect Ratio:32x32");
}

TEST_F(SessionTest, LevelOfDetailSetsBothLevels) {
  run(TAction::AViewLOD3);
  EXPECT_EQ(s->SettingsRecord().ViewLevel, 4);
  EXPECT_EQ(s->SettingsRecord().EditLevel, 4);
  EXPECT_TRUE(ActionUpdate(*s, TAction::AViewLOD3).checked);
  run(TAction::AViewLOD1);
  EXPECT_EQ(s->SettingsRecord().ViewLevel, 1);
  EXPECT_EQ(s->SettingsRecord().EditLevel, 1);
}

TEST_F(SessionTest, GroupCommandsAndUndo) {
  TCS& cs = s->CS();
  cs.SP[2][5] = cs.SP[3][5] = true;
  CSCountSelected(cs);
  run(TAction::AEditGroup);
  EXPECT_EQ(cs.GP[2][5], 0);
  EXPECT_EQ(cs.GP[3][5], 0);
  // A command that changes nothing stores no state: one Undo goes back past the Group.
  run(TAction::AEditUnlockAll);
  run(TAction::AEditUndo);
  EXPECT_EQ(cs.GP[3][5], -1);
  run(TAction::AEditRedo);
  EXPECT_EQ(cs.GP[3][5], 0);
  run(TAction::AEditUngroupAll);
  EXPECT_EQ(cs.GP[2][5], -1);
  run(TAction::AEditUndo);
  EXPECT_EQ(cs.GP[3][5], 0);
}

TEST_F(SessionTest, IdleCollapsesRequestsIntoOnePass) {
  s->RequestMesh();
  s->CS().SP[3][3] = true;  // something for the texture's overlay to show
  s->RefreshTexture();
  s->RequestView(ViewRedraw::Full);
  const TIdleResult r = s->Idle();
  EXPECT_TRUE(r.meshRebuilt);
  EXPECT_TRUE(r.textureChanged);
  EXPECT_TRUE(r.viewPainted);
  EXPECT_FALSE(s->IdlePending());
  const TIdleResult again = s->Idle();
  EXPECT_FALSE(again.meshRebuilt || again.textureChanged || again.viewPainted);
}

// The overlay is drawn from the selection, locks, marks and grid, not from the positions:
// the release of a drag that moved points has no texture to draw again, a change of the
// selection has.
TEST_F(SessionTest, TextureIsDrawnAgainOnlyWhenItsOverlayChanged) {
  const QImage before = s->PreviewTexture().copy();
  s->CS().CP[3][3][0] += 0.25;
  s->RefreshTexture();
  EXPECT_FALSE(s->Idle().textureChanged);
  EXPECT_EQ(s->PreviewTexture(), before);
  s->CS().RP[3][3] = true;
  s->RefreshTexture();
  EXPECT_TRUE(s->Idle().textureChanged);
  EXPECT_NE(s->PreviewTexture(), before);
  // A new template is drawn whatever the overlay.
  s->NewShape(SCTYPE_SPHERE, 32, 32);
  EXPECT_TRUE(s->Idle().textureChanged);
}

// Every way the session's settings change hands the lathe page the options it works with:
// the front end's record, the Setup dialog's OK, the script's `set` and the menus.
TEST_F(SessionTest, EverySettingsChangeReachesThePage) {
  Settings changed = s->SettingsRecord();
  changed.PointerSize = 7;
  changed.GaussRadius = 2;
  changed.TwistDegreeF = 30;
  changed.Crystallized = true;
  const struct {
    const char* how;
    std::function<void(TSession&)> change;
  } cases[] = {
      {"SetSettings", [&](TSession& t) { t.SetSettings(changed); }},
      {"ChangeSettings", [&](TSession& t) { t.ChangeSettings(changed); }},
      {"set",
       [](TSession& t) {
         ASSERT_TRUE(t.ChangeSetting("Pointer Size", "7"));
         ASSERT_TRUE(t.ChangeSetting("GaussRadius", "2"));
         ASSERT_TRUE(t.ChangeSetting("TwistDegreeF", "30"));
         ASSERT_TRUE(t.ChangeSetting("Crystallized", "1"));
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.how);
    TSession t(s->SettingsRecord());
    t.Start();
    ASSERT_EQ(t.Page().Options.PointerSize, s->SettingsRecord().PointerSize);
    c.change(t);
    EXPECT_EQ(t.Page().Options.PointerSize, 7);
    EXPECT_EQ(t.Page().Options.GaussRadius, 2);
    EXPECT_EQ(t.Page().Options.TwistDegreeF, 30);
    EXPECT_TRUE(t.Page().Options.Crystallized);
  }

  ASSERT_TRUE(run(TAction::AViewGrid4));
  EXPECT_EQ(s->Page().Options.Grid, 4);
  ASSERT_TRUE(run(TAction::AViewLOD3));
  EXPECT_EQ(s->Page().Options.ViewLevel, s->SettingsRecord().ViewLevel);
  EXPECT_EQ(s->Page().Options.EditLevel, s->SettingsRecord().EditLevel);
  EXPECT_NE(s->Page().Options.ViewLevel, 1);
  const bool crystallized = s->Page().Options.Crystallized;
  ASSERT_TRUE(run(TAction::AShapeCrystallized));
  EXPECT_NE(s->Page().Options.Crystallized, crystallized);
  s->EditLevelSet(2);
  EXPECT_EQ(s->Page().Options.EditLevel, 2);
}

// A session reads files by its own settings, whatever another session holds:
// "MaximizeWithSymmetry" and "Fixed To axis" shape the profile read only in the session
// that has them.
TEST_F(SessionTest, EachSessionReadsWithItsOwnSettings) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString path = dir.filePath("ring.txt");
  ASSERT_TRUE(WriteRingTemplate(path));
  for (const bool symmetric : {false, true}) {
    for (const bool fixed : {false, true}) {
      SCOPED_TRACE(testing::Message() << "symmetric " << symmetric << ", fixed " << fixed);
      Settings mine = SettingsDefaults();
      mine.MaximizeWithSymmetry = symmetric;
      mine.FixedToAxis = fixed;
      Settings theirs = mine;
      theirs.MaximizeWithSymmetry = !symmetric;
      theirs.FixedToAxis = !fixed;
      TSession s(mine);
      s.Start();
      TSession other(theirs);  // made later, with the opposite settings
      other.Start();
      QString error;
      ASSERT_TRUE(s.OpenFile(path, &error)) << error.toStdString();
      const double radius = symmetric ? 0.5 * 0.9921875 : 0.5;
      EXPECT_EQ(s.CS().CP[0][8][0], radius);
      EXPECT_EQ(s.CS().CP[0][0][0], fixed ? 0.0 : radius);
    }
  }
}

// Two sessions side by side: each saves by the settings it was given and asks through its
// own prompt, whatever the other one holds.
TEST_F(SessionTest, EachSessionSavesWithItsOwnSettingsAndPrompt) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  Settings numbered = SettingsDefaults();
  numbered.FileOverWrite = false;
  TSession a(numbered);
  TSession b(SettingsDefaults());
  AnswerPrompt askA, askB;
  askB.answer = true;
  a.SetPrompt(&askA);
  b.SetPrompt(&askB);
  a.Start();
  b.Start();
  const QString path = dir.filePath("pot.obj");
  QString error;
  ASSERT_EQ(b.ExportFile(path, false, &error), SaveStatus::Saved) << error.toStdString();
  EXPECT_EQ(askB.asked, 0);

  ASSERT_EQ(a.ExportFile(path, false, &error), SaveStatus::Saved) << error.toStdString();
  EXPECT_EQ(askA.asked, 0);
  EXPECT_EQ(a.LastSave().written.size(), 3);
  EXPECT_TRUE(a.LastSave().written.contains(dir.filePath("pot_001.obj")));
  ASSERT_EQ(askA.notices.size(), 1) << "the rename notice, told through a's prompt";
  EXPECT_TRUE(askA.notices[0].contains("pot_001.obj"));

  ASSERT_EQ(b.ExportFile(path, false, &error), SaveStatus::Saved) << error.toStdString();
  EXPECT_EQ(askB.asked, 1) << "b replaces, after one question";
  EXPECT_TRUE(b.LastSave().written.contains(path));
  EXPECT_TRUE(askA.questions.isEmpty());
  EXPECT_FALSE(a.SettingsRecord().FileOverWrite);
  EXPECT_TRUE(b.SettingsRecord().FileOverWrite);
}

// A session that only reads and writes files (as turnel4-cli convert does) saves the
// template texture a painted session would save.
TEST_F(SessionTest, AnUnpaintedSessionExportsTheSameTexture) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  TSession fresh(SettingsDefaults());
  fresh.Start();
  fresh.NewShape(SCTYPE_TORUS, 16, 8);
  s->NewShape(SCTYPE_TORUS, 16, 8);
  s->Idle();
  const QImage shown = s->Textures().TextureImage;
  QString error;
  ASSERT_EQ(fresh.ExportFile(dir.filePath("a.obj"), false, &error), SaveStatus::Saved);
  ASSERT_EQ(s->ExportFile(dir.filePath("b.obj"), false, &error), SaveStatus::Saved);
  const QImage a(dir.filePath("a.png")), b(dir.filePath("b.png"));
  ASSERT_FALSE(a.isNull());
  EXPECT_EQ(a.convertToFormat(QImage::Format_ARGB32), b.convertToFormat(QImage::Format_ARGB32));
  EXPECT_EQ(b.convertToFormat(QImage::Format_ARGB32), shown);
}

TEST_F(SessionTest, AViewsReducedPreviewChangesNoSavedTexture) {
  // One session keeps the preview whole, the other only as a 300-pixel view shows it:
  // their exports carry the same texture, and their previews agree, through a template
  // never drawn whole, a selection, and an undo to another grid size.
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  TSession shown(SettingsDefaults());
  shown.SetPreviewMaxSide(300);
  shown.Start();
  s->NewShape(SCTYPE_SPHERE, 64, 32);
  shown.NewShape(SCTYPE_SPHERE, 64, 32);
  int n = 0;
  auto same = [&](const char* step) {
    SCOPED_TRACE(step);
    s->Idle();
    shown.Idle();
    const QImage& whole = s->PreviewTexture();
    QImage expected;
    TextureShrinkInto(whole, TextureShrinkFactor(whole.width(), whole.height(), 300), expected);
    EXPECT_EQ(shown.PreviewTexture(), expected);
    QString error;
    const QString a = dir.filePath(QStringLiteral("a%1.obj").arg(n));
    const QString b = dir.filePath(QStringLiteral("b%1.obj").arg(n));
    ++n;
    ASSERT_EQ(s->ExportFile(a, false, &error), SaveStatus::Saved) << error.toStdString();
    ASSERT_EQ(shown.ExportFile(b, false, &error), SaveStatus::Saved) << error.toStdString();
    QFile fa(QFileInfo(a).path() + "/" + QFileInfo(a).completeBaseName() + ".png");
    QFile fb(QFileInfo(b).path() + "/" + QFileInfo(b).completeBaseName() + ".png");
    ASSERT_TRUE(fa.open(QIODevice::ReadOnly));
    ASSERT_TRUE(fb.open(QIODevice::ReadOnly));
    EXPECT_TRUE(fa.readAll() == fb.readAll());
  };
  same("new shape");
  ASSERT_TRUE(run(TAction::AEditSelectAll));
  ASSERT_TRUE(ActionExecute(shown, TAction::AEditSelectAll));
  same("all selected");
  s->NewShape(SCTYPE_TORUS, 16, 64);
  shown.NewShape(SCTYPE_TORUS, 16, 64);
  same("torus");
  ASSERT_TRUE(run(TAction::AEditUndo));
  ASSERT_TRUE(ActionExecute(shown, TAction::AEditUndo));
  ASSERT_EQ(shown.CS().CPMaxI, 65);
  same("undone to the sphere's grid");
  // Asked for whole, the texture is the one the other session keeps.
  EXPECT_EQ(shown.Textures().TextureImage, s->Textures().TextureImage);
  EXPECT_EQ(shown.Textures().TexturePreview, s->Textures().TexturePreview);
}

TEST_F(SessionTest, SaveRemembersTheNameAndTheSaveLastCaption) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString name = dir.filePath("shape.obj");
  QString error;
  EXPECT_EQ(s->SaveFile(name, kSaveXml, &error), SaveStatus::Saved) << error.toStdString();
  EXPECT_TRUE(QFileInfo::exists(dir.filePath("shape.xml")));
  EXPECT_EQ(s->LastFileName(), dir.filePath("shape.xml"));
  const TActionState st = ActionUpdate(*s, TAction::AFileSaveLast);
  EXPECT_TRUE(st.visible);
  EXPECT_EQ(st.caption, "Save \"shape.xml\"");

  s->NewShape(SCTYPE_TORUS, 32, 32);
  ASSERT_TRUE(s->OpenFile(dir.filePath("shape.xml"), &error)) << error.toStdString();
  EXPECT_EQ(s->CS().ScType, SCTYPE_SPHERE);
  EXPECT_EQ(s->Status()[2], "Sculpted Prim:shape.xml");
  run(TAction::AEditUndo);
  EXPECT_EQ(s->CS().ScType, SCTYPE_TORUS);
}

// Every reader fills a scratch record: a file that cannot be used leaves the shape, its
// undo ring, the object size, the remembered name and the status bar exactly as they were.
TEST_F(SessionTest, AFailedOpenKeepsTheShapeAndEverythingAroundIt) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  auto write = [&](const char* name, const QByteArray& bytes) {
    QFile f(dir.filePath(name));
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    return dir.filePath(name);
  };
  QImage small(32, 32, QImage::Format_ARGB32);
  small.fill(Qt::red);
  ASSERT_TRUE(small.save(dir.filePath("small.png")));
  const QString data = QStringLiteral(TURNEL_TEST_DATA);
  const QString files[] = {
      write("picture.gif", "GIF89a"),       // no reader decodes it
      write("broken.tga", "not an image"),  // a broken sculpt map
      dir.filePath("small.png"),            // a picture of no sculpt map shape
      data + "/xml/bad_version.xml",        // applies its size, then fails
      data + "/xml/truncated.xml",          // not well-formed
      data + "/xml/grid_too_big.xml",
      data + "/obj/no_vt.obj",             // no grid
      data + "/template/wrong_count.txt",  // no template
      dir.filePath("missing.xml"),
  };

  s->NewShape(SCTYPE_TORUS, 16, 64);
  run(TAction::AEditSelectAll);
  run(TAction::AShapeOctagon);
  s->ObjectSizeChange(0, 2.5);
  s->Idle();
  QString error;
  ASSERT_EQ(s->SaveFile(dir.filePath("kept.xml"), kSaveXml, &error), SaveStatus::Saved);
  run(TAction::AEditUndo);  // a change since the save, so that "modified" is kept too
  const auto before = NewTCS();
  std::memcpy(before.get(), &s->CS(), sizeof(TCS));
  const TUBuf ringBefore = s->UndoRing();
  const auto statusBefore = s->Status();
  const TDbl3D sizeBefore = s->ObjectSize().ObjectSize;
  const QString nameBefore = s->LastFileName();
  ASSERT_TRUE(s->IsModified());

  for (const QString& file : files) {
    SCOPED_TRACE(file.toStdString());
    error.clear();
    EXPECT_FALSE(s->OpenFile(file, &error));
    s->Idle();
    const QString name = QFileInfo(file).fileName();
    EXPECT_TRUE(error.startsWith(QStringLiteral("Cannot open \"%1\": ").arg(name)))
        << error.toStdString();
    EXPECT_GT(error.size(), name.size() + 17) << "a reason follows the name";
    EXPECT_EQ(std::memcmp(before.get(), &s->CS(), sizeof(TCS)), 0);
    EXPECT_EQ(s->UndoRing().p0, ringBefore.p0);
    EXPECT_EQ(s->UndoRing().p1, ringBefore.p1);
    EXPECT_EQ(UBufCurrentSerial(s->UndoRing()), UBufCurrentSerial(ringBefore));
    EXPECT_EQ(s->Status(), statusBefore);
    EXPECT_EQ(s->ObjectSize().ObjectSize, sizeBefore);
    EXPECT_EQ(s->LastFileName(), nameBefore);
    EXPECT_TRUE(s->IsModified());
  }
  // The shape is still the one the undo ring knows.
  run(TAction::AEditRedo);
  EXPECT_FALSE(s->IsModified());
}

// Unsaved changes follow the undo ring: back at the saved state is clean again.
TEST_F(SessionTest, UnsavedChangesFollowTheUndoRingTheObjectSizeAndSaves) {
  EXPECT_FALSE(s->IsModified());
  EXPECT_TRUE(s->DocumentPath().isEmpty());
  run(TAction::AShapeOctagon);
  EXPECT_TRUE(s->IsModified());
  run(TAction::AEditUndo);
  EXPECT_FALSE(s->IsModified());
  run(TAction::AEditRedo);
  EXPECT_TRUE(s->IsModified());

  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  QString error;
  ASSERT_EQ(s->SaveFile(dir.filePath("vase.xml"), kSaveXml, &error), SaveStatus::Saved);
  EXPECT_FALSE(s->IsModified());
  EXPECT_EQ(s->DocumentPath(), dir.filePath("vase.xml"));
  // No file keeps the selection: selecting is no change; a lock is.
  run(TAction::AEditSelectAll);
  EXPECT_FALSE(s->IsModified());
  run(TAction::AEditLock);
  EXPECT_TRUE(s->IsModified());
  run(TAction::AEditUndo);
  run(TAction::AEditUndo);
  EXPECT_FALSE(s->IsModified());
  run(TAction::AEditUndo);
  EXPECT_TRUE(s->IsModified());  // the saved shape is the octagon
  run(TAction::AEditRedo);
  EXPECT_FALSE(s->IsModified());

  // The object size is part of the document.
  const double x = s->ObjectSize().ObjectSize[0];
  s->ObjectSizeChange(0, 3);
  EXPECT_TRUE(s->IsModified());
  s->ObjectSizeChange(0, x);
  EXPECT_FALSE(s->IsModified());

  // A new edit after an undo replaces the saved state's slot in the redo history: the
  // saved state is gone and redo cannot bring "clean" back.
  run(TAction::AEditUndo);
  run(TAction::AShapePrism);
  EXPECT_TRUE(s->IsModified());
  EXPECT_FALSE(ActionUpdate(*s, TAction::AEditRedo).enabled);

  // Created and opened shapes start clean.
  s->NewShape(SCTYPE_PLANE, 8, 8);
  EXPECT_FALSE(s->IsModified());
  EXPECT_TRUE(s->DocumentPath().isEmpty());
  run(TAction::AShapeOctagon);
  ASSERT_TRUE(s->OpenFile(dir.filePath("vase.xml"), &error)) << error.toStdString();
  EXPECT_FALSE(s->IsModified());
  EXPECT_EQ(s->DocumentPath(), dir.filePath("vase.xml"));
  run(TAction::AEditUndo);
  EXPECT_TRUE(s->IsModified());
}

// Every drag step is the whole transform since the press: a point, a frame handle or a
// warp handle dragged out and back shows the shape as it was while the button is still
// down, leaves it unchanged at the release and stores no undo state.
TEST_F(SessionTest, ADragBackToItsStartChangesNothing) {
  enum Gesture { Point, FrameCorner, WarpHandleB4 };
  struct Case {
    Gesture gesture;
    int level;      // "Edit Level"
    int rearrange;  // "RearrangeType"
  } cases[] = {
      {Point, 1, 0},       {Point, 1, 1},        {Point, 2, 1},
      {Point, 4, 2},       {Point, 2, 3},        {FrameCorner, 1, 0},
      {FrameCorner, 2, 2}, {WarpHandleB4, 1, 0}, {WarpHandleB4, 4, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "gesture " << c.gesture << " level " << c.level
                                    << " rearrange " << c.rearrange);
    Settings settings = s->SettingsRecord();
    settings.EditLevel = c.level;
    settings.RearrangeType = c.rearrange;
    s->SetSettings(settings);
    s->EditModeSet(0);
    s->NewShape(SCTYPE_SPHERE, 16, 16);
    s->Idle();
    const int side = s->Page().CrSide;
    QPointF at;
    if (c.gesture == Point) {
      // Pick the point first, so that the gesture itself changes no selection.
      at = pixelOf(side, 8);
      s->MouseDown(mouse(at));
      s->MouseUp(mouse(at));
    } else {
      run(TAction::AEditSelectAll);
      if (c.gesture == WarpHandleB4) s->EditModeSet(1);
      s->Idle();
      const TCS& cs = s->CS();
      at = s->Page().ToScreen(c.gesture == FrameCorner ? cs.R1.r11 : WarpHandle(cs.R1, 308));
      // A click on the handle first stores the frame as the gesture leaves it.
      s->MouseDown(mouse(at));
      s->MouseUp(mouse(at));
    }
    s->Idle();
    const auto before = NewTCS();
    std::memcpy(before.get(), &s->CS(), sizeof(TCS));
    const auto serial = UBufCurrentSerial(s->UndoRing());

    s->MouseDown(mouse(at));
    s->MouseMove(mouse(at + QPointF(30, -25)));
    s->MouseMove(mouse(at + QPointF(12, 9)));
    s->MouseMove(mouse(at));
    const TCS& cs = s->CS();
    // While the button is down the view already shows the shape of the press (a frame
    // corner follows the pointer itself, which is a pixel off the corner).
    if (c.gesture != FrameCorner && c.level == 1 && c.rearrange != 3) {
      for (int i = 0; i < cs.CPMaxI; ++i)
        for (int j = 0; j < cs.CPMaxJ; ++j)
          for (int a = 0; a < 3; ++a)
            ASSERT_NEAR(cs.CP[i][j][a], before->CP[i][j][a], 1e-12) << i << "," << j;
    }
    s->MouseUp(mouse(at));
    if (c.gesture == WarpHandleB4) s->WarpUpdate();
    s->Idle();
    for (int i = 0; i < cs.CPMaxI; ++i)
      for (int j = 0; j < cs.CPMaxJ; ++j)
        for (int a = 0; a < 3; ++a) ASSERT_EQ(cs.CP[i][j][a], before->CP[i][j][a]) << i << "," << j;
    EXPECT_EQ(UBufCurrentSerial(s->UndoRing()), serial) << "no undo state";
  }
}

// The reproduction: an 8 x 8 sphere, the profile point of level 4 out and back.
TEST_F(SessionTest, AProfilePointMovedOutAndBackLeavesTheOtherColumns) {
  s->NewShape(SCTYPE_SPHERE, 8, 8);
  s->Idle();
  double r[9];
  for (int i = 0; i < 9; ++i) r[i] = radius(s->CS().CP[i][4]);
  s->MouseDown(mouse(QPointF(512, 320)));
  s->MouseMove(mouse(QPointF(540, 300)));
  s->MouseMove(mouse(QPointF(512, 320)));
  for (int i = 0; i < 9; ++i) EXPECT_NEAR(radius(s->CS().CP[i][4]), r[i], 1e-12) << i;
  s->MouseUp(mouse(QPointF(512, 320)));
  for (int i = 0; i < 9; ++i) EXPECT_EQ(radius(s->CS().CP[i][4]), r[i]) << i;
}

// A warp dragged but not updated is what the view shows; switching back to Normal, saving
// and the commands that read the shape take it in first, as "Update" does: one undo state.
TEST_F(SessionTest, APendingWarpIsCommittedBeforeItCouldBeLost) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  enum Then { BackToNormal, Save, Command, Key };
  for (Then then : {BackToNormal, Save, Command, Key}) {
    SCOPED_TRACE(int(then));
    s->EditModeSet(0);
    s->NewShape(SCTYPE_SPHERE, 16, 16);
    run(TAction::AEditSelectAll);
    s->EditModeSet(1);
    s->Idle();
    const auto before = NewTCS();
    std::memcpy(before.get(), &s->CS(), sizeof(TCS));
    const auto serial = UBufCurrentSerial(s->UndoRing());
    const QPointF at = s->Page().ToScreen(WarpHandle(s->CS().R1, 308));
    drag(at, at + QPointF(-40, 0));
    ASSERT_TRUE(s->WarpPending());
    EXPECT_TRUE(s->IsModified());
    EXPECT_EQ(UBufCurrentSerial(s->UndoRing()), serial) << "no state before the update";
    const TDbl3D warped = s->CS().CP[3][8];
    ASSERT_NE(warped, before->CP[3][8]);

    QString error;
    switch (then) {
      case BackToNormal:
        s->EditModeSet(0);
        break;
      case Save: {
        ASSERT_EQ(s->SaveFile(dir.filePath("w.xml"), kSaveXml, &error), SaveStatus::Saved);
        auto saved = NewTCS();
        ASSERT_TRUE(LoadShapeFile(*saved, dir.filePath("w.xml"), kDefaultType, &error));
        for (int a = 0; a < 3; ++a) EXPECT_NEAR(saved->CP[3][8][a], warped[a], 1e-8);
        break;
      }
      case Command:
        run(TAction::AEditLock);
        break;
      case Key:
        s->KeyUp(kKeyLeft, {});
        break;
    }
    s->Idle();
    EXPECT_FALSE(s->WarpPending());
    // The undo ring took the warp as its own state: undo goes back to before the warp
    // (after the lock or the key move, which are states of their own).
    if (then == Command || then == Key) run(TAction::AEditUndo);
    EXPECT_EQ(s->CS().CP[3][8], warped);
    run(TAction::AEditUndo);
    EXPECT_EQ(s->CS().CP[3][8], before->CP[3][8]);
    EXPECT_EQ(UBufCurrentSerial(s->UndoRing()), serial);
  }
}

TEST(SessionCommands, ScriptNamesAreUniqueAndFindEveryMenuCommand) {
  std::set<QString> seen;
  for (const auto& a : ActionTable()) {
    if (a.needsWindow) continue;
    const QString n = QLatin1String(a.scriptName ? a.scriptName : a.caption);
    EXPECT_TRUE(seen.insert(n).second) << n.toStdString();
    EXPECT_EQ(ActionByScriptName(n), &a);
  }
  EXPECT_EQ(ActionByScriptName("None")->id, TAction::AEditSelectNone);
  EXPECT_EQ(ActionByScriptName("Grid None")->id, TAction::AViewGridNone);
  EXPECT_EQ(ActionByScriptName("Open ..."), nullptr);
}

// Two documents side by side: the object size, the lathe marks and the "Disp Mesh" switch
// of one never show in the other.
TEST_F(SessionTest, TwoSessionsKeepTheirOwnDocumentState) {
  TSession other;
  other.ResizeView(640, 640);
  other.Start();
  other.Idle();

  s->ObjectSizeChange(0, 3);
  EXPECT_EQ(s->ObjectSize().ObjectSize, (TDbl3D{3, 1, 1}));
  EXPECT_EQ(other.ObjectSize().ObjectSize, (TDbl3D{1, 1, 1}));
  EXPECT_EQ(other.ObjectSize().SizeAspect, 1);

  s->Page().CrSide = 8;
  s->Image1Update();
  other.Page().CrSide = 0;
  other.Image1Update();
  EXPECT_EQ(s->Marks().ColumnMarks[8], crCurrent);
  EXPECT_EQ(s->Marks().ColumnMarks[0], crSelected);
  EXPECT_EQ(other.Marks().ColumnMarks[0], crCurrent);
  EXPECT_EQ(other.Marks().ColumnMarks[8], crSelected);

  ASSERT_TRUE(run(TAction::AViewDispMesh));
  EXPECT_FALSE(s->DispMesh());
  EXPECT_TRUE(other.DispMesh());
  EXPECT_EQ(s->Textures().TexturePreview, s->Textures().TextureImage);
  EXPECT_NE(other.Textures().TexturePreview, other.Textures().TextureImage);
}

// The texture file is remembered ("TxtrFile") only when it could be loaded.
TEST_F(SessionTest, ALoadedTextureIsRememberedAndAFailedOneIsNot) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString good = dir.filePath(QStringLiteral("good.png"));
  QImage picture(8, 8, QImage::Format_ARGB32);
  picture.fill(0xFF336699u);
  ASSERT_TRUE(picture.save(good));
  const QString broken = dir.filePath(QStringLiteral("broken.png"));
  {
    QFile f(broken);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("\x89PNG\r\n\x1a\n not really");
  }

  ASSERT_TRUE(s->LoadTexture(good));
  EXPECT_EQ(s->SettingsRecord().TxtrFile, good.toStdString());
  EXPECT_EQ(s->Status()[3], QStringLiteral("Texture:good.png"));
  QString error;
  EXPECT_FALSE(s->LoadTexture(broken, &error));
  EXPECT_FALSE(error.isEmpty());
  EXPECT_EQ(s->SettingsRecord().TxtrFile, good.toStdString());
}

TEST(SessionStart, AReadBegunEarlyIsTheReadStartWouldMake) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  {
    TSession maker(SettingsDefaults());
    maker.Start();
    maker.NewShape(SCTYPE_TORUS, 64, 16);
    ActionExecute(maker, TAction::AEditSelectAll);
    QString error;
    ASSERT_EQ(maker.SaveFile(dir.filePath("ring.xml"), kSaveXml, &error), SaveStatus::Saved);
    ASSERT_EQ(maker.SaveFile(dir.filePath("ring.obj"), kSaveObjQuads, &error), SaveStatus::Saved);
    ASSERT_EQ(maker.SaveFile(dir.filePath("ring.tga"), kSaveTga, &error), SaveStatus::Saved);
  }
  QFile bad(dir.filePath("bad.xml"));
  ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
  bad.write("<document><object width=\"9\"");
  bad.close();

  Settings other = SettingsDefaults();
  other.MaximizeWithSymmetry = !other.MaximizeWithSymmetry;
  struct Case {
    const char* file;
    bool settingsChangeBetween;  // the early read no longer stands for Start's
  } cases[] = {{"ring.xml", false},
               {"ring.obj", false},
               {"ring.tga", false},
               {"bad.xml", false},
               {"ring.xml", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.file << (c.settingsChangeBetween ? " settings" : ""));
    const QString path = dir.filePath(QString::fromLatin1(c.file));
    const Settings& at = c.settingsChangeBetween ? other : SettingsDefaults();
    AnswerPrompt plainPrompt, earlyPrompt;
    TSession plain(at), early(SettingsDefaults());
    plain.SetPrompt(&plainPrompt);
    early.SetPrompt(&earlyPrompt);
    plain.Start(path);
    early.PrefetchStart(path);
    if (c.settingsChangeBetween) early.SetSettings(other);
    early.Start(path);
    EXPECT_EQ(early.StartWasPrefetched(), !c.settingsChangeBetween);
    EXPECT_FALSE(plain.StartWasPrefetched());
    EXPECT_EQ(std::memcmp(&plain.CS(), &early.CS(), sizeof(TCS)), 0);
    EXPECT_EQ(plain.ObjectSize().ObjectSize, early.ObjectSize().ObjectSize);
    EXPECT_EQ(plain.Status(), early.Status());
    EXPECT_EQ(plain.LastFileName(), early.LastFileName());
    EXPECT_EQ(plain.LoadReason(), early.LoadReason());
    EXPECT_EQ(plainPrompt.notices, earlyPrompt.notices);
    EXPECT_EQ(early.IsModified(), false);
  }
  // A session dropped before it starts waits for its read.
  TSession dropped(SettingsDefaults());
  dropped.PrefetchStart(dir.filePath("ring.xml"));
}
