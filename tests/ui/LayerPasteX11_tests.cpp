// A picture another program puts on the X clipboard as PNG pastes as a new
// layer holding exactly what ImageMagick decodes from that PNG. Runs under
// xvfb-run with the xcb platform (see CMakeLists.txt) and skips elsewhere.
#include <gtest/gtest.h>
#include <QClipboard>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QMimeData>
#include <QProcess>
#include <QStandardPaths>

#include <string>

#include "base/CrtRandom.h"
#include "fileio/FileTools.h"
#include "ops/LayerClipboard.h"
#include "platform/Platform.h"
#include "support/DebugPng.h"
#include "support/FakeEditHost.h"
#include "support/QtTestApp.h"
#include "support/TempDir.h"
#include "ui/QtClipboard.h"

namespace gesk {
namespace {

TEST(LayerPasteX11, APngOfAnotherProgramPastesAsImageMagickDecodesIt) {
  CQtTestApp app;
  if (QGuiApplication::platformName() != "xcb") GTEST_SKIP() << "needs an X server";
  if (QStandardPaths::findExecutable("xclip").isEmpty()) GTEST_SKIP() << "needs xclip";
  ASSERT_TOOL("convert");
  CQtClipboard clipboard;
  CClipboardScope scope{clipboard};
  CHeadlessPlatform headless;
  CPlatformScope platform{headless.Services()};

  // Every alpha from clear to opaque over random colours.
  TempDir dir;
  const int w = 67, h = 41;
  CImage32 picture(w, h);
  CrtSrand(47);
  // Alpha is (x * 4 + y) % 256. Columns 0 to 63 with rows 0 to 3 already give all 256 values; x
  // 10, y 3 gives 43.
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      picture.SetPixel(
          x, y,
          uint32_t((x * 4 + y) % 256) << 24 | uint32_t(CrtRand()) << 9 | uint32_t(CrtRand() & 511));
  const std::string path = dir / "x.png";
  ASSERT_TRUE(WriteDebugPng(path, picture));
  // Raw output with no header, four bytes per pixel in the order blue, green, red, alpha. The size
  // check that follows keeps the comparison loop inside the buffer.
  const TToolRun decoded = RunTool("convert '" + path + "' -depth 8 bgra:-");
  ASSERT_EQ(decoded.out.size(), size_t(w) * h * 4);

  QProcess owner;
  // With -quiet xclip stays in the foreground, so this process is the clipboard owner itself and
  // killing it ends the ownership.
  owner.start("xclip", {"-quiet", "-selection", "clipboard", "-t", "image/png", "-i",
                        QString::fromStdString(path)});
  ASSERT_TRUE(owner.waitForStarted(5000));
  QElapsedTimer timer;
  timer.start();
  bool offered = false;
  // A started process may not have claimed the clipboard yet. Processing events lets Qt notice the
  // new owner, and the test waits at most 20 seconds. Data this application owns itself does not
  // count as an offer.
  while (!offered && timer.elapsed() < 20000) {
    QCoreApplication::processEvents();
    QClipboard* desktop = QGuiApplication::clipboard();
    const QMimeData* data = desktop->ownsClipboard() ? nullptr : desktop->mimeData();
    offered = data && data->formats().contains("image/png");
  }
  ASSERT_TRUE(offered);

  testing_ops::FakeEditHost host(200, 100, kLayer8);
  // Queued beforehand because the paste asks its question before it returns.
  headless.messageBox.QueueAnswer(kMessageAnswerYes);
  EXPECT_EQ(PasteFromClipboard(&host, nullptr), 0x9A0u);
  // Not before the paste is done: X clipboard data is fetched from its owner on request, so the
  // owner has to be alive until then.
  owner.kill();
  owner.waitForFinished(5000);
  ASSERT_EQ(headless.messageBox.Calls().size(), 1u);  // keep the transparency?
  ASSERT_EQ(host.engine.GetLayerCount(), 2);
  CImageTile32& layer = host.Layer().GetTile32();
  int differ = 0;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const uint8_t* p =
          reinterpret_cast<const uint8_t*>(decoded.out.data()) + (size_t(y) * w + size_t(x)) * 4;
      // Puts the bytes into the layer's pixel layout, alpha on top and blue lowest: bytes 1, 2, 3,
      // 4 become 0x04030201.
      const uint32_t expected =
          uint32_t(p[3]) << 24 | uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
      differ += layer.GetPixel(x, y) != expected;
    }
  EXPECT_EQ(differ, 0);
  // The first column right of the picture must stay clear, so the paste added nothing beyond its
  // width.
  EXPECT_EQ(layer.GetPixel(w, 0), 0u);
}

}  // namespace
}  // namespace gesk
