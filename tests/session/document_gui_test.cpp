// The document and its layers: every file opened brings the selection, locks and groups it
// holds and nothing of the shape before it; the file the title names is the one "Save Last"
// writes back, in its own format; exports leave the document alone and can be repeated;
// a save that did not happen changes no remembered name.
#include <gtest/gtest.h>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cmath>
#include <cstring>

#include "answer_prompt.h"
#include "image/tga.h"
#include "model/selection.h"
#include "qstring_print.h"
#include "session/commands.h"
#include "session/script.h"
#include "session/session.h"

using namespace turnel;

namespace {

double radius(const TDbl3D& p) { return std::hypot(p[0], p[1]); }

class DocumentTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    s = fresh();
  }

  static std::unique_ptr<TSession> fresh() {
    auto out = std::make_unique<TSession>();
    out->ResizeView(640, 640);
    out->Start();
    out->Idle();
    return out;
  }

  static void run(TSession& t, TAction a) {
    ASSERT_TRUE(ActionExecute(t, a)) << int(a);
    t.Idle();
  }

  QString path(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }

  // Writes a shape with a session of its own: a sphere of faces x faces; with layers, a
  // few points of column 3 locked and three of column 10 grouped.
  QString write(const char* name, int facesI, int facesJ, int type, bool layers) {
    auto maker = fresh();
    maker->NewShape(SCTYPE_SPHERE, facesI, facesJ);
    TCS& cs = maker->CS();
    if (layers) {
      for (int j = 5; j < 10; ++j) cs.SP[3][j] = true;
      CSCountSelected(cs);
      run(*maker, TAction::AEditLock);
      run(*maker, TAction::AEditSelectNone);
      for (int j = 2; j < 5; ++j) cs.SP[10][j] = true;
      CSCountSelected(cs);
      run(*maker, TAction::AEditGroup);
      run(*maker, TAction::AEditSelectNone);
    }
    QString error;
    EXPECT_EQ(maker->SaveFile(path(name), type, &error), SaveStatus::Saved) << error.toStdString();
    return maker->DocumentPath();
  }

  // Selects, locks and groups everything.
  static void everyLayer(TSession& t) {
    for (TAction a : {TAction::AEditSelectAll, TAction::AEditLock, TAction::AEditGroup,
                      TAction::AEditSelectAll})
      ASSERT_TRUE(ActionExecute(t, a));
    ASSERT_GT(t.CS().Count, 0);
  }

  static void expectSameLayers(const TCS& a, const TCS& b) {
    EXPECT_EQ(a.Count, b.Count);
    EXPECT_EQ(std::memcmp(&a.SP, &b.SP, sizeof(a.SP)), 0) << "selection";
    EXPECT_EQ(std::memcmp(&a.RP, &b.RP, sizeof(a.RP)), 0) << "locks";
    EXPECT_EQ(std::memcmp(&a.GP, &b.GP, sizeof(a.GP)), 0) << "groups";
  }

  QTemporaryDir dir;
  std::unique_ptr<TSession> s;
};

}  // namespace

// Opened by the window's command and by the script's `open`, after a shape whose every
// point was selected, locked and grouped: the layers are those of a session that opened the
// file first thing.
TEST_F(DocumentTest, OpenStartsWithTheLayersTheFileHolds) {
  const QString files[] = {
      write("held.xml", 32, 32, kSaveXml, true),
      write("plain.xml", 64, 16, kSaveXml, false),
      write("quads.obj", 16, 16, kSaveObjQuads, true),
      write("map.tga", 32, 32, kSaveTga, true),
  };
  for (const QString& file : files) {
    auto expected = fresh();
    QString error;
    ASSERT_TRUE(expected->OpenFile(file, &error)) << error.toStdString();
    for (const bool script : {false, true}) {
      SCOPED_TRACE(file.toStdString() + (script ? " by script" : " by command"));
      auto t = fresh();
      t->NewShape(SCTYPE_SPHERE, 64, 64);  // as large as every file's grid
      everyLayer(*t);
      if (script) {
        TScriptRunner runner(*t);
        ASSERT_EQ(runner.Run(QStringLiteral("open ") + file).code, 0);
      } else {
        ASSERT_TRUE(t->OpenFile(file, &error)) << error.toStdString();
      }
      t->Idle();
      expectSameLayers(t->CS(), expected->CS());
    }
  }
  // The document's own locks and group came back.
  auto held = fresh();
  ASSERT_TRUE(held->OpenFile(files[0]));
  EXPECT_EQ(CSCountDistinct(held->CS(), held->CS().RP), 5);
  EXPECT_EQ(held->CS().GP[10][3], 0);
  EXPECT_EQ(held->CS().GP[11][3], -1);
}

// After an open over a locked shape, one drag of a profile point moves that row in every
// column, and no other row: the shape does not tear.
TEST_F(DocumentTest, ADragAfterOpenMovesExactlyTheVisibleSelection) {
  const QString plain = write("plain.xml", 64, 16, kSaveXml, false);
  everyLayer(*s);
  ASSERT_TRUE(s->OpenFile(plain));
  s->Idle();
  TCS& cs = s->CS();
  ASSERT_EQ(cs.Count, 0);
  const int side = s->Page().CrSide;
  const int j = 8;
  const double before = radius(cs.CP[side][j]);
  const double other = radius(cs.CP[side][j - 2]);
  const QPointF p = s->Page().ToScreen(s->Page().Project(cs.CP[side][j]));
  auto at = [](QPointF q) {
    TEditMouse m;
    m.X = float(q.x());
    m.Y = float(q.y());
    return m;
  };
  s->MouseDown(at(p));
  s->MouseMove(at(p + QPointF(20, 0)));
  s->MouseMove(at(p + QPointF(40, 0)));
  s->MouseUp(at(p + QPointF(40, 0)));
  s->Idle();
  const double after = radius(cs.CP[side][j]);
  ASSERT_GT(std::fabs(after - before), 0.05);
  for (int i = 0; i < cs.CPMaxI - 1; ++i) {
    EXPECT_NEAR(radius(cs.CP[i][j]), after, 1e-6) << i;
    EXPECT_NEAR(radius(cs.CP[i][j - 2]), other, 1e-6) << i;
  }
}

// Which files are documents, what the title calls the shape, and which save type "Save
// Last" writes them back with.
TEST_F(DocumentTest, TheDocumentFileIsAFileTheProgramReadsBack) {
  const QString xml = write("vase.xml", 32, 32, kSaveXml, false);
  const QString tga = write("vase.tga", 32, 32, kSaveTga, false);
  const QString quads = write("quads.obj", 16, 16, kSaveObjQuads, false);
  const QString triangles = write("triangles.obj", 16, 16, kSaveObjTriangles, false);
  {
    // The sculpt map as PNG: read, but not a document.
    QImage map;
    ASSERT_TRUE(ReadTGAFile(tga, map).ok());
    ASSERT_TRUE(map.save(path("vase.png")));
  }
  const QString templ = QStringLiteral(TURNEL_TEST_DATA) + "/template/vase_v3_33.txt";
  struct Case {
    QString file;
    int type;
    QString title;
  } cases[] = {
      {xml, kSaveXml, "vase.xml"},
      {tga, kSaveTga, "vase.tga"},
      {quads, kSaveObjQuads, "quads.obj"},
      {triangles, kSaveObjTriangles, "triangles.obj"},
      {path("vase.png"), -1, "Untitled (from vase.png)"},
      {templ, -1, "Untitled (from vase_v3_33.txt)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file.toStdString());
    QString error;
    ASSERT_TRUE(s->OpenFile(c.file, &error)) << error.toStdString();
    EXPECT_EQ(s->DocumentType(), c.type);
    EXPECT_EQ(s->DocumentPath(), c.type < 0 ? QString() : c.file);
    EXPECT_EQ(s->DocumentTitle(), c.title);
    const TActionState last = ActionUpdate(*s, TAction::AFileSaveLast);
    EXPECT_TRUE(last.visible && last.enabled);
    EXPECT_EQ(last.caption, c.type < 0 ? QStringLiteral("Save Last")
                                       : QStringLiteral("Save \"%1\"").arg(c.title));
  }
  s->NewShape(SCTYPE_TORUS, 16, 16);
  EXPECT_EQ(s->DocumentTitle(), "Untitled");
  EXPECT_EQ(s->DocumentType(), -1);
  EXPECT_EQ(s->SaveDocument(), SaveStatus::Unsupported);
}

// "Save Last" writes an OBJ back in the form it was read.
TEST_F(DocumentTest, SaveLastWritesTheDocumentInItsOwnForm) {
  AnswerPrompt yes;
  yes.answer = true;
  s->SetPrompt(&yes);
  for (const int type : {kSaveObjQuads, kSaveObjTriangles}) {
    SCOPED_TRACE(type);
    const QString obj = write(type == kSaveObjQuads ? "q.obj" : "t.obj", 16, 16, type, false);
    ASSERT_TRUE(s->OpenFile(obj));
    run(*s, TAction::AEditSelectAll);
    run(*s, TAction::AShapeOctagon);
    ASSERT_TRUE(s->IsModified());
    QString error;
    ASSERT_EQ(s->SaveDocument(&error), SaveStatus::Saved) << error.toStdString();
    EXPECT_FALSE(s->IsModified());
    EXPECT_EQ(s->DocumentPath(), obj);
    QFile f(obj);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    int corners = 0;
    for (const QByteArray& line : f.readAll().split('\n'))
      if (line.startsWith("f ")) {
        corners = int(line.simplified().split(' ').size()) - 1;
        break;
      }
    EXPECT_EQ(corners, type == kSaveObjQuads ? 4 : 3);
  }
}

// An export writes its set and leaves title, document and unsaved mark; Export Again
// writes the same set again; a declined question changes no remembered name.
TEST_F(DocumentTest, ExportsLeaveTheDocumentAndCanBeRepeated) {
  AnswerPrompt prompt;
  prompt.answer = true;
  s->SetPrompt(&prompt);
  const QString xml = write("vase.xml", 16, 16, kSaveXml, false);
  ASSERT_TRUE(s->OpenFile(xml));
  EXPECT_FALSE(ActionUpdate(*s, TAction::AFileExportAgain).enabled);
  run(*s, TAction::AEditSelectAll);
  run(*s, TAction::AShapeOctagon);
  QString error;
  ASSERT_EQ(s->SaveFile(path("vase.dae"), kSaveCollada, &error), SaveStatus::Saved)
      << error.toStdString();
  EXPECT_TRUE(QFileInfo::exists(path("vase-high.dae")));
  EXPECT_EQ(s->DocumentPath(), xml);
  EXPECT_EQ(s->DocumentTitle(), "vase.xml");
  EXPECT_TRUE(s->IsModified());
  EXPECT_EQ(s->LastExportPath(), path("vase.dae"));
  EXPECT_EQ(ActionUpdate(*s, TAction::AFileSaveLast).caption, "Save \"vase.xml\"");
  const TActionState again = ActionUpdate(*s, TAction::AFileExportAgain);
  EXPECT_TRUE(again.enabled);
  EXPECT_EQ(again.caption, "Export Again \"vase.dae\"");

  // Again, after one more edit: the same names, no question, the new shape in them.
  const QByteArray first = [&] {
    QFile f(path("vase-high.dae"));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  }();
  run(*s, TAction::AShapeCone);
  const QStringList planned = s->LastSave().planned;
  const int asked = prompt.asked;
  ASSERT_EQ(s->ExportAgain(&error), SaveStatus::Saved) << error.toStdString();
  EXPECT_EQ(prompt.asked, asked);
  EXPECT_EQ(s->LastSave().planned, planned);
  EXPECT_EQ(s->LastSave().written.size(), planned.size());
  QFile f(path("vase-high.dae"));
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_NE(f.readAll(), first);
  EXPECT_EQ(s->DocumentPath(), xml);
  EXPECT_TRUE(s->IsModified());

  // "Save Last" writes the document, not the export.
  ASSERT_EQ(s->SaveDocument(&error), SaveStatus::Saved) << error.toStdString();
  EXPECT_FALSE(s->IsModified());
  auto reread = fresh();
  ASSERT_TRUE(reread->OpenFile(xml));
  const TCS& a = reread->CS();
  const TCS& b = s->CS();
  ASSERT_EQ(a.CPMaxI, b.CPMaxI);
  double worst = 0;
  for (int i = 0; i < a.CPMaxI; ++i)
    for (int j = 0; j < a.CPMaxJ; ++j)
      for (int c = 0; c < 3; ++c) worst = std::max(worst, std::fabs(a.CP[i][j][c] - b.CP[i][j][c]));
  EXPECT_LT(worst, 1e-6);  // the document keeps eight decimals

  // Saved as a sculpt map under another name, the document moves there.
  ASSERT_EQ(s->SaveFile(path("vase.obj"), kSaveTga, &error), SaveStatus::Saved)
      << error.toStdString();
  EXPECT_EQ(s->DocumentPath(), path("vase.tga"));
  EXPECT_EQ(s->DocumentType(), kSaveTga);
  run(*s, TAction::AShapePrism);

  // A declined overwrite question and a failed save change no remembered name.
  prompt.answer = false;
  EXPECT_EQ(s->SaveFile(path("vase.dae"), kSaveCollada, &error), SaveStatus::Declined);
  EXPECT_EQ(s->SaveFile(path("vase.xml"), kSaveXml, &error), SaveStatus::Declined);
  EXPECT_EQ(s->SaveFile(path("no/such/folder/x.xml"), kSaveXml, &error), SaveStatus::Failed);
  EXPECT_EQ(s->LastFileName(), path("vase.tga"));
  EXPECT_EQ(s->DocumentPath(), path("vase.tga"));
  EXPECT_EQ(s->StType(), kSaveTga);
  EXPECT_EQ(s->LastExportPath(), path("vase.dae"));
  EXPECT_TRUE(s->IsModified());
}
