// The session as the window and the CLI drive it: commands, their enable rules, gestures
// and the undo steps they leave.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "model/object_size.h"
#include "session/commands.h"
#include "session/session.h"
#include "settings/settings.h"
#include "settings/settings_store.h"

using namespace turnel;

namespace {

class SessionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SettingsReset();
    gObjectSize = TObjectSize{};
    s = std::make_unique<TSession>();
    s->ResizeView(640, 640);
    s->Start();
    s->Idle();
  }
  void TearDown() override { SettingsReset(); }

  bool run(TAction a) {
    const bool r = ActionExecute(*s, a);
    s->Idle();
    return r;
  }
  // Pixel of grid point (i, j) in the edit view.
  QPointF pixelOf(int i, int j) { return s->Page.ToScreen(s->Page.Project(s->CS().CP[i][j])); }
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
  EXPECT_EQ(s->Status[0], "SculptType:SPHERE");
  EXPECT_EQ(s->Status[1], "Aspect Ratio:32x32");
  EXPECT_EQ(s->Status[2], "Sculpted Prim:Initial Data");
  EXPECT_EQ(s->Status[3], "Texture:Initial Data");
  EXPECT_FALSE(ActionUpdate(*s, TAction::AEditUndo).enabled);
  EXPECT_FALSE(ActionUpdate(*s, TAction::AEditRedo).enabled);
  EXPECT_FALSE(ActionUpdate(*s, TAction::AFileSaveLast).visible);
  EXPECT_EQ(s->Page.Image.size(), QSize(640, 640));
  EXPECT_EQ(s->Textures.TexturePreview.size(), QSize(512, 512));
  EXPECT_FALSE(s->Mesh.Vertices.empty());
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
  cs.SP[s->Page.CrSide][12] = true;
  CSCountSelected(cs);
  for (TAction a : {TAction::AEditRotate0, TAction::AEditAlignH, TAction::AEditMagnet,
                    TAction::AEditSmoothGauss}) {
    EXPECT_FALSE(ActionUpdate(*s, a).enabled) << ActionDef(a).caption;
    EXPECT_FALSE(ActionExecute(*s, a)) << ActionDef(a).caption;
  }
  cs.SP[s->Page.CrSide][14] = true;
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
  const int side = s->Page.CrSide;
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
  const int side = s->Page.CrSide;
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
  UBufPush(*s->UBuf, cs);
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
  EXPECT_EQ(s->Status[1], "Aspect Ratio:16x64");
  EXPECT_EQ(s->Textures.TextureImage.size(), QSize(256, 1024));
  run(TAction::AEditUndo);
  EXPECT_EQ(s->CS().CPMaxI, 33);
  EXPECT_EQ(s->CS().PoleRows, 8);
  EXPECT_EQ(s->Textures.TextureImage.size(), QSize(512, 512));
  EXPECT_EQ(s->Textures.TexturePreview.size(), QSize(512, 512));
  EXPECT_EQ(s->Status[1], "Aspect Ratio:32x32");
}

TEST_F(SessionTest, LevelOfDetailSetsBothLevels) {
  run(TAction::AViewLOD3);
  EXPECT_EQ(gSettings.ViewLevel, 4);
  EXPECT_EQ(gSettings.EditLevel, 4);
  EXPECT_TRUE(ActionUpdate(*s, TAction::AViewLOD3).checked);
  run(TAction::AViewLOD1);
  EXPECT_EQ(gSettings.ViewLevel, 1);
  EXPECT_EQ(gSettings.EditLevel, 1);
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
  s->isMesh = true;
  s->isTxPaint = true;
  s->isWhPaint = 2;
  const TIdleResult r = s->Idle();
  EXPECT_TRUE(r.meshRebuilt);
  EXPECT_TRUE(r.textureChanged);
  EXPECT_TRUE(r.viewPainted);
  EXPECT_FALSE(s->IdlePending());
  const TIdleResult again = s->Idle();
  EXPECT_FALSE(again.meshRebuilt || again.textureChanged || again.viewPainted);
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
  EXPECT_EQ(s->Status[2], "Sculpted Prim:shape.xml");
  run(TAction::AEditUndo);
  EXPECT_EQ(s->CS().ScType, SCTYPE_TORUS);
}

TEST_F(SessionTest, OpeningAnUnknownPictureFallsBackToTheDefaultSphere) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  QFile f(dir.filePath("picture.gif"));
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write("GIF89a");
  f.close();
  s->NewShape(SCTYPE_TORUS, 16, 64);
  QString error;
  EXPECT_FALSE(s->OpenFile(dir.filePath("picture.gif"), &error));
  EXPECT_TRUE(error.startsWith("not a sculpt map: ")) << error.toStdString();
  EXPECT_EQ(s->CS().ScType, SCTYPE_SPHERE);
  EXPECT_EQ(s->CS().CPMaxI, 33);
  EXPECT_EQ(s->Status[2], "Sculpted Prim:picture.gif");
  EXPECT_EQ(s->Textures.TextureImage.size(), QSize(512, 512));
  // The fallback is an undo step like any opened file.
  run(TAction::AEditUndo);
  EXPECT_EQ(s->CS().ScType, SCTYPE_TORUS);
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
