/*
 * Saves vector layers as exchange files and layered documents, reads them back, and checks what
 * becomes of refused, damaged or unwritable files. Most tests fill a Page from the shared fixture,
 * write it into a TempDir and load the result into a fresh Page or document, so that nothing
 * compared is left over from the source objects. The damaged inputs are made by editing the text
 * of a saved file. Some tests pass the output to python3, base64 or ImageMagick, so that an error
 * shared by the project's own writer and reader still shows.
 */
#include "vector/VectorFile.h"

#include <gtest/gtest.h>
#include <tinyxml.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "base/Base64.h"
#include "docfile/LayeredDocument.h"
#include "fileio/FileTools.h"
#include "fileio/ImageImport.h"
#include "fileio/PngWrite.h"
#include "support/ReplaceFileFaults.h"
#include "support/TempDir.h"
#include "vector/VectorObjectsFixture.h"

namespace gesk {
namespace {

using vector_test::AddEveryKind;
using vector_test::ExpectSameObject;
using vector_test::Page;

// The attribute of the n-th "S" of an exchange file.
std::string ObjectAttr(const std::string& path, int n, const char* name) {
  TiXmlDocument xml;
  EXPECT_TRUE(XmlLoadFile(xml, path));
  const TiXmlElement* s = XmlNthChild(xml.FirstChildElement("VL"), "S", n);
  // A missing element and a missing attribute both give the marker text, so callers can test for
  // absence by comparing, and no std::string is built from a null pointer.
  const char* text = s ? s->Attribute(name) : nullptr;
  return text ? text : "<absent>";
}

// Python's own XML parser takes the file.
void ExpectPythonParses(const std::string& path) {
  // ElementTree raises on ill-formed XML, which ends python3 with a non-zero status. The path is
  // passed in single quotes, so it may hold spaces but no single quote.
  EXPECT_EQ(RunTool("python3 -c 'import sys, xml.etree.ElementTree as T; T.parse(sys.argv[1])' '" +
                    path + "'")
                .status,
            0)
      << path;
}

// The layer's first object.
CMangaVector& LoadedFirst(Page& page) { return page.At(0); }

TEST(VectorFile, EveryKindComesBackFromTheExchangeFile) {
  TempDir dir;
  Page page;
  AddEveryKind(page);
  const std::string a = dir / "a.rvl", b = dir / "b.rvl";
  ASSERT_TRUE(SaveVectorFile(300, 200, *page.layer, a));
  // A second save of the unchanged layer must give the same bytes, so nothing that varies between
  // two calls may enter the file.
  ASSERT_TRUE(SaveVectorFile(300, 200, *page.layer, b));
  EXPECT_EQ(TempDir::ReadText(a), TempDir::ReadText(b));
  ExpectPythonParses(a);
  EXPECT_NE(TempDir::ReadText(a).find("<VL w=\"300\" h=\"200\">"), std::string::npos);
  // "unit" keeps its place right after "font".
  EXPECT_NE(TempDir::ReadText(a).find("font=\"Sans\" unit=\"pixel\" cs="), std::string::npos);

  Page back;
  ASSERT_TRUE(LoadVectorFile(*back.layer, a, nullptr, nullptr));
  // The count has to match before the loop, which indexes both lists by the source's count.
  ASSERT_EQ(back.Objects().GetCount(), page.Objects().GetCount());
  for (int i = 0; i < page.Objects().GetCount(); ++i)
    ExpectSameObject(page.At(i), back.At(i), true);
  // An 8-bit image comes back as a 32-bit one.
  EXPECT_EQ(back.At(8).GetImageBpp(), 32);
}

// A layered document keeps bitmaps at their own depth, so objects are compared with exchanged set
// to false: an 8-bit image must still be 8-bit, and the text object's bitmap is compared too.
TEST(VectorFile, EveryKindComesBackThroughTheLayeredDocument) {
  TempDir dir;
  Page page;
  AddEveryKind(page);
  const std::string path = dir / "page.kvx";
  ASSERT_TRUE(WriteLayeredDocument(page.doc.engine, path, nullptr));
  testing_doc::Doc back;
  TOpenResult result;
  ASSERT_TRUE(ReadLayeredDocument(back.engine, path, nullptr, result, nullptr));
  ASSERT_EQ(back.engine.GetLayerCount(), 1);
  CMangaLayer* layer = back.engine.GetLayer(0);
  ASSERT_EQ(layer->GetType(), kLayerVector);
  ASSERT_EQ(layer->GetVectorList().GetCount(), page.Objects().GetCount());
  for (int i = 0; i < page.Objects().GetCount(); ++i) {
    const CMangaVector& v = *layer->GetVectorList().GetItem(i);
    ExpectSameObject(page.At(i), v, false);
    EXPECT_TRUE(v.GetFileData().empty());
    // An object read must refer to the document it was read into.
    EXPECT_EQ(v.GetDocument(), &back.engine);
  }
  // The chunk names follow the layer's and the object's index.
  EXPECT_NE(TempDir::ReadText(path).find("bin=\"layer0vector7\""), std::string::npos);

  // Exported afterwards, the image that came through chunks is a PNG.
  const std::string rvl = dir / "out.rvl";
  // Object 7 is the fixture's 32-bit picture. It holds no file bytes after the document, so the
  // export has to encode the bitmap itself, and it must carry the payload inline, without a chunk
  // name in "bin".
  ASSERT_TRUE(SaveVectorFile(300, 200, *layer, rvl));
  EXPECT_EQ(ObjectAttr(rvl, 7, "ext"), "png");
  EXPECT_EQ(ObjectAttr(rvl, 7, "bin"), "<absent>");
  // This passes the layered document to Python, not the export: the .kvx file as a whole must be
  // well-formed XML too.
  ExpectPythonParses(path);
}

// An image read from an exchange file keeps its payload and extension, and the next export repeats
// both exactly, down to the upper case of "PNG". Only the way through a layered document forces a
// new encoding.
TEST(VectorFile, ImageFileBytesAreWrittenBackUnchanged) {
  TempDir dir;
  CImage32 picture(5, 3);
  picture.Fill(0xFF336699);
  const std::string png = dir / "p.png";
  ASSERT_TRUE(WritePng32(png, picture, nullptr));
  const std::vector<uint8_t> bytes = TempDir::ReadBytes(png);
  const std::string data = Base64Encode(bytes.data(), int32_t(bytes.size()));
  Page page;
  // The first raw string ends just after the opening quote of the data attribute and the second
  // starts with the closing one. Base64 text needs no XML escaping, so it can go between them as
  // it is.
  ASSERT_TRUE(page.Read(R"(<S type="img" x="7" y="8" data=")" + data + R"(" ext="PNG"/>)"));
  CMangaVector& v = LoadedFirst(page);
  ASSERT_EQ(v.GetProp().kind, 11);
  // The position comes from the element, the 5 by 3 size from the decoded picture, as the element
  // states none.
  EXPECT_EQ(v.GetRect(), NRECT(7, 8, 5, 3));
  // (4, 2) is the last pixel of the last row, so a lost row or column would show here.
  EXPECT_EQ(v.GetImageTiles32().GetPixel(4, 2), 0xFF336699u);
  // Absent resolution, zooms and repeats keep their defaults.
  EXPECT_EQ(v.GetProp().dpi, 600);
  EXPECT_EQ(v.GetProp().zoomx, 1.0);
  EXPECT_EQ(v.GetProp().repeatx, 1);
  const std::string out = dir / "out.rvl";
  ASSERT_TRUE(SaveVectorFile(10, 10, *page.layer, out));
  EXPECT_EQ(ObjectAttr(out, 0, "data"), data);
  EXPECT_EQ(ObjectAttr(out, 0, "ext"), "PNG");

  // Through a document the file's bytes are not kept: a PNG of the bitmap
  // (our own writer's, so only the extension tells).
  ASSERT_TRUE(WriteLayeredDocument(page.doc.engine, dir / "page.kvx", nullptr));
  testing_doc::Doc back;
  TOpenResult result;
  ASSERT_TRUE(ReadLayeredDocument(back.engine, dir / "page.kvx", nullptr, result, nullptr));
  CMangaLayer& layer = *back.engine.GetLayer(0);
  ASSERT_EQ(layer.GetVectorList().GetCount(), 1);
  EXPECT_TRUE(layer.GetVectorList().GetItem(0)->GetFileData().empty());
  ASSERT_TRUE(SaveVectorFile(10, 10, layer, out));
  EXPECT_EQ(ObjectAttr(out, 0, "ext"), "png");
  Page again;
  ASSERT_TRUE(LoadVectorFile(*again.layer, out, nullptr, nullptr));
  EXPECT_EQ(again.At(0).GetImageTiles32().GetPixel(4, 2), 0xFF336699u);
}

TEST(VectorFile, EightBitImageExportsAsBlackWithItsValuesAsAlpha) {
  ASSERT_TOOL("convert");
  TempDir dir;
  Page page;
  CImage8 grey(4, 2);
  // Gives the eight values 0, 36, 72 up to 252 row by row: i = 5 puts 180 at (1, 1). The output of
  // od below lists them in the same order.
  for (int i = 0; i < 8; ++i) grey.SetPixel(i % 4, i / 4, uint8_t(i * 36));
  page.Add().SetImage8(grey, 11);
  const std::string out = dir / "grey.rvl";
  ASSERT_TRUE(SaveVectorFile(10, 10, *page.layer, out));
  // From here on only outside tools touch the payload, so the project's own Base64 and PNG readers
  // cannot hide a mistake of its writers.
  TempDir::Write(dir / "grey.b64", ObjectAttr(out, 0, "data"));
  const std::string png = dir / "grey.png";
  ASSERT_EQ(RunTool("base64 -d '" + dir / "grey.b64" + "' > '" + png + "'").status, 0);
  EXPECT_EQ(RunTool("identify -format '%m %wx%h' '" + png + "'").out, "PNG 4x2");
  // "-alpha off" ignores the alpha channel without blending, so the stored colour shows even where
  // a pixel is transparent. The 4 by 2 picture gives eight bytes, and tr squeezes the padding of
  // od to single spaces.
  EXPECT_EQ(
      RunTool("convert '" + png + "' -alpha off -depth 8 gray:- | od -An -tu1 | tr -s ' '").out,
      " 0 0 0 0 0 0 0 0\n");
  const TToolRun alpha =
      RunTool("convert '" + png + "' -alpha extract -depth 8 gray:- | od -An -tu1 | tr -s ' '");
  EXPECT_EQ(alpha.out, " 0 36 72 108 144 180 216 252\n");
}

TEST(VectorFile, FileFormAndRefusals) {
  TempDir dir;
  Page empty;
  const std::string path = dir / "empty.rvl";
  ASSERT_TRUE(SaveVectorFile(640, 480, *empty.layer, path));
  TiXmlDocument xml;
  ASSERT_TRUE(XmlLoadFile(xml, path));
  const TiXmlElement* root = xml.FirstChildElement("VL");
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(std::string(root->Attribute("w")), "640");
  EXPECT_EQ(std::string(root->Attribute("h")), "480");
  EXPECT_EQ(root->FirstChild(), nullptr);
  ASSERT_NE(xml.FirstChild()->ToDeclaration(), nullptr);
  // A file without objects loads successfully; an empty list is not a refusal.
  EXPECT_TRUE(LoadVectorFile(*empty.layer, path, nullptr, nullptr));
  EXPECT_EQ(empty.Objects().GetCount(), 0);

  // Another root name, an unclosed root and an empty text are refused. The last text shows that a
  // root without "w" and "h" is accepted.
  const struct {
    const char* text;
    bool loads;
  } files[] = {
      {R"(<?xml version="1.0"?><Kelvor><S type="rect"/></Kelvor>)", false},
      {R"(<VL><S type="rect"/>)", false},
      {"", false},
      {R"(<VL><S type="rect"/></VL>)", true},
  };
  for (const auto& f : files) {
    Page page;
    TempDir::Write(dir / "f.rvl", f.text);
    EXPECT_EQ(LoadVectorFile(*page.layer, dir / "f.rvl", nullptr, nullptr), f.loads) << f.text;
    // A refusal must leave the layer empty as well. In the unclosed file the "S" is complete
    // before the error, and still no object may appear.
    EXPECT_EQ(page.Objects().GetCount(), f.loads ? 1 : 0) << f.text;
  }
  Page page;
  EXPECT_FALSE(LoadVectorFile(*page.layer, dir / "missing.rvl", nullptr, nullptr));
}

TEST(VectorFile, FailedExportKeepsTheExistingFile) {
  TempDir dir;
  Page page;
  page.Add().SetRect(1, 2, 3, 4);
  const std::string path = dir / "kept.rvl";
  TempDir::Write(path, "old");
  {
    // The block limits the fault to this one save; the successful save further down needs it gone.
    ScopedReplaceFault fault(EReplaceCall::kWrite, 0);
    EXPECT_FALSE(SaveVectorFile(10, 10, *page.layer, path));
  }
  EXPECT_EQ(TempDir::ReadText(path), "old");
  // A missing folder is a failure: the export does not create it.
  EXPECT_FALSE(SaveVectorFile(10, 10, *page.layer, dir / "no/such/folder.rvl"));
  EXPECT_TRUE(SaveVectorFile(10, 10, *page.layer, path));
  EXPECT_NE(TempDir::ReadText(path), "old");
}

// One coordinate with a trailing character makes the whole open fail; the object is neither
// skipped nor read as 1.
TEST(VectorFile, MalformedObjectFailsTheDocumentsOpen) {
  TempDir dir;
  Page page;
  page.Add().SetRect(1, 2, 3, 4);
  const std::string path = dir / "page.kvx";
  ASSERT_TRUE(WriteLayeredDocument(page.doc.engine, path, nullptr));
  std::string text = TempDir::ReadText(path);
  // The search relies on the rectangle's x of 1 set above, and the 5 below is the length of this
  // text. Change them together.
  const size_t at = text.find("x=\"1\"");
  ASSERT_NE(at, std::string::npos);
  text.replace(at, 5, "x=\"1;\"");
  TempDir::Write(path, text);
  testing_doc::Doc back;
  TOpenResult result;
  EXPECT_FALSE(ReadLayeredDocument(back.engine, path, nullptr, result, nullptr));
}

// A size the bitmap chunk cannot have, or that its row stream does not fit,
// gives no bitmap: the image object stays of kind 0, unplaced.
TEST(VectorFile, ChunkBitmapOfAnotherSizeGivesNone) {
  TempDir dir;
  Page page;
  AddEveryKind(page);
  const std::string path = dir / "page.kvx";
  ASSERT_TRUE(WriteLayeredDocument(page.doc.engine, path, nullptr));
  const std::string text = TempDir::ReadText(path);
  // Picks out the fixture's 70 by 40 picture, object 7. It has to match the writer's attribute
  // order and spacing exactly.
  const std::string size = R"(width="70" height="40" bpp="32")";
  ASSERT_NE(text.find(size), std::string::npos);
  // The first case puts the same text back as a control, so that a kind of 0 in the others can
  // only come from the changed numbers.
  const struct {
    const char* replacement;
    int kind;
  } cases[] = {
      {R"(width="70" height="40" bpp="32")", 11}, {R"(width="40000" height="40" bpp="32")", 0},
      {R"(width="70" height="0" bpp="32")", 0},   {R"(width="200" height="40" bpp="32")", 0},
      {R"(width="70" height="40" bpp="8")", 0},   {R"(width="70" height="40" bpp="24")", 0},
  };
  for (const auto& c : cases) {
    std::string changed = text;
    changed.replace(changed.find(size), size.size(), c.replacement);
    TempDir::Write(path, changed);
    testing_doc::Doc back;
    TOpenResult result;
    // Unlike a malformed coordinate, a bad bitmap does not fail the open. The object stays in the
    // list without its picture, so the indexes of those after it do not shift.
    ASSERT_TRUE(ReadLayeredDocument(back.engine, path, nullptr, result, nullptr));
    const CVectorList& list = back.engine.GetLayer(0)->GetVectorList();
    ASSERT_EQ(list.GetCount(), page.Objects().GetCount());
    EXPECT_EQ(list.GetItem(7)->GetProp().kind, c.kind) << c.replacement;
    EXPECT_EQ(list.GetItem(7)->GetX(), c.kind ? 12 : 0) << c.replacement;
  }
}

// Files of another writer wrapped by a script: our image objects hold
// ImageMagick's own decoding of them, exactly for PNG and within 1 for JPEG.
TEST(VectorFile, ImageMagickPicturesWrappedByAScriptDecodeAlike) {
  ASSERT_TOOL("convert");
  TempDir dir;
  const std::string png = dir / "rose.png", jpg = dir / "rose.jpg", rvl = dir / "wrapped.rvl";
  // The expression i/w makes alpha grow from 0 in the left column to just under 1 in the right
  // one, so partly and fully transparent pixels are compared too.
  ASSERT_EQ(RunTool("convert rose: -resize 50% -alpha set -channel A -fx 'i/w' " + png).status, 0);
  ASSERT_EQ(RunTool("convert rose: -resize 50% -quality 85 " + jpg).status, 0);
  // The script's path is relative, so the test has to run two levels below the folder that holds
  // "scripts".
  ASSERT_EQ(RunTool("../../scripts/interop/rvl-wrap " + rvl + " " + png + " " + jpg).status, 0);
  Page page;
  ASSERT_TRUE(LoadVectorFile(*page.layer, rvl, nullptr, nullptr));
  ASSERT_EQ(page.Objects().GetCount(), 2);
  const std::string files[] = {png, jpg};
  for (int i = 0; i < 2; ++i) {
    const CMangaVector& v = page.At(i);
    ASSERT_EQ(v.GetProp().kind, 11) << files[i];
    const std::vector<uint32_t> magick = MagickDecoded(files[i]);
    const int w = v.GetImageTiles32().Width(), h = v.GetImageTiles32().Height();
    ASSERT_EQ(magick.size(), size_t(w) * size_t(h)) << files[i];
    int worst = 0;
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) {
        const uint32_t a = v.GetImageTiles32().GetPixel(x, y), b = magick[size_t(y) * w + x];
        // The shift binds tighter than the mask, so c = 0, 8, 16 and 24 picks each byte of the
        // pixel, alpha included. The casts to int keep a negative difference from wrapping round.
        for (int c = 0; c < 32; c += 8)
          worst = std::max(worst, std::abs(int(a >> c & 255) - int(b >> c & 255)));
      }
    }
    EXPECT_LE(worst, i == 0 ? 0 : 1) << files[i];
  }
  EXPECT_EQ(page.At(1).GetFileExt(), "jpg");
}

}  // namespace
}  // namespace gesk
