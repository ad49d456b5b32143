/*
 * Puts content on the desktop clipboard from one side and reads it from the other: the program's
 * copy and paste functions on one side, Qt's own QClipboard on the other. Content set through Qt
 * stands for another program's. The cases cover layers, text, pictures and private blocks, and
 * what makes content count as the program's own.
 */
#include "ui/QtClipboard.h"

#include <gtest/gtest.h>
#include <QBuffer>
#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>

#include "base/ClipboardExchange.h"
#include "image/ClipboardImage.h"
#include "image/DibBlock.h"
#include "ops/ObjectClipboard.h"
#include "support/DibBuilder.h"
#include "support/QtTestApp.h"

namespace gesk {
namespace {

class QtClipboardTest : public ::testing::Test {
 protected:
  // Reads through Qt rather than through CQtClipboard, so a test sees what other programs would be
  // offered. Ask again after each change, as the old pointer may no longer be valid.
  const QMimeData* Data() { return QGuiApplication::clipboard()->mimeData(); }

  // Members are destroyed in reverse order, so the scope goes before the clipboard it was built
  // from, and the application outlives both.
  CQtTestApp app;
  CQtClipboard clipboard;
  CClipboardScope scope{clipboard};
};

TEST_F(QtClipboardTest, LayerCopyGoesOutAsABitmapFileWithTheMarker) {
  CImageTile8 tiles;
  ASSERT_TRUE(tiles.Resize(3, 2));
  tiles.SetPixel(1, 0, 200);
  ASSERT_TRUE(CopyTiledImage8ToClipboard(tiles));
  const QByteArray file = Data()->data(kBitmapMimeType);
  // 14 bytes of file header, 40 of bitmap header, 256 palette entries of 4 bytes, and two rows of
  // 3 pixels, each padded to 4 bytes.
  ASSERT_EQ(file.size(), 14 + 40 + 1024 + 8);
  EXPECT_TRUE(file.startsWith("BM"));
  EXPECT_TRUE(Data()->hasFormat(kPrivateBlockMimeType));
  EXPECT_TRUE(ClipboardHasOwnImage());

  CImage8 image;
  int depth = 0;
  ASSERT_TRUE(PasteDibFromClipboard(nullptr, &image, nullptr, depth));
  EXPECT_EQ(depth, 8);
  EXPECT_EQ(image.GetPixel(1, 0), 200);
  EXPECT_EQ(image.GetPixel(2, 1), 0);
}

TEST_F(QtClipboardTest, TextIsUtf8OnTheDesktopAndShiftJisInside) {
  ASSERT_TRUE(CopyTextToClipboard("\x93\xFA\x96\x7B abc"));  // "日本 abc"
  EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString(), "日本 abc");
  EXPECT_FALSE(ClipboardHasOwnImage());

  QGuiApplication::clipboard()->setText(QStringLiteral("表"));
  std::vector<uint8_t> text;
  ASSERT_TRUE(clipboard.Open());
  ASSERT_TRUE(clipboard.GetData(TClipboardFormat::Text, text));
  // Each Open needs its Close; the data is compared only after the clipboard is released.
  clipboard.Close();
  // The second byte of this character is 0x5C, the ASCII backslash, so code that handles the text
  // byte by byte must not split it. The closing zero is part of the data.
  EXPECT_EQ(text, (std::vector<uint8_t>{0x95, 0x5C, 0}));
}

TEST_F(QtClipboardTest, PicturesOfOtherProgramsPasteAsThirtyTwoBits) {
  QImage picture(2, 1, QImage::Format_ARGB32);
  picture.setPixel(0, 0, 0x80FF0000u);
  picture.setPixel(1, 0, 0xFF00FF00u);
  QGuiApplication::clipboard()->setImage(picture);
  EXPECT_TRUE(ClipboardHasDib());
  CImage32 image;
  int depth = 0;
  ASSERT_TRUE(PasteDibFromClipboard(&image, nullptr, nullptr, depth));
  EXPECT_EQ(depth, 32);
  EXPECT_EQ(image.GetPixel(0, 0), 0x80FF0000u);
  EXPECT_EQ(image.GetPixel(1, 0), 0xFF00FF00u);
  EXPECT_FALSE(ClipboardHasOwnImage());

  // Another program's bitmap file, top down with a gap before its rows.
  std::vector<uint8_t> file =
      BmpFileFromDib(BuildTestDib(TTestDib(1, -2, 24).Rows({{1, 2, 3, 0}, {4, 5, 6, 0}})));
  // The pixels normally start at 14 + 40 = 54. Four bytes put in there move them to 58, and the
  // offset field at byte 10 must follow; 58 still fits its low byte.
  file.insert(file.begin() + 54, 4, 0);
  file[10] += 4;
  auto* data = new QMimeData;
  data->setData(kBitmapMimeType,
                QByteArray(reinterpret_cast<const char*>(file.data()), file.size()));
  // QClipboard takes ownership of the data, so the test does not delete it.
  QGuiApplication::clipboard()->setMimeData(data);
  ASSERT_TRUE(PasteDibFromClipboard(&image, nullptr, nullptr, depth));
  // Rows are stored blue, green, red, so 1, 2, 3 reads as 0x030201, and a 24-bit pixel comes out
  // opaque. The negative height puts the first stored row at the top.
  EXPECT_EQ(image.GetPixel(0, 0), 0xFF030201u);
  EXPECT_EQ(image.GetPixel(0, 1), 0xFF060504u);
}

TEST_F(QtClipboardTest, APngGoesBeforeAnotherProgramsBitmapFileButNotBeforeOurs) {
  QImage picture(1, 1, QImage::Format_ARGB32);
  picture.setPixel(0, 0, 0x80FF0000u);
  QByteArray png;
  QBuffer buffer(&png);
  ASSERT_TRUE(buffer.open(QIODevice::WriteOnly) && picture.save(&buffer, "PNG"));
  const std::vector<uint8_t> file =
      BmpFileFromDib(BuildTestDib(TTestDib(1, 1, 24).Rows({{1, 2, 3, 0}})));
  // The PNG and the bitmap hold different colours, so the pasted pixel tells which one was used.
  // Only the marker block differs between the two rounds.
  for (const bool ours : {false, true}) {
    auto* data = new QMimeData;
    data->setData(kPngMimeType, png);
    data->setData(kBitmapMimeType,
                  QByteArray(reinterpret_cast<const char*>(file.data()), file.size()));
    // The length is given because the literal holds zero bytes, at which a plain C string would
    // end.
    if (ours) data->setData(kPrivateBlockMimeType, QByteArray("GESK\0\0\xFF\0\0\0\0\0", 12));
    QGuiApplication::clipboard()->setMimeData(data);
    CImage32 image;
    int depth = 0;
    ASSERT_TRUE(PasteDibFromClipboard(&image, nullptr, nullptr, depth));
    EXPECT_EQ(image.GetPixel(0, 0), ours ? 0xFF030201u : 0x80FF0000u);
  }
}

TEST_F(QtClipboardTest, ABlockAddedWithoutEmptyingKeepsWhatWasThere) {
  QGuiApplication::clipboard()->setText("keep");
  TClipboardBlockHeader header;
  InitClipboardBlockHeader(header);
  header.kind = 100;
  header.size = 3;
  // With false the block joins the text already there instead of replacing it.
  ASSERT_TRUE(PutPrivateClipboardBlock(header, "xyz", false));
  EXPECT_EQ(QGuiApplication::clipboard()->text(), "keep");
  std::vector<uint8_t> payload;
  ASSERT_TRUE(GetPrivateClipboardBlock(header, &payload));
  EXPECT_EQ(payload, (std::vector<uint8_t>{'x', 'y', 'z'}));

  ClearClipboard();
  EXPECT_FALSE(GetPrivateClipboardBlock(header, nullptr));
  EXPECT_FALSE(ClipboardHasDib());
}

TEST_F(QtClipboardTest, AnObjectBlockCountsOnlyWhileTheContentIsOurs) {
  const std::vector<uint8_t> block = EncodeObjectClipBlock({100, 1, 0, 0, {}});
  EXPECT_FALSE(clipboard.OwnsContent()) << "what was there before is another program's";
  {
    // The inner braces end the life of this object before ownership is checked.
    CClipboardOpen open;
    open->Empty();
    open->SetData(TClipboardFormat::Private, block);
  }
  EXPECT_TRUE(clipboard.OwnsContent());
  EXPECT_TRUE(CanPasteObjects());

  // Another running copy of the program puts the same bytes there.
  auto* theirs = new QMimeData;
  // The bytes are identical to the block above, so ownership cannot be judged from the content; it
  // has to follow who set it.
  theirs->setData(kPrivateBlockMimeType,
                  QByteArray(reinterpret_cast<const char*>(block.data()), qsizetype(block.size())));
  QGuiApplication::clipboard()->setMimeData(theirs);
  EXPECT_FALSE(clipboard.OwnsContent());
  EXPECT_FALSE(CanPasteObjects());
}

}  // namespace
}  // namespace gesk
