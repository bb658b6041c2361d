// Files that are not what their name says: FIFOs, devices, folders, missing files,
// files too large for their reader, and files named inside other files. Every reader
// refuses them before opening, says why, and never blocks or reads without end.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <atomic>
#include <chrono>
#include <cstring>
#include <functional>
#include <thread>

#include "file_result_check.h"
#include "files/gltf_read.h"
#include "files/lathe_template.h"
#include "files/obj_file.h"
#include "files/sculpt_map.h"
#include "files/text_file.h"
#include "files/xml_document.h"
#include "image/bitmap_ex.h"
#include "image/psd.h"
#include "image/tga.h"
#include "preview/texture.h"
#include "session/shape_files.h"
#include "settings/ini_file.h"
#include "settings/settings.h"
#include "upload/collada_check.h"
#include "upload/gltf_check.h"

using namespace turnel;

namespace {

// A reader that blocks on a FIFO waits for a writer: after a few seconds this opens the
// writing end and closes it, so that a broken reader fails the test instead of hanging.
class FifoWatchdog {
 public:
  explicit FifoWatchdog(const QString& fifo) : path_(QFile::encodeName(fifo)) {
    thread_ = std::thread([this] {
      for (int k = 0; k < 100 && !done_; ++k)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
      if (done_) return;
      const int fd = ::open(path_.constData(), O_WRONLY | O_NONBLOCK);
      if (fd >= 0) {
        blocked_ = true;
        ::close(fd);
      }
    });
  }
  ~FifoWatchdog() {
    done_ = true;
    if (thread_.joinable()) thread_.join();
  }
  // True when a reader was found waiting on the FIFO.
  bool blocked() {
    done_ = true;
    if (thread_.joinable()) thread_.join();
    return blocked_;
  }

 private:
  QByteArray path_;
  std::thread thread_;
  std::atomic<bool> done_{false};
  std::atomic<bool> blocked_{false};
};

class HostileFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    CSNew(*cs, SCTYPE_TORUS, 9, 17, {});
    cs->CP[3][4] = {0.5, -0.25, 0.125};
    *before = *cs;
  }

  QString path(const QString& name) const { return dir.filePath(name); }
  QString fifo(const QString& name) const {
    const QString p = path(name);
    EXPECT_EQ(::mkfifo(QFile::encodeName(p).constData(), 0600), 0);
    return p;
  }
  // A name of the reader's extension that leads to /dev/zero.
  QString zero(const QString& name) const {
    const QString p = path(name);
    EXPECT_TRUE(QFile::link(QStringLiteral("/dev/zero"), p));
    return p;
  }
  QString folder(const QString& name) const {
    const QString p = path(name);
    EXPECT_TRUE(QDir().mkpath(p));
    return p;
  }
  void write(const QString& p, const QByteArray& bytes) const {
    QFile f(p);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
  }

  QTemporaryDir dir;
  std::unique_ptr<TCS> cs = NewTCS();
  std::unique_ptr<TCS> before = NewTCS();
};

// Each reader with its extension: false with the reason.
struct Reader {
  const char* name;
  const char* ext;
  std::function<bool(TCS&, const QString&, QString*)> read;
};

// A reader's result, the reason into *reason.
template <typename F>
std::function<bool(TCS&, const QString&, QString*)> Reads(F f) {
  return [f](TCS& cs, const QString& p, QString* r) { return Check(f(cs, p), r); };
}

// The bitmap layer's dispatch, for each of Qt's codecs.
FileResult LoadPicture(TCS&, const QString& p) {
  TFMXBitmapEx b;
  return b.LoadFromFileEx(p);
}

const Reader kReaders[] = {
    {"OBJ", "obj", Reads([](TCS& cs, const QString& p) {
       QString mtl;
       return OBJLoad(cs, p, mtl, -1);
     })},
    {"OBJ material", "mtl", Reads([](TCS&, const QString& p) {
       QString texture;
       return MTLTexturePath(p, texture);
     })},
    {"text file", "txt", Reads([](TCS&, const QString& p) {
       TextFileData data;
       return ReadTextFile(p, data, kTemplateMaxBytes);
     })},
    {"lathe template", "txt", Reads([](TCS& cs, const QString& p) { return TemplateLoad(cs, p); })},
    {"XML document", "xml", Reads([](TCS& cs, const QString& p) { return XMLLoad(cs, p, false); })},
    {"TGA", "tga", Reads([](TCS&, const QString& p) {
       QImage img;
       return ReadTGAFile(p, img);
     })},
    {"PSD", "psd", Reads([](TCS&, const QString& p) {
       QImage img;
       return PSDRead(p, img);
     })},
    {"PNG", "png", Reads(LoadPicture)},
    {"BMP", "bmp", Reads(LoadPicture)},
    {"JPEG", "jpg", Reads(LoadPicture)},
    {"background picture", "png", Reads([](TCS&, const QString& p) {
       TFMXBitmapEx b;
       return LoadBackgroundPicture(p, b);
     })},
    {"texture", "png", Reads([](TCS& cs, const QString& p) {
       TTextures tx;
       TextureSizeSet(tx, cs);
       return TextureLoad(tx, cs, p, PreviewOptions{}, TLatheMarks{});
     })},
    {"sculpt map of another extension", "foo",
     Reads([](TCS& cs, const QString& p) { return LoadSculptMap(cs, p, 0); })},
    {"glTF document", "glb", Reads([](TCS&, const QString& p) {
       GltfScene scene;
       return GltfRead(p, scene);
     })},
    {"upload check of a Collada set", "dae", Reads([](TCS&, const QString& p) {
       UploadSet set;
       return ColladaCheckReadSet(p, set);
     })},
    {"upload check of a glTF set", "glb", Reads([](TCS&, const QString& p) {
       UploadSet set;
       return GltfCheckReadSet(p, set);
     })},
    {"Open's dispatch (OBJ)", "obj",
     [](TCS& cs, const QString& p, QString* r) { return LoadShapeFile(cs, p, kDefaultType, r); }},
    {"Open's dispatch (template)", "txt",
     [](TCS& cs, const QString& p, QString* r) { return LoadShapeFile(cs, p, kDefaultType, r); }},
    {"Setup.ini", "ini",
     [](TCS&, const QString& p, QString* r) {
       IniFile ini;
       *r = QStringLiteral("is not a regular file");  // the store tells no reason
       return ini.load(QFile::encodeName(p).toStdString());
     }},
};

TEST_F(HostileFiles, EveryReaderRefusesFifosDevicesAndFolders) {
  int k = 0;
  for (const Reader& r : kReaders) {
    const QString ext = QString::fromLatin1(r.ext);
    const QString kinds[] = {QStringLiteral("fifo"), QStringLiteral("zero"),
                             QStringLiteral("folder")};
    for (const QString& kind : kinds) {
      const QString name = QStringLiteral("%1-%2.%3").arg(kind).arg(k++).arg(ext);
      const QString p = kind == u"fifo" ? fifo(name) : kind == u"zero" ? zero(name) : folder(name);
      FifoWatchdog watch(p);
      QString reason;
      const bool ok = r.read(*cs, p, &reason);
      EXPECT_FALSE(watch.blocked()) << r.name << " blocked on a FIFO";
      EXPECT_FALSE(ok) << r.name << ", " << kind.toStdString();
      EXPECT_TRUE(reason.contains(QStringLiteral("is not a regular file")))
          << r.name << ", " << kind.toStdString() << ": " << reason.toStdString();
    }
  }
}

// A missing file is reported as missing, with the system's reason, by every reader and
// by the dispatch (Issue: "no grid in ..." and "not a lathe template" before).
TEST_F(HostileFiles, MissingFilesSayWhy) {
  for (const Reader& r : kReaders) {
    if (std::strcmp(r.ext, "ini") == 0) continue;
    const QString p = path(QStringLiteral("none.") + QLatin1String(r.ext));
    QString reason;
    EXPECT_FALSE(r.read(*cs, p, &reason)) << r.name;
    EXPECT_TRUE(reason.contains(QStringLiteral("cannot open")) &&
                reason.contains(QStringLiteral("No such file or directory")))
        << r.name << ": " << reason.toStdString();
  }
  // The shape readers that promise it leave the shape alone (the sculpt map reader
  // above left its default sphere).
  *cs = *before;
  QString mtl;
  EXPECT_FALSE(OBJLoad(*cs, path("none.obj"), mtl, -1));
  EXPECT_FALSE(TemplateLoad(*cs, path("none.txt")));
  EXPECT_EQ(std::memcmp(cs.get(), before.get(), sizeof(TCS)), 0);
}

// The text readers hold the file and more: each has a cap that fits its files, named in
// the error. The file here is sparse, so the test costs no disk.
TEST_F(HostileFiles, TextReadersRefuseFilesOverTheirCap) {
  const struct {
    const char* name;
    std::int64_t cap;
  } cases[] = {{"big.obj", kObjMaxBytes}, {"big.txt", kTemplateMaxBytes}};
  for (const auto& c : cases) {
    const QString p = path(QLatin1String(c.name));
    {
      QFile f(p);
      ASSERT_TRUE(f.open(QIODevice::WriteOnly));
      ASSERT_TRUE(f.resize(c.cap + 1));
    }
    QString reason;
    EXPECT_FALSE(LoadShapeFile(*cs, p, kDefaultType, &reason));
    EXPECT_TRUE(reason.endsWith(
        QStringLiteral("is too large (%1 bytes, at most %2)").arg(c.cap + 1).arg(c.cap)))
        << reason.toStdString();
  }
  EXPECT_EQ(std::memcmp(cs.get(), before.get(), sizeof(TCS)), 0);
}

// A plane OBJ of 5 x 5 points naming the material file mtl.
QByteArray PlaneObj(const QString& mtl) {
  QByteArray s = "mtllib " + QFile::encodeName(mtl) + "\n";
  for (int j = 0; j < 5; ++j)
    for (int i = 0; i < 5; ++i)
      s += QByteArray("v ") + QByteArray::number(i * 0.1) + " " + QByteArray::number(j * 0.1) +
           " 0\n";
  for (int j = 0; j < 5; ++j)
    for (int i = 0; i < 5; ++i)
      s += "vt " + QByteArray::number(i / 4.0) + " " + QByteArray::number(j / 4.0) + "\n";
  for (int j = 0; j < 4; ++j)
    for (int i = 0; i < 4; ++i) {
      const int a = j * 5 + i + 1, b = a + 1, c = a + 6, d = a + 5;
      s += "f " + QByteArray::number(a) + "/" + QByteArray::number(a) + " " +
           QByteArray::number(b) + "/" + QByteArray::number(b) + " " + QByteArray::number(c) + "/" +
           QByteArray::number(c) + " " + QByteArray::number(d) + "/" + QByteArray::number(d) + "\n";
    }
  return s;
}

// The material file and the texture an OBJ names go through the same checks: a FIFO or
// /dev/zero is passed over (the mesh still reads), and a picture bomb named as the
// texture is refused by its header, not decoded and resampled.
TEST_F(HostileFiles, FilesNamedInsideAnObjAreCheckedToo) {
  const QString mtlFifo = fifo("m.mtl"), mtlZero = zero("z.mtl");
  const QString texFifo = fifo("t.png"), texZero = zero("tz.bmp");
  write(path("tf.mtl"), "newmtl a\nmap_Kd t.png\n");
  write(path("tz.mtl"), "newmtl a\nmap_Kd tz.bmp\n");
  // A run-length BMP header claiming 3 x 10,747,909 pixels, the data ending at once.
  QByteArray bomb("BM");
  auto le = [&](std::uint32_t v, int n) {
    for (int k = 0; k < n; ++k) bomb.append(char(v >> (8 * k)));
  };
  le(14 + 40 + 2, 4), le(0, 4), le(14 + 40, 4), le(40, 4), le(3, 4), le(10747909, 4);
  le(1, 2), le(8, 2), le(1, 4), le(2, 4), le(0, 4), le(0, 4), le(0, 4), le(0, 4);
  bomb.append("\0\1", 2);
  write(path("bomb.bmp"), bomb);
  write(path("bomb.mtl"), "map_Kd bomb.bmp\n");

  const struct {
    QString mtl;
    bool texture;
  } cases[] = {{mtlFifo, false},
               {mtlZero, false},
               {path("tf.mtl"), false},
               {path("tz.mtl"), false},
               {path("bomb.mtl"), true}};
  for (const auto& c : cases) {
    const QString obj = path("plane.obj");
    write(obj, PlaneObj(c.mtl));
    FifoWatchdog watchMtl(mtlFifo), watchTex(texFifo);
    QString error;
    LoadInfo info;
    EXPECT_TRUE(LoadShapeFile(*cs, obj, kDefaultType, &error, &info)) << error.toStdString();
    EXPECT_FALSE(watchMtl.blocked() || watchTex.blocked()) << c.mtl.toStdString();
    EXPECT_EQ(cs->CPMaxI, 5);
    EXPECT_EQ(info.textureFile.isEmpty(), !c.texture) << c.mtl.toStdString();
    if (c.texture) {
      TTextures tx;
      TextureSizeSet(tx, *cs);
      const FileResult r = TextureLoad(tx, *cs, info.textureFile, PreviewOptions{}, TLatheMarks{});
      EXPECT_FALSE(r) << "the bomb was loaded as the texture";
      EXPECT_TRUE(r.reason().contains("too large")) << r.reason().toStdString();
    }
  }
}

}  // namespace
