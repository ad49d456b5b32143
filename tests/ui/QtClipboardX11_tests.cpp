// The clipboard between this program and others on a real X server. Runs
// under xvfb-run with the xcb platform (see CMakeLists.txt) and skips
// everywhere else.
#include <gtest/gtest.h>
#include <QClipboard>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <QProcess>
#include <QStandardPaths>
#include <QTimer>

#include <cstdlib>

#include "base/ClipboardExchange.h"
#include "image/ClipboardImage.h"
#include "image/DibBlock.h"
#include "support/QtTestApp.h"
#include "support/TempDir.h"
#include "ui/QtClipboard.h"

namespace gesk {
namespace {

// Runs xclip to its end while this program keeps answering the X server.
QByteArray RunXclip(const QStringList& args, const QByteArray& input = {}) {
  QProcess xclip;
  xclip.start("xclip", QStringList{"-selection", "clipboard"} + args);
  if (!xclip.waitForStarted(5000)) return {};
  xclip.write(input);
  xclip.closeWriteChannel();
  QElapsedTimer timer;
  timer.start();
  while (!xclip.waitForFinished(10) && timer.elapsed() < 20000) QCoreApplication::processEvents();
  return xclip.readAllStandardOutput();
}

// Waits until another program's clipboard offers the type.
bool WaitForType(const char* type) {
  QElapsedTimer timer;
  timer.start();
  while (timer.elapsed() < 20000) {
    QCoreApplication::processEvents();
    QClipboard* clipboard = QGuiApplication::clipboard();
    const QMimeData* data = clipboard->ownsClipboard() ? nullptr : clipboard->mimeData();
    if (data && data->formats().contains(type)) return true;
  }
  return false;
}

// Pastes what another program offers as `type`, then ends that program.
bool PasteWhileOffered(QProcess& owner, const char* type, CImage32& image, int& depth) {
  const bool pasted = WaitForType(type) && !ClipboardHasOwnImage() &&
                      PasteDibFromClipboard(&image, nullptr, nullptr, depth);
  owner.kill();
  owner.waitForFinished(5000);
  return pasted;
}

class QtClipboardX11Test : public ::testing::Test {
 protected:
  void SetUp() override {
    if (QGuiApplication::platformName() != "xcb") GTEST_SKIP() << "needs an X server";
    if (QStandardPaths::findExecutable("xclip").isEmpty()) GTEST_SKIP() << "needs xclip";
  }

  CQtTestApp app;
  CQtClipboard clipboard;
  CClipboardScope scope{clipboard};
};

TEST_F(QtClipboardX11Test, OurCopyCrossesToAnotherProgramAndPastesBack) {
  CImageTile32 tiles;
  ASSERT_TRUE(tiles.Resize(130, 2));
  tiles.SetPixel(0, 0, 0xFF112233u);
  tiles.SetPixel(129, 1, 0x80445566u);
  ASSERT_TRUE(CopyTiledImage32ToClipboard(tiles));

  const QByteArray targets = RunXclip({"-t", "TARGETS", "-o"});
  EXPECT_TRUE(targets.contains(kBitmapMimeType)) << targets.toStdString();
  EXPECT_TRUE(targets.contains(kPrivateBlockMimeType)) << targets.toStdString();
  const QByteArray file = RunXclip({"-t", kBitmapMimeType, "-o"});
  ASSERT_FALSE(file.isEmpty());

  // xclip now offers the same file as its own; it pastes back as our image,
  // but no longer as a copy of this program.
  QProcess owner;
  owner.start("xclip", {"-quiet", "-selection", "clipboard", "-t", kBitmapMimeType, "-i"});
  ASSERT_TRUE(owner.waitForStarted(5000));
  owner.write(file);
  owner.closeWriteChannel();
  CImage32 image;
  int depth = 0;
  ASSERT_TRUE(PasteWhileOffered(owner, kBitmapMimeType, image, depth));
  EXPECT_EQ(depth, 32);
  ASSERT_EQ(image.Width(), 130);
  ASSERT_EQ(image.Height(), 2);
  EXPECT_EQ(image.GetPixel(0, 0), 0xFF112233u);
  EXPECT_EQ(image.GetPixel(129, 1), 0x80445566u);
  EXPECT_EQ(image.GetPixel(1, 0), 0u);
}

TEST_F(QtClipboardX11Test, APngFromAnotherProgramPastesAsAnImage) {
  TempDir dir;
  QImage picture(3, 2, QImage::Format_ARGB32);
  picture.fill(0xFF0000FFu);
  picture.setPixel(2, 1, 0x40FF8000u);
  const std::string path = dir / "picture.png";
  ASSERT_TRUE(picture.save(QString::fromStdString(path)));

  QProcess owner;
  owner.start("xclip", {"-quiet", "-selection", "clipboard", "-t", "image/png", "-i",
                        QString::fromStdString(path)});
  ASSERT_TRUE(owner.waitForStarted(5000));
  CImage32 image;
  int depth = 0;
  ASSERT_TRUE(PasteWhileOffered(owner, "image/png", image, depth));
  EXPECT_EQ(depth, 32);
  ASSERT_EQ(image.Width(), 3);
  ASSERT_EQ(image.Height(), 2);
  EXPECT_EQ(image.GetPixel(0, 0), 0xFF0000FFu);
  EXPECT_EQ(image.GetPixel(2, 1), 0x40FF8000u);
}

TEST_F(QtClipboardX11Test, APictureOfAQtProgramKeepsItsAlpha) {
  // Qt programs offer a picture as PNG and as a bitmap file, and write that
  // file with 24 bits: the transparency is only in the PNG.
  TempDir dir;
  QImage picture(2, 1, QImage::Format_ARGB32);
  picture.setPixel(0, 0, 0x00FF0000u);
  picture.setPixel(1, 0, 0x80FF0000u);
  const std::string path = dir / "picture.png";
  ASSERT_TRUE(picture.save(QString::fromStdString(path)));

  QProcess owner;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert("KV_CLIPBOARD_PICTURE", QString::fromStdString(path));
  owner.setProcessEnvironment(environment);
  owner.start(QCoreApplication::applicationFilePath(),
              {"--gtest_filter=QtClipboardX11Owner.OffersAPicture"});
  ASSERT_TRUE(owner.waitForStarted(5000));
  CImage32 image;
  int depth = 0;
  ASSERT_TRUE(PasteWhileOffered(owner, "image/bmp", image, depth));
  EXPECT_EQ(depth, 32);
  ASSERT_EQ(image.Width(), 2);
  EXPECT_EQ(image.GetPixel(0, 0) >> 24, 0u);
  EXPECT_EQ(image.GetPixel(1, 0), 0x80FF0000u);
}

// The other program of the test above: this one, started again.
TEST(QtClipboardX11Owner, OffersAPicture) {
  const char* path = std::getenv("KV_CLIPBOARD_PICTURE");
  if (!path) GTEST_SKIP() << "only as the other program of APictureOfAQtProgramKeepsItsAlpha";
  CQtTestApp app;
  QImage picture;
  ASSERT_TRUE(picture.load(QString::fromUtf8(path)));
  QGuiApplication::clipboard()->setImage(picture);
  QTimer::singleShot(30000, [] { QCoreApplication::quit(); });
  QCoreApplication::exec();
}

}  // namespace
}  // namespace gesk
