// Draws a sheet of Latin and Japanese labels in every style for review by
// eye; it is written to $KV_SHEET_DIR/text_labels.png when that is set.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

#include "base/TextConvert.h"
#include "image/Image1.h"
#include "image/Image32.h"
#include "support/DebugPng.h"
#include "text/TextRender.h"

namespace gesk {
namespace {

// Captions start at x 8 and samples start here. The one-bit rows use the same offset twice, to
// size their bitmap and to copy it back onto the sheet.
constexpr int kSampleX = 190;

// An empty `setup` leaves the renderer at its defaults. It has to be tested before the call,
// because calling an empty std::function throws.
struct TRow {
  const char* caption;
  int height;
  std::function<void(CTextRender&)> setup;
  bool oneBit = false;
};

TEST(TextSheet, JapaneseAndLatinLabels) {
  const std::string latin = "Ruler 0 10 20 kelvor+ Ag";
  const std::string japanese = Utf8ToSjis("日本語のラベル「吹き出し」カタカナｶﾀｶﾅ");
  const TRow rows[] = {
      {"10 px", 10, {}},
      {"12 px", 12, {}},
      {"14 px", 14, {}},
      {"24 px", 24, {}},
      {"48 px", 48, {}},
      {"bold 24", 24, [](CTextRender& r) { r.SetBold(true); }},
      {"italic 24", 24, [](CTextRender& r) { r.SetItalic(true); }},
      {"underline 24", 24, [](CTextRender& r) { r.SetUnderline(true); }},
      {"strike-out 24", 24, [](CTextRender& r) { r.SetStrike(true); }},
      {"bold italic underline", 24,
       [](CTextRender& r) {
         r.SetBold(true);
         r.SetItalic(true);
         r.SetUnderline(true);
       }},
      {"anti-aliased 12", 12, [](CTextRender& r) { r.SetAntiAlias(true); }},
      {"anti-aliased 24", 24, [](CTextRender& r) { r.SetAntiAlias(true); }},
      {"anti-aliased 48 bold", 48,
       [](CTextRender& r) {
         r.SetAntiAlias(true);
         r.SetBold(true);
       }},
      {"spacing +4", 24, [](CTextRender& r) { r.SetCharSpacing(4); }},
      {"spacing -3", 24, [](CTextRender& r) { r.SetCharSpacing(-3); }},
      {"blue, anti-aliased", 24,
       [](CTextRender& r) {
         r.SetColors(0xFF2040C0, 0xFFFFFFFF);
         r.SetAntiAlias(true);
       }},
      {"DejaVu Serif italic", 24,
       [](CTextRender& r) {
         r.SetFont("DejaVu Serif", 0);
         r.SetItalic(true);
         r.SetAntiAlias(true);
       }},
      {"1-bit 24", 24, {}, true},
      {"1-bit 24 bold strike", 24,
       [](CTextRender& r) {
         r.SetBold(true);
         r.SetStrike(true);
       },
       true},
  };

  const std::string text = latin + "  " + japanese;
  // Both passes build their renderer here, so a row is drawn with the settings it was measured
  // with. A fresh one per call keeps one row's style from leaking into the next.
  auto make = [&](const TRow& row) {
    CTextRender r;
    r.SetHeight(row.height);
    if (row.setup) row.setup(r);
    return r;
  };
  // Measured first, so the sheet fits the widest label.
  int sheetWidth = 0;
  // Starts as the top margin and must match the starting `y` of the drawing pass. Rows of 10, 12
  // and 14 pixels then begin at y 8, 26 and 46.
  int sheetHeight = 8;
  for (const TRow& row : rows) {
    CTextRender r = make(row);
    CTextTarget measure;
    NRECT rect;
    r.DrawString(measure, text, kSampleX, 0, rect, false);
    // The extra row height is room on the right, since italic strokes can lean out of the measured
    // box.
    sheetWidth = std::max(sheetWidth, rect.x + rect.width + row.height);
    sheetHeight += row.height + 8;
  }
  CImage32 sheet(sheetWidth, sheetHeight);
  sheet.Fill(0xFFFFFFFF);
  CTextTarget dc(sheet);
  CTextRender caption;
  caption.SetHeight(12);
  caption.SetColors(0xFF606060, 0xFFFFFFFF);

  int y = 8;
  for (const TRow& row : rows) {
    SCOPED_TRACE(row.caption);
    NRECT rect;
    // Centres the 12-pixel caption on its row: 18 pixels down in a 48-pixel row, and 1 pixel above
    // a 10-pixel row, which the 8-pixel gap absorbs.
    caption.DrawString(dc, row.caption, 8, y + (row.height - 12) / 2, rect, true);
    CTextRender r = make(row);
    if (row.oneBit) {
      // Drawn white into cleared bits, as text objects are, then shown
      // black on white.
      CImage1 bits;
      // As wide as the sheet right of `kSampleX` and as high as the row, so the copy below stays
      // inside the sheet.
      ASSERT_TRUE(bits.Resize(sheetWidth - kSampleX, row.height));
      bits.Fill(0);
      r.SetColors(0xFFFFFFFF, 0xFF000000);
      CTextTarget target(bits);
      r.DrawString(target, text, 0, 0, rect, true);
      int set = 0;
      for (int j = 0; j < bits.Height(); ++j) {
        for (int i = 0; i < bits.Width(); ++i) {
          if (!bits.GetBit(i, j)) continue;
          sheet.SetPixel(kSampleX + i, y + j, 0xFF000000);
          ++set;
        }
      }
      // Only the one-bit rows check for ink; the others are left to the eye.
      EXPECT_GT(set, 0);
    } else {
      r.DrawString(dc, text, kSampleX, y, rect, true);
    }
    y += row.height + 8;
  }

  // Without the variable the sheet is still measured and drawn, but nothing is written.
  if (const char* dir = std::getenv("KV_SHEET_DIR")) {
    std::filesystem::create_directories(dir);
    EXPECT_TRUE(WriteDebugPng(std::string(dir) + "/text_labels.png", sheet));
  }
}

}  // namespace
}  // namespace gesk
