// turnel4-cli on inputs that are not what their names say, and out of memory.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <sys/stat.h>

#include "cli_runner.h"

namespace {

class HostileCli : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(cli.ready()) << cli.program().toStdString(); }
  QString path(const QString& name) const { return cli.path(name); }
  void write(const QString& p, const QByteArray& bytes) const {
    QFile f(p);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
  }
  QByteArray read(const QString& p) const {
    QFile f(p);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  }
  CliRunner cli;
};

// convert and apply choose the reader the same way (Open's): an extension no row reads
// goes to the sculpt map reader, which says why it cannot use the file.
TEST_F(HostileCli, ConvertAndApplyAgreeOnAnUnknownExtension) {
  write(path("s.foo"), "not a picture");
  const CliResult c = cli.run({"convert", path("s.foo"), path("out.xml"), "--defaults"});
  const CliResult a = cli.run({"apply", path("s.foo"), "-", "--defaults"});
  EXPECT_EQ(c.code, 1);
  EXPECT_EQ(a.code, 1);
  EXPECT_TRUE(c.err.startsWith(QStringLiteral("not a sculpt map: "))) << c.err.toStdString();
  // apply opens as the editor does, naming the file before the same reason.
  EXPECT_EQ(a.err, QStringLiteral("Cannot open \"s.foo\": ") + c.err) << a.err.toStdString();
  EXPECT_FALSE(QFile::exists(path("out.xml")));
}

// A missing input is reported as missing, with the system's reason, whatever reader its
// extension picks; a FIFO or /dev/zero is refused at once.
TEST_F(HostileCli, MissingAndSpecialInputsAreRefusedWithTheReason) {
  for (const char* ext : {"obj", "txt", "xml", "tga", "png", "psd", "foo"}) {
    const QString in = path(QStringLiteral("none.") + QLatin1String(ext));
    for (const char* command : {"convert", "apply"}) {
      const CliResult r = cli.run(
          {command, in, command == QLatin1String("apply") ? "-" : path("o.xml"), "--defaults"});
      EXPECT_EQ(r.code, 1) << command << " " << ext;
      // The XML reader names the file without its folder.
      EXPECT_TRUE(r.err.contains(QStringLiteral("cannot open \"")) &&
                  r.err.contains(QStringLiteral("none.%1\": No such file or directory").arg(ext)))
          << command << " " << ext << ": " << r.err.toStdString();
    }
    const QString fifo = path(QStringLiteral("fifo.") + QLatin1String(ext));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString zero = path(QStringLiteral("zero.") + QLatin1String(ext));
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), zero));
    for (const QString& in : {fifo, zero}) {
      const CliResult r = cli.run({"convert", in, path("o.xml"), "--defaults"});
      EXPECT_EQ(r.code, 1) << in.toStdString();  // -1 would be a hang the runner killed
      EXPECT_TRUE(r.err.contains(
          QStringLiteral("%1\" is not a regular file").arg(QFileInfo(in).fileName())))
          << r.err.toStdString();
    }
  }
}

// Out of memory in a command: a message and status 1, the old output whole. Under
// AddressSanitizer, an allocation over max_allocation_size_mb fails like one the
// system refuses (Qt then throws std::bad_alloc); a build without it cannot be made to
// fail an allocation here.
TEST_F(HostileCli, OutOfMemoryEndsTheCommandAndKeepsTheOutput) {
#if !defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "needs AddressSanitizer's max_allocation_size_mb to make an allocation fail";
#endif
  // A 6 MB OBJ: the reader asks for one block of its size.
  QByteArray obj = "# padding\n";
  obj += QByteArray(6 << 20, '#');
  obj += "\nv 0 0 0\n";
  write(path("big.obj"), obj);
  write(path("out.xml"), "old output");
  const CliResult r =
      cli.run({"convert", path("big.obj"), path("out.xml"), "--defaults", "--force"},
              {"ASAN_OPTIONS=detect_leaks=0:allocator_may_return_null=1:max_allocation_size_mb=4"});
  EXPECT_EQ(r.code, 1) << r.err.toStdString();
  EXPECT_TRUE(r.err.contains(QStringLiteral("not enough memory"))) << r.err.toStdString();
  EXPECT_EQ(read(path("out.xml")), QByteArray("old output"));
  EXPECT_EQ(QDir(cli.dir().path()).entryList({"out.xml*"}, QDir::Files | QDir::Hidden).size(), 1);
}

}  // namespace
