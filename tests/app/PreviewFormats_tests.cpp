// The open dialog's previews: which reader each file goes through, what the
// picture shows, and the pane that follows the current file.

#include "app/PreviewFormats.h"

#include <gtest/gtest.h>
#include <QFileDialog>
#include <QLabel>
#include <QPixmap>

#include <zlib.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "docfile/PackedDocument.h"
#include "document/MangaEngine.h"
#include "document/MangaLayer.h"
#include "document/MangaSystem.h"
#include "document/SaveOptions.h"
#include "fileio/BmpWrite.h"
#include "fileio/JpegWrite.h"
#include "fileio/PngWrite.h"
#include "fileio/PsdWrite.h"
#include "platform/Platform.h"
#include "support/AllocationWatch.h"
#include "support/QtTestApp.h"
#include "support/TempDir.h"

namespace gesk {
namespace {

// The red, green and blue of a picture's pixel as 0xRRGGBB.
uint32_t Rgb(const QImage& image, int x, int y) { return image.pixel(x, y) & 0xFFFFFFu; }

// Compares red, green and blue separately and ignores alpha. The tolerance is inclusive: 0xFF7F7F
// and 0xFF807F are near at 1.
bool Near(uint32_t a, uint32_t b, int tolerance) {
  for (int shift : {0, 8, 16})
    if (std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)) > tolerance) return false;
  return true;
}

// Gives each test a temporary folder, a Qt application and headless services whose message box
// calls are recorded. Page and Psd build the inputs, and MessagesShown lets a test confirm that a
// refused file stayed silent.
class PreviewTest : public ::testing::Test {
 protected:
  PreviewTest() { RegisterPreviewFormats(); }

  std::unique_ptr<CMangaEngine> Page(int width, int height) {
    auto doc = std::make_unique<CMangaEngine>(nullptr, &system);
    doc->NewCanvas(width, height, kLayer32);
    // Opaque mid grey differs from the thumbnail and fill colours the tests look for, so a preview
    // of the bare page is easy to tell apart.
    doc->GetLayer(0)->GetTile32().FillAll(0xFF808080u);
    return doc;
  }
  // A PSD of a 64 x 32 page, with a thumbnail of one colour or without.
  std::string Psd(const std::string& name, const CImage32* thumbnail) {
    auto doc = Page(64, 32);
    const std::string path = dir / name;
    // Uses EXPECT because ASSERT returns without a value and cannot be used in a function that
    // returns a string. A failed write is still reported, and the path comes back regardless.
    EXPECT_TRUE(
        WritePsdDocument(path, *doc, TSaveOptions(), thumbnail, EncodeJpegQuality90, nullptr));
    return path;
  }
  size_t MessagesShown() const { return headless.messageBox.Calls().size(); }

  CQtTestApp qt;
  CHeadlessPlatform headless;
  // Declared after headless because it is initialised from that object's services.
  CPlatformScope scope{headless.Services()};
  CMangaSystem system;
  TempDir dir;
};

TEST_F(PreviewTest, RegisteredInOrder) {
  // The fixture has already registered the formats once, so the count of three below also shows
  // that a second call adds no duplicates.
  RegisterPreviewFormats();
  const auto& formats = PreviewFormats();
  ASSERT_EQ(formats.size(), 3u);
  EXPECT_EQ(formats[0].extension, "kvp");
  EXPECT_EQ(formats[0].description, "Kelvor Packed");
  EXPECT_EQ(formats[1].extension, "png");
  EXPECT_EQ(formats[1].description, "PNG Format");
  EXPECT_EQ(formats[2].extension, "psd");
  EXPECT_EQ(formats[2].description, "PSD");
}

TEST_F(PreviewTest, PackedDocumentShowsItsStoredThumbnail) {
  auto doc = Page(400, 200);
  doc->GetLayer(0)->GetTile32().FillAll(0xFF112233u);
  // The fill went directly into the tile, so the layer is refreshed before the page is saved.
  doc->GetLayer(0)->RefreshAll();
  const std::string path = dir / "page.kvp";
  ASSERT_TRUE(WritePackedDocument(*doc, path, nullptr));
  const QImage picture = LoadPreviewPicture(QString::fromStdString(path));
  ASSERT_FALSE(picture.isNull());
  EXPECT_EQ(picture.format(), QImage::Format_RGB888);
  // The 400 x 200 page is stored with its longer side at 256, and the other side follows: 200 *
  // 256 / 400 = 128.
  EXPECT_EQ(picture.width(), 256);
  EXPECT_EQ(picture.height(), 128);
  EXPECT_EQ(Rgb(picture, 10, 10), 0x112233u);
}

TEST_F(PreviewTest, PngPreviewsOverWhite) {
  CImage32 image(3, 1);
  image.SetPixel(0, 0, 0x00000000u);  // transparent black
  image.SetPixel(1, 0, 0xFF0000FFu);  // opaque blue
  image.SetPixel(2, 0, 0x80FF0000u);  // half red
  const std::string path = dir / "picture.PNG";
  ASSERT_TRUE(WritePng32(path, image, nullptr));
  const QImage picture = LoadPreviewPicture(QString::fromStdString(path));
  ASSERT_EQ(picture.size(), QSize(3, 1));
  EXPECT_EQ(picture.format(), QImage::Format_RGB888);
  EXPECT_EQ(Rgb(picture, 0, 0), 0xFFFFFFu);
  EXPECT_EQ(Rgb(picture, 1, 0), 0x0000FFu);
  // Alpha 0x80 is 128, so green and blue become 255 * 127 / 255 = 127, or 0x7F, while red stays
  // 255. The tolerance of 1 allows for either rounding.
  EXPECT_TRUE(Near(Rgb(picture, 2, 0), 0xFF7F7Fu, 1));
}

TEST_F(PreviewTest, PsdThumbnailKeepsItsColours) {
  CImage32 thumbnail(32, 16);
  thumbnail.Fill(0xFF2080C0u);
  const QImage picture = LoadPreviewPicture(QString::fromStdString(Psd("a.psd", &thumbnail)));
  ASSERT_EQ(picture.size(), QSize(32, 16));
  // The tolerance covers JPEG loss. The grey page is far outside it, so a match shows that the
  // picture came from the thumbnail.
  EXPECT_TRUE(Near(Rgb(picture, 16, 8), 0x2080C0u, 4)) << std::hex << Rgb(picture, 16, 8);
}

TEST_F(PreviewTest, WhatTheReadersRefuseShowsNothingAndSaysNothing) {
  TempDir::Write(dir / "text.psd", "not a Photoshop file at all");
  TempDir::Write(dir / "text.png", "\x89PNG\r\n\x1a\n broken");
  TempDir::Write(dir / "text.kvp", "kvxpack\0 too short");
  TempDir::Write(dir / "text.jpg", "\xff\xd8 no more");
  TempDir::Write(dir / "note.txt", "plain text");
  // The list mixes different reasons for showing nothing: bare.psd is written normally but has no
  // thumbnail, missing.png is never created, and the others hold text or only the start of a real
  // file.
  const std::string names[] = {Psd("bare.psd", nullptr), dir / "text.psd", dir / "text.png",
                               dir / "text.kvp",         dir / "text.jpg", dir / "note.txt",
                               dir / "missing.png"};
  for (const std::string& path : names) {
    SCOPED_TRACE(path);
    EXPECT_TRUE(LoadPreviewPicture(QString::fromStdString(path)).isNull());
  }
  EXPECT_EQ(MessagesShown(), 0u);
}

// A PNG of the given size whose pixel data ends after a few rows.
std::string PngClaiming(uint32_t width, uint32_t height) {
  // PNG stores its integers with the high byte first, whatever the machine's own order.
  const auto be = [](uint32_t v) {
    return std::string{char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
  };
  const auto chunk = [&](const std::string& type, const std::string& data) {
    const std::string body = type + data;
    // The checksum covers the type and the data but not the length, and the length counts the data
    // alone.
    const uLong crc = crc32(0, reinterpret_cast<const Bytef*>(body.data()), uInt(body.size()));
    return be(uint32_t(data.size())) + body + be(uint32_t(crc));
  };
  // Three rows, each with a zero filter byte and four bytes per pixel: 3 * 161 = 483 bytes at
  // width 40. A height of 3 is therefore complete, and any greater height runs out of data.
  const std::string rows(3 * (1 + 4 * size_t(width)), '\0');
  std::string packed(compressBound(uLong(rows.size())), '\0');
  // Holds the room available going in and the bytes used coming out, so the buffer is trimmed to
  // it afterwards.
  uLongf packedSize = uLongf(packed.size());
  compress(reinterpret_cast<Bytef*>(packed.data()), &packedSize,
           reinterpret_cast<const Bytef*>(rows.data()), uLong(rows.size()));
  packed.resize(packedSize);
  // Lengths are given explicitly because the header's last five bytes contain zeros that would end
  // a C string. They mean 8 bits per channel, colour with alpha, and no interlacing.
  return std::string("\x89PNG\r\n\x1a\n", 8) +
         chunk("IHDR", be(width) + be(height) + std::string("\x08\x06\0\0\0", 5)) +
         chunk("IDAT", packed) + chunk("IEND", "");
}

TEST_F(PreviewTest, SmallFilesClaimingHugePicturesAreRefusedUndecoded) {
  if (!ScopedAllocationWatch::Available()) GTEST_SKIP() << "needs the sanitizer runtime";
  // At four bytes per pixel this claims 4292870400 bytes, just under 4 GB, from a file that holds
  // three rows.
  TempDir::Write(dir / "huge.png", PngClaiming(32760, 32760));
  // A PSD whose thumbnail JPEG claims 30000 x 30000 pixels.
  CImage32 thumbnail(32, 16);
  thumbnail.Fill(0xFF2080C0u);
  std::string psd = TempDir::ReadText(Psd("huge.psd", &thumbnail));
  // Finds the start of the JPEG inside the PSD, then its baseline frame header. If either marker
  // is absent the search ends in npos, which the assertion catches.
  const size_t frame = psd.find("\xFF\xC0", psd.find("\xFF\xD8"));
  ASSERT_NE(frame, std::string::npos);
  // Marker, length and precision take five bytes, then come height and width, two bytes each;
  // 0x7530 is 30000. Replacing four bytes with four leaves the PSD's own block sizes valid.
  psd.replace(frame + 5, 4, "\x75\x30\x75\x30");
  TempDir::Write(dir / "huge.psd", psd);
  // A picture that fits still previews.
  TempDir::Write(dir / "fits.png", PngClaiming(40, 3));
  // Also shows that PngClaiming builds a readable file, so the refusal of huge.png comes from its
  // claimed size and not from a malformed chunk.
  EXPECT_EQ(LoadPreviewPicture(QString::fromStdString(dir / "fits.png")).size(), QSize(40, 3));

  for (const char* name : {"huge.png", "huge.psd"}) {
    // Each file gets its own watch. The limit of 64 MB is far below what either claimed picture
    // would take once decoded.
    ScopedAllocationWatch watch;
    EXPECT_TRUE(LoadPreviewPicture(QString::fromStdString(dir / name)).isNull()) << name;
    EXPECT_LT(watch.Largest(), size_t(64) << 20) << name;
  }
  EXPECT_EQ(MessagesShown(), 0u);
}

// BMP is not one of the three registered formats, yet its picture still has to appear.
TEST_F(PreviewTest, BmpGoesThroughQt) {
  CImageTile32 tiles;
  tiles.Resize(4, 2);
  tiles.FillAll(0xFF336699u);
  const std::string path = dir / "flat.bmp";
  ASSERT_TRUE(WriteBmpTile32(tiles, path, 72, nullptr));
  const QImage picture = LoadPreviewPicture(QString::fromStdString(path));
  ASSERT_EQ(picture.size(), QSize(4, 2));
  EXPECT_EQ(Rgb(picture, 3, 1), 0x336699u);
}

TEST_F(PreviewTest, PaneFollowsTheCurrentFile) {
  CImage32 image(300, 150);
  image.Fill(0xFF00FF00u);
  const std::string png = dir / "wide.png";
  ASSERT_TRUE(WritePng32(png, image, nullptr));
  TempDir::Write(dir / "text.psd", "not a Photoshop file");

  QFileDialog dialog;
  // The pane is a Qt widget, so the dialog must be Qt's own; a native one has no widget layout to
  // hold it.
  dialog.setOption(QFileDialog::DontUseNativeDialog, true);
  QLabel* pane = AttachPreviewPane(dialog);
  ASSERT_NE(pane, nullptr);
  // Being found as a child means the dialog owns the label, so the test does not delete it.
  EXPECT_EQ(dialog.findChild<QLabel*>("PreviewPane"), pane);
  // The signal is emitted by hand, so the dialog need not be shown; the checks right after it rely
  // on the pane updating during the emit.
  emit dialog.currentChanged(QString::fromStdString(png));
  // Shrunk into the pane with its proportions.
  ASSERT_FALSE(pane->pixmap().isNull());
  // The picture is 300 x 150, so filling the pane's width makes the height half of that width.
  EXPECT_EQ(pane->pixmap().width(), pane->width());
  EXPECT_EQ(pane->pixmap().height(), pane->width() / 2);
  emit dialog.currentChanged(QString::fromStdString(dir / "text.psd"));
  EXPECT_TRUE(pane->pixmap().isNull());
  // The picture is loaded again first, so the empty pane after choosing the folder shows that it
  // was cleared and not merely still blank.
  emit dialog.currentChanged(QString::fromStdString(png));
  emit dialog.currentChanged(QString::fromStdString(dir.Path().string()));  // a folder
  EXPECT_TRUE(pane->pixmap().isNull());
  EXPECT_EQ(MessagesShown(), 0u);
}

}  // namespace
}  // namespace gesk
