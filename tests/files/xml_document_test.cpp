#include "files/xml_document.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <map>
#include <random>

#include "file_result_check.h"
#include "model/object_size.h"
#include "model/selection.h"
#include "qstring_print.h"

using namespace turnel;

namespace {

QString fixture(const char* name) { return QStringLiteral(TURNEL_TEST_DATA "/xml/") + name; }

QByteArray readAll(const QString& path) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return {};
  return f.readAll();
}

QByteArray document(const QByteArray& body) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
         "<document version=\"ORVAE PROJECT Object DATA Ver1.0\">\r\n" +
         body + "</document>\r\n";
}

// The reads here: "MaximizeWithSymmetry" off, as the fixture's saves.
ShapeReadOptions Flat() {
  ShapeReadOptions o;
  o.maximizeWithSymmetry = false;
  return o;
}

class XmlDocument : public ::testing::Test {
 protected:
  std::unique_ptr<TCS> cs = NewTCS();
  TObjectSize size;
};

// The 3 x 2 plane of small_plane.xml.
void fillSmallPlane(TCS& cs, TObjectSize& size) {
  CSNew(cs, SCTYPE_PLANE, 3, 2, {});
  const TDbl3D pts[2][3] = {
      {{-0.9921875, 0, -0.9921875}, {0.001953125, -1e-10, 0.5}, {1, 0, -0.9921875}},
      {{-0.9921875, 0, 1}, {0.00390625, 0, 1}, {1, 0, 1}}};
  for (int j = 0; j < 2; ++j)
    for (int i = 0; i < 3; ++i) cs.CP[i][j] = pts[j][i];
  cs.RP[2][0] = true;
  cs.RP[0][1] = true;
  cs.GP[2][0] = 5;
  cs.GP[0][1] = 2;
  cs.GP[1][1] = 5;
  size.ObjectSize = {0.25, 1, 64};
}

}  // namespace

TEST_F(XmlDocument, WritesExactLines) {
  fillSmallPlane(*cs, size);
  // Groups come in the order of their first point column by column (2 before 5), members
  // row by row; 0.25 becomes "0.3", ties round away from zero, no "-0.00000000".
  EXPECT_EQ(XMLDocumentBytes(*cs, size.ObjectSize, "a&b<c>"), readAll(fixture("small_plane.xml")));
}

TEST_F(XmlDocument, SaveWritesTheFileAndReportsFailure) {
  fillSmallPlane(*cs, size);
  QTemporaryDir dir;
  const QString path = dir.filePath("shape.xml");
  const FileResult saved = XMLSave(*cs, size.ObjectSize, path, false);
  ASSERT_TRUE(saved) << saved.reason().toStdString();
  EXPECT_EQ(readAll(path), XMLDocumentBytes(*cs, size.ObjectSize, XMLAuthorName()));

  const FileResult missing =
      XMLSave(*cs, size.ObjectSize, dir.filePath("missing/shape.xml"), false);
  EXPECT_FALSE(missing);
  EXPECT_TRUE(missing.reason().contains("missing/shape.xml")) << missing.reason().toStdString();
  EXPECT_FALSE(XMLSave(*cs, size.ObjectSize, dir.path(), false));  // a folder
}

TEST_F(XmlDocument, RoundTripKeepsTypeSizePositionsLocksAndGroups) {
  CSNew(*cs, SCTYPE_TORUS, 17, 65, {});
  std::mt19937 rng(7);
  std::uniform_real_distribution<double> coord(-0.9921875, 1.0);
  for (int i = 0; i < 17; ++i)
    for (int j = 0; j < 65; ++j) {
      cs->CP[i][j] = {coord(rng), coord(rng), coord(rng)};
      cs->RP[i][j] = (i * 7 + j) % 5 == 0;
      cs->GP[i][j] = (i + j) % 9 == 0 ? 40 + (i % 3) : -1;
    }
  CSStitch(*cs, 0);
  size.ObjectSize = {0.25, 2.04, 12.35};
  QTemporaryDir dir;
  const QString path = dir.filePath("t.xml");
  ASSERT_TRUE(XMLSave(*cs, size.ObjectSize, path, false));

  auto back = NewTCS();
  TObjectSize backSize;
  QString error;
  ASSERT_TRUE(Check(XMLLoad(*back, path, true, Flat(), &backSize), &error)) << error.toStdString();
  EXPECT_EQ(back->ScType, SCTYPE_TORUS);
  EXPECT_EQ(back->CPMaxI, 17);
  EXPECT_EQ(back->CPMaxJ, 65);
  EXPECT_EQ(backSize.ObjectSize, (TDbl3D{0.3, 2.0, 12.3}));
  std::map<int, int> groupMap;
  for (int i = 0; i < 17; ++i)
    for (int j = 0; j < 65; ++j) {
      for (int a = 0; a < 3; ++a) ASSERT_NEAR(back->CP[i][j][a], cs->CP[i][j][a], 5e-9);
      ASSERT_EQ(back->RP[i][j], cs->RP[i][j]);
      ASSERT_EQ(back->GP[i][j] == -1, cs->GP[i][j] == -1);
      if (cs->GP[i][j] != -1) {
        auto [it, fresh] = groupMap.emplace(cs->GP[i][j], back->GP[i][j]);
        ASSERT_EQ(it->second, back->GP[i][j]);
      }
    }
  EXPECT_EQ(groupMap.size(), 3u);

  // Saving what was read gives the same document again.
  QByteArray again = XMLDocumentBytes(*cs, backSize.ObjectSize, "x");
  again.replace("id=\"40\"", "id=\"0\"")
      .replace("id=\"41\"", "id=\"1\"")
      .replace("id=\"42\"", "id=\"2\"");
  EXPECT_EQ(XMLDocumentBytes(*back, backSize.ObjectSize, "x"), again);
}

TEST_F(XmlDocument, SymmetricMaximizeShrinksEveryRead) {
  fillSmallPlane(*cs, size);
  const QByteArray bytes = XMLDocumentBytes(*cs, size.ObjectSize, "");
  auto back = NewTCS();
  ASSERT_TRUE(XMLLoadBytes(*back, bytes, true, ShapeReadOptions{}));
  EXPECT_EQ(back->CP[2][1], (TDbl3D{0.9921875, 0, 0.9921875}));
  EXPECT_EQ(back->CP[0][0], (TDbl3D{-0.9921875 * 0.9921875, 0, -0.9921875 * 0.9921875}));
  ASSERT_TRUE(
      XMLLoadBytes(*back, XMLDocumentBytes(*back, size.ObjectSize, ""), true, ShapeReadOptions{}));
  EXPECT_NEAR(back->CP[2][1][0], 0.9921875 * 0.9921875, 5e-9);
}

TEST_F(XmlDocument, GroupsAreRenumberedInDocumentOrder) {
  QString error;
  ASSERT_TRUE(Check(XMLLoad(*cs, fixture("groups_5_2.xml"), true, Flat()), &error))
      << error.toStdString();
  EXPECT_EQ(cs->ScType, SCTYPE_TORUS);
  EXPECT_EQ(cs->GP[1][1], 0);
  EXPECT_EQ(cs->GP[2][1], 0);
  EXPECT_EQ(cs->GP[3][3], 1);  // empty groups took no number
  EXPECT_EQ(CSGroupFirstFree(*cs), 2);
  EXPECT_NE(cs->CP[0][0][0], 0.9);  // values outside the vertex section are ignored
}

TEST_F(XmlDocument, GroupsTakeNumbersFreeInTheShape) {
  // Points the document does not list keep their groups and locks.
  cs->GP[0][0] = 0;
  cs->GP[2][2] = 1;
  cs->RP[2][2] = true;
  ASSERT_TRUE(XMLLoad(*cs, fixture("groups_5_2.xml"), true, Flat()));
  EXPECT_EQ(cs->GP[1][1], 2);
  EXPECT_EQ(cs->GP[3][3], 3);
  EXPECT_EQ(cs->GP[2][2], 1);
  EXPECT_TRUE(cs->RP[2][2]);
}

TEST_F(XmlDocument, GroupNumbersMatchFirstFreeRule) {
  std::mt19937 rng(3);
  for (int round = 0; round < 8; ++round) {
    auto start = NewTCS();
    CSNew(*start, SCTYPE_PLANE, 9, 9, {});
    std::uniform_int_distribution<int> pre(-3, 8), idx(0, 10), size(0, 4);
    for (int i = 0; i < 9; ++i)
      for (int j = 0; j < 9; ++j) {
        const int v = pre(rng);
        start->GP[i][j] = v < 0 ? -1 : (v == 8 ? 1000 : v);
      }
    QByteArray body = "  <object stitching_type=\"Plane\" width=\"9\" height=\"9\" />\r\n";
    auto expected = std::make_unique<TCS>(*start);
    expected->CPMaxI = expected->CPMaxJ = 9;
    for (int g = 0; g < 25; ++g) {
      body += "  <vertex_group id=\"1\">\r\n";
      int taken = -1;
      for (int m = size(rng); m > 0; --m) {
        const int i = idx(rng), j = idx(rng);
        body += "    <value left=\"" + QByteArray::number(i) + "\" top=\"" + QByteArray::number(j) +
                "\" />\r\n";
        if (i < 9 && j < 9) {
          if (taken < 0) taken = CSGroupFirstFree(*expected);
          expected->GP[i][j] = taken;
        }
      }
      body += "  </vertex_group>\r\n";
    }
    auto loaded = std::make_unique<TCS>(*start);
    ASSERT_TRUE(XMLLoadBytes(*loaded, document(body), true, Flat()));
    for (int i = 0; i < 9; ++i)
      for (int j = 0; j < 9; ++j) ASSERT_EQ(loaded->GP[i][j], expected->GP[i][j]) << round;
  }
}

TEST_F(XmlDocument, ValueTexts) {
  const QByteArray body =
      "  <object stitching_type=\"Plane\" width=\"5\" height=\"4\" />\r\n"
      "  <vertex>\r\n"
      "    <value left=\"0\" top=\"0\"> 0.1   0.2\t0.3 </value>\r\n"
      "    <value left=\"1\" top=\"0\">1 2</value>\r\n"
      "    <value left=\"2\" top=\"0\">0.1 0.2 0.3 0.4</value>\r\n"
      "    <value left=\"3\" top=\"0\">a 0.5 1e-1</value>\r\n"
      "    <value left=\"4\" top=\"0\">nan inf 1e999</value>\r\n"
      "    <value left=\"5\" top=\"0\">0.7 0.7 0.7</value>\r\n"
      "    <value left=\"x\" top=\"1\">0.7 0.7 0.7</value>\r\n"
      "    <value left=\"0\" top=\"-1\">0.7 0.7 0.7</value>\r\n"
      "    <value left=\"0\" top=\"3\">-0.5 0,5 0.25</value>\r\n"
      "    <value left=\"1\" top=\"3\">0.1<!-- c -->5&#32;<b>0.2</b><![CDATA[ +3e-1]]></value>\r\n"
      "    <value left=\"2\" top=\"3\">&#x2D;0.125 1E0 .5</value>\r\n"
      "  </vertex>\r\n"
      "  <xyz_size x=\"nan\" y=\"2.5\" z=\"abc\" />\r\n";
  for (int i = 0; i < 6; ++i) cs->CP[i][1] = {0.6, 0.6, 0.6};
  ASSERT_TRUE(XMLLoadBytes(*cs, document(body), false, Flat(), &size));
  EXPECT_EQ(cs->CP[0][0], (TDbl3D{0.1, 0.2, 0.3}));
  EXPECT_EQ(cs->CP[1][0], (TDbl3D{0, 0, 0}));
  EXPECT_EQ(cs->CP[2][0], (TDbl3D{0, 0, 0}));
  EXPECT_EQ(cs->CP[3][0], (TDbl3D{0, 0.5, 0.1}));
  EXPECT_EQ(cs->CP[4][0], (TDbl3D{0, 0, 0}));  // no NaN or infinity enters the grid
  EXPECT_EQ(cs->CP[5][0], (TDbl3D{0, 0, 0}));  // never written: outside the 5 x 4 grid
  EXPECT_EQ(cs->CP[0][1], (TDbl3D{0.6, 0.6, 0.6}));
  EXPECT_EQ(cs->CP[0][3], (TDbl3D{-0.5, 0, 0.25}));
  EXPECT_EQ(cs->CP[1][3], (TDbl3D{0.15, 0.2, 0.3}));  // text of children and CDATA counts
  EXPECT_EQ(cs->CP[2][3], (TDbl3D{-0.125, 1, 0.5}));
  EXPECT_EQ(size.ObjectSize, (TDbl3D{1, 2.5, 1}));
  EXPECT_EQ(size.SizeToMax, (TDbl3D{0.4, 1, 0.4}));
}

TEST_F(XmlDocument, RootAndHeaderErrors) {
  struct Case {
    const char* file;
    const char* message;
  } cases[] = {
      {"bad_root.xml", "XML Read Error: document not found."},
      {"bad_version.xml", "XML Read Error: ORVAE header not found."},
  };
  for (const auto& c : cases) {
    QString error;
    EXPECT_FALSE(Check(XMLLoad(*cs, fixture(c.file), true, Flat()), &error));
    EXPECT_EQ(error, c.message);
    EXPECT_EQ(cs->CPMaxI, 33);
    EXPECT_EQ(cs->ScType, SCTYPE_SPHERE);
  }
  QString error;
  EXPECT_FALSE(
      Check(XMLLoadBytes(*cs, "<?xml version=\"1.0\"?>\n<document/>\n", true, Flat()), &error));
  EXPECT_EQ(error, "XML Read Error: ORVAE header not found.");
}

TEST_F(XmlDocument, GridSizeOutsideTheRecordIsRefused) {
  QString error;
  EXPECT_FALSE(Check(XMLLoad(*cs, fixture("grid_too_big.xml"), true, Flat()), &error));
  EXPECT_TRUE(error.startsWith("XML Read Error: grid size 300 x 5")) << error.toStdString();
  EXPECT_EQ(cs->CPMaxI, 33);
  EXPECT_EQ(cs->CPMaxJ, 33);
  for (const char* size :
       {"width=\"1\" height=\"5\"", "width=\"5\" height=\"0\"", "width=\"-4\" height=\"5\""}) {
    const QByteArray body = QByteArray("  <object stitching_type=\"Plane\" ") + size + " />\r\n";
    EXPECT_FALSE(Check(XMLLoadBytes(*cs, document(body), true, Flat()), &error)) << size;
    EXPECT_GE(cs->CPMaxI, 2);
    EXPECT_LE(cs->CPMaxJ, 257);
  }
  // A size that is no 32-bit integer keeps the current one.
  ASSERT_TRUE(XMLLoadBytes(
      *cs, document("  <object stitching_type=\"Plane\" width=\"99999999999\" height=\"9\" />\r\n"),
      true, Flat()));
  EXPECT_EQ(cs->CPMaxI, 33);
  EXPECT_EQ(cs->CPMaxJ, 9);
  ASSERT_TRUE(XMLLoadBytes(
      *cs, document("  <object stitching_type=\"sphere\" width=\"65\" height=\"x\" />\r\n"), true,
      Flat()));
  EXPECT_EQ(cs->CPMaxI, 65);
  EXPECT_EQ(cs->CPMaxJ, 33);
  EXPECT_EQ(cs->ScType, SCTYPE_SPHERE);  // names are compared case-sensitively
  EXPECT_EQ(cs->PrimSpan, 16);           // derived values follow the size
}

TEST_F(XmlDocument, VertexBeforeObjectIsBoundedByTheDefaultGrid) {
  ASSERT_TRUE(XMLLoad(*cs, fixture("vertex_before_object.xml"), true, Flat()));
  EXPECT_EQ(cs->CPMaxI, 65);
  EXPECT_EQ(cs->CPMaxJ, 17);
  EXPECT_EQ(cs->CP[32][32], (TDbl3D{0.25, 0.25, 0.25}));
  EXPECT_EQ(cs->CP[33][0], (TDbl3D{0.5, 0.5, 0.5}));  // from the second section only
}

TEST_F(XmlDocument, MissingAttributeStopsAndKeepsWhatWasRead) {
  QString error;
  EXPECT_FALSE(Check(XMLLoad(*cs, fixture("missing_attribute.xml"), true, Flat()), &error));
  EXPECT_TRUE(error.startsWith("XML Read Error: attribute \"top\"")) << error.toStdString();
  EXPECT_EQ(cs->CPMaxI, 5);
  EXPECT_EQ(cs->CP[0][0], (TDbl3D{0.5, 0.5, 0.5}));
  EXPECT_NE(cs->CP[2][0], (TDbl3D{0.5, 0.5, 0.5}));
}

TEST_F(XmlDocument, MalformedDocumentsApplyNothing) {
  auto sphere = NewTCS();
  CSDefault(*sphere, {});
  CSFitToCube(*sphere, false);
  const QByteArray cases[] = {
      readAll(fixture("truncated.xml")),
      readAll(fixture("entity_bomb.xml")),
      document("  <object stitching_type=\"Plane\" width=\"5\" height=\"5\" />\r\n  <vertex>\r\n"),
      document("  <object stitching_type=\"Plane\" width=\"5\" height=\"5\" />\r\n") + "<x/>",
      // A content fault before the break: the break is what counts.
      "<?xml version=\"1.0\"?>\n<doc><object stitching_type=\"Plane\" width=\"5\" height=\"5\"/>",
      "",
      "not xml at all",
      QByteArray("\0\0\0\0", 4),
  };
  // The state to go back to lives in the read's own record or in the caller's scratch one,
  // which holds another shape from an earlier read.
  auto kept = NewTCS();
  CSNew(*kept, SCTYPE_TORUS, 9, 17, {});
  for (TCS* backup : {static_cast<TCS*>(nullptr), kept.get()}) {
    for (const QByteArray& bytes : cases) {
      SCOPED_TRACE(backup ? "caller's scratch" : "own record");
      QString error;
      size.ObjectSize = {2, 2, 2};
      EXPECT_FALSE(Check(XMLLoadBytes(*cs, bytes, true, Flat(), &size, backup), &error));
      EXPECT_TRUE(error.startsWith("XML Read Error: ")) << error.toStdString();
      EXPECT_NE(error, "XML Read Error: document not found.");
      EXPECT_EQ(cs->CPMaxI, 33);
      EXPECT_EQ(cs->ScType, SCTYPE_SPHERE);
      EXPECT_EQ(cs->CP[5][5], sphere->CP[5][5]);
      EXPECT_EQ(size.ObjectSize, (TDbl3D{2, 2, 2}));
    }
  }
}

TEST_F(XmlDocument, UnreadableFiles) {
  QTemporaryDir dir;
  QString error;
  EXPECT_FALSE(Check(XMLLoad(*cs, dir.filePath("none.xml"), true, Flat()), &error));
  EXPECT_TRUE(error.startsWith("XML Read Error: cannot open \"none.xml\"")) << error.toStdString();
  EXPECT_FALSE(Check(XMLLoad(*cs, dir.path(), true, Flat()), &error));
  EXPECT_TRUE(error.startsWith("XML Read Error: ")) << error.toStdString();
  EXPECT_EQ(cs->CPMaxI, 33);
}

TEST_F(XmlDocument, ReadStitchesOnSuccess) {
  const QByteArray body =
      "  <object stitching_type=\"Sphere\" width=\"5\" height=\"5\" />\r\n"
      "  <vertex>\r\n"
      "    <value left=\"0\" top=\"0\">0.1 0.1 -0.5</value>\r\n"
      "    <value left=\"3\" top=\"0\">0.3 0.3 0.3</value>\r\n"
      "  </vertex>\r\n";
  ASSERT_TRUE(XMLLoadBytes(*cs, document(body), true, Flat()));
  EXPECT_EQ(cs->CP[3][0], (TDbl3D{0.1, 0.1, -0.5}));
  EXPECT_EQ(cs->CP[4][2], cs->CP[0][2]);
}

TEST_F(XmlDocument, FitToCube) {
  CSNew(*cs, SCTYPE_PLANE, 3, 3, {});
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) cs->CP[i][j] = {0.5, -0.5, 0.25};
  cs->CP[1][1] = {2.0, -1.984375, 1.0};
  cs->CP[5][5] = {9, 9, 9};  // outside the grid: ignored and untouched
  CSFitToCube(*cs, false);
  EXPECT_EQ(cs->CP[1][1], (TDbl3D{1.0, -0.9921875, 1.0}));
  EXPECT_EQ(cs->CP[0][0], (TDbl3D{0.25, -0.25, 0.25}));
  EXPECT_EQ(cs->CP[5][5], (TDbl3D{9, 9, 9}));

  cs->CP[1][1] = {1.0, -0.5, 0.5};
  cs->CP[0][0] = {0.5, -0.5, 0.5};
  CSFitToCube(*cs, true);
  EXPECT_EQ(cs->CP[1][1], (TDbl3D{0.9921875, -0.5 * 0.9921875, 0.5 * 0.9921875}));
  cs->CP[1][1] = {4.0, 0, 0};
  CSFitToCube(*cs, true);
  EXPECT_EQ(cs->CP[1][1][0], 4.0 * (1 / (4.0 * 0.9921875) * 0.9921875));
}

// Found by fuzzing: v · (1 / v) is not always 1, and a point scaled one rounding step past
// the cube's face left a read shape outside the cube.
TEST_F(XmlDocument, FitToCubeKeepsTheLargestPointOnTheFace) {
  CSNew(*cs, SCTYPE_PLANE, 3, 3, {});
  for (double big : {2.05, 3.3, 7.1, 1.1}) {
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) cs->CP[i][j] = {0.5, -0.5, 0.25};
    cs->CP[2][1] = {big, -big, big};
    CSFitToCube(*cs, false);
    EXPECT_EQ(cs->CP[2][1][0], 1.0) << big;
    EXPECT_EQ(cs->CP[2][1][2], 1.0) << big;
    EXPECT_GE(cs->CP[2][1][1], -0.9921875) << big;
  }
}

TEST_F(XmlDocument, HugeAndDeepDocumentsDoNotCrash) {
  QTemporaryDir dir;
  // Over the size limit: refused before parsing (a sparse file, so the test stays quick).
  QFile big(dir.filePath("big.xml"));
  ASSERT_TRUE(big.open(QIODevice::WriteOnly));
  ASSERT_TRUE(big.resize(kXMLMaxBytes + 1));
  big.close();
  QString error;
  EXPECT_FALSE(Check(XMLLoad(*cs, big.fileName(), true, Flat()), &error));
  EXPECT_TRUE(error.startsWith("XML Read Error: \"big.xml\" is too large")) << error.toStdString();

  // Deep nesting in ignored and in read elements, and one enormous value text.
  QByteArray deep = "  <object stitching_type=\"Plane\" width=\"4\" height=\"4\" />\r\n  <junk>";
  for (int k = 0; k < 20000; ++k) deep += "<a>";
  for (int k = 0; k < 20000; ++k) deep += "</a>";
  deep += "</junk>\r\n  <vertex><value left=\"0\" top=\"0\">";
  for (int k = 0; k < 10000; ++k) deep += "<b>";
  deep += QByteArray(1 << 20, '7') + " 0.5 0.5";
  for (int k = 0; k < 10000; ++k) deep += "</b>";
  deep += "</value><value left=\"1\" top=\"0\">0.25 0.25 0.25</value></vertex>\r\n";
  EXPECT_TRUE(Check(XMLLoadBytes(*cs, document(deep), true, Flat()), &error))
      << error.toStdString();
  EXPECT_EQ(cs->CP[0][0], (TDbl3D{0, 0.5, 0.5}));  // 7777...: out of range, counts 0
  EXPECT_EQ(cs->CP[1][0], (TDbl3D{0.25, 0.25, 0.25}));
}
