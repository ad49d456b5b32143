/*
 * Runs small Lua scripts through the brush renderer and checks what the bs_ functions return, draw
 * and refuse. A test hands its script to UseScript, opens and runs it, then reads the emitted text
 * back through DebugLines, as numbers or as strings; drawing tests compare the layer's pixels
 * instead. The renderer, brush, stroke and layer are shared through the fixture, so the order
 * counts: opening a script resets the dab values, and values a test wants scripts to see must be
 * set after it. The last test calls the rounding function directly, without a script.
 */
#include "brush/ScriptApi.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <numbers>

#include "base/CrtRandom.h"
#include "brush/ScriptFixture.h"
#include "brush/ScriptSandbox.h"
#include "image/BlendPixel.h"
#include "image/Shape.h"
#include "platform/Platform.h"

namespace gesk {
namespace {

constexpr double kPi = std::numbers::pi;

// One expression (after an optional statement) and the numbers it gives.
struct TValueCase {
  const char* setup;
  // Pasted into emit(...), so it may list several calls. Lua cuts a call in the middle of a list
  // to one value, which is why functions returning several values stand alone or last.
  const char* expr;
  // One number for each value emitted; the counts must match.
  std::vector<double> want;
};

class ScriptApiTest : public ScriptTest {
 protected:
  // Runs every case in one main (builders emptied before each) and
  // compares each line with its numbers.
  void ExpectValues(const std::vector<TValueCase>& cases,
                    const std::function<void()>& afterOpen = {}) {
    // All cases share one run, so what a setup does to the layer or the renderer stays for the
    // cases after it. A setup must not emit, as line i is taken as the result of case i.
    std::string body = "function main(x, y, p)\n";
    for (const TValueCase& c : cases) {
      body += "  bs_polygon_clear(); bs_bezier_clear()\n  ";
      body += c.setup;
      body += "\n  emit(" + std::string(c.expr) + ")\n";
    }
    UseScript(body + "end\n");
    // Opened and run in two steps so that afterOpen can set dab values in between; set earlier,
    // they would be overwritten by the opening.
    renderer.OpenScript(stroke);
    if (afterOpen) afterOpen();
    // A failed ASSERT in a helper leaves only the helper; the calling test goes on with its next
    // statement.
    ASSERT_TRUE(renderer.RunScriptMain(0, 0, 1));
    const std::vector<std::string> lines = DebugLines();
    ASSERT_EQ(lines.size(), cases.size());
    for (size_t i = 0; i < cases.size(); ++i) {
      const std::vector<double> got = Numbers(lines[i]);
      ASSERT_EQ(got.size(), cases[i].want.size()) << cases[i].setup << " " << cases[i].expr;
      // The tolerance absorbs results such as cos(pi / 2), about 6e-17 instead of 0. The numbers
      // have passed through text, so emit has to print enough digits to stay within it.
      for (size_t k = 0; k < got.size(); ++k)
        EXPECT_NEAR(got[k], cases[i].want[k], 1e-12) << cases[i].setup << " " << cases[i].expr;
    }
  }
};

TEST_F(ScriptApiTest, ParameterAndCanvasQueries) {
  // Slot i holds 101 + i, so bs_param3 reads values[2] = 103 and bs_param10 reads values[9] = 110.
  for (int i = 0; i < 10; ++i) brush.property.values[size_t(i)] = 101 + i;
  brush.property.count = 2;
  renderer.SetCanvasInfo(800, 600, 350, 0.25);
  ExpectValues(
      {
          // The third parameter is the value held in its slot although the
          // brush uses two.
          {"", "bs_param1(), bs_param3(), bs_param10()", {101, 103, 110}},
          {"",
           "bs_canvas_width(), bs_canvas_height(), bs_canvas_dpi(), bs_canvas_angle()",
           {800, 600, 350, 0.25}},
          {"", "bs_width(), bs_width_max(), bs_width_min(), bs_opaque()", {12.5, 20, 4, 0.75}},
          {"", "bs_dir()", {0.6, 0.8}},
          {"", "bs_normal()", {-0.8, 0.6}},
      },
      [this] {
        // The values of the current dab, as the stroke renderer sets them
        // before each call of main.
        renderer.width = 12.5;
        renderer.maxWidth = 20;
        renderer.minWidth = 4;
        renderer.opacity = 0.75;
        // A unit vector, as 0.36 + 0.64 = 1; the normal is the same vector after a quarter turn,
        // (x, y) to (-y, x).
        renderer.direction = {0.6, 0.8};
        renderer.normal = {-0.8, 0.6};
      });
}

TEST_F(ScriptApiTest, OpeningSetsTheDabValuesScriptsSeeBeforeTheFirstDab) {
  // The 9s are planted so that a member which opening failed to reset would show up in the result.
  renderer.width = renderer.maxWidth = renderer.minWidth = renderer.opacity = 9;
  ExpectValues({{"", "bs_width(), bs_width_max(), bs_width_min(), bs_opaque()", {1, 1, 0.5, 1}}});
}

TEST_F(ScriptApiTest, MathsHelpers) {
  CHeadlessPlatform platform;
  platform.tick.Set(123456);
  // Declared after platform and therefore destroyed before it, so the services in use do not
  // outlive their owner. The fixed tick makes bs_ms predictable.
  CPlatformScope scope(platform.Services());
  scriptStrokeCount = 5;
  // bs_atan takes x before y, the reverse of the C function: (0, 1) points along y and gives pi /
  // 2, (-1, 0) gives pi. With a spread of 0, bs_grand returns its mean exactly.
  ExpectValues({
      {"", "bs_distance(3, 4)", {5}},
      {"", "bs_distance(99, 3, 4)", {5}},  // extra leading arguments are ignored
      {"", "bs_distance(4)", {4}},         // missing leading ones read as 0
      {"", "bs_distance()", {0}},
      {"", "bs_distance('3', '4')", {5}},
      {"", "bs_atan(0, 1)", {kPi / 2}},
      {"", "bs_atan(0, 0)", {0}},
      {"", "bs_atan(-1, 0)", {kPi}},
      {"", "bs_atan(1, 1)", {kPi / 4}},
      {"", "bs_atan(0, -2)", {-kPi / 2}},
      {"", "bs_rotate(2, 3, 0)", {2, 3}},
      {"", "bs_rotate(1, 0, math.pi / 2)", {std::cos(kPi / 2), 1}},
      {"", "bs_rotate(1, 2, math.pi)", {-1, -2}},
      {"", "bs_grand(10, 0)", {10}},
      {"", "bs_ms()", {123456}},
      {"", "bs_count()", {5}},
      {"", "bs_base()", {-1, -1}},
  });
  // Reached even when a check in ExpectValues fails, so the count does not leak into later tests.
  scriptStrokeCount = 0;
}

TEST_F(ScriptApiTest, GaussRandomDrawsFromTheProgramsGenerator) {
  UseScript("function main() emit(bs_grand(10, 2)) emit(math.random(1, 1000)) end\n");
  renderer.OpenScript(stroke);
  // Seeded after opening, so that the first number drawn in main is the first of the sequence; the
  // same seed below replays it for the expected values.
  CrtSrand(77);
  ASSERT_TRUE(renderer.RunScriptMain(0, 0, 1));
  CrtSrand(77);
  double sum = 0;
  // The sum of 48 uniform numbers of width 1 has variance 48 / 12 = 4, so half of it has a
  // standard deviation of 1, which the spread of 2 then scales.
  for (int i = 0; i < 48; ++i) sum += CrtRand() / 32767.0 - 0.5;
  // The 49th draw feeds math.random, which proves that both functions share one generator. The
  // remainder keeps r below 1, so floor(r * 1000) + 1 stays within 1 to 1000.
  const double r = double(CrtRand() % kCrtRandMax) / kCrtRandMax;
  const std::vector<std::string> lines = DebugLines();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_DOUBLE_EQ(Numbers(lines[0])[0], 10 + 2 * 0.5 * sum);
  EXPECT_EQ(Numbers(lines[1])[0], std::floor(r * 1000) + 1);
}

TEST_F(ScriptApiTest, BasePointInLayerCoordinates) {
  renderer.baseX = 30;
  renderer.baseY = -1;
  // The offset is subtracted: 30 - 10 = 20 and -1 - 5 = -6.
  renderer.scriptOffsetX = 10;
  renderer.scriptOffsetY = 5;
  // Only both members at -1 mean "no base point".
  ExpectValues({{"", "bs_base()", {20, -6}}});
}

TEST_F(ScriptApiTest, Colours) {
  renderer.foreColour = 0xFF102030u;
  renderer.backColour = 0xFFF0E0D0u;
  const auto rgb = [](uint32_t c) {
    return std::vector<double>{double(c >> 16 & 255), double(c >> 8 & 255), double(c & 255)};
  };
  // bs_forebg runs from the background at 0 to the foreground at 1, and arguments outside that
  // range are held to its ends.
  ExpectValues({
      {"", "bs_fore()", {16, 32, 48}},
      {"", "bs_bg()", {240, 224, 208}},
      {"", "bs_forebg(0)", {240, 224, 208}},
      {"", "bs_forebg(1)", {16, 32, 48}},
      // 0.5 x 255 = 127.5 is truncated to 127.
      {"", "bs_forebg(0.5)", rgb(BlendPixelOverOpaque(0xFFF0E0D0u, 0xFF102030u, 127))},
      {"", "bs_forebg(-3)", {240, 224, 208}},
      {"", "bs_forebg(7)", {16, 32, 48}},
  });
}

TEST_F(ScriptApiTest, PixelsWithIntegerArgumentsRounded) {
  // Stored with alpha on top, but scripts get red, green, blue, alpha: 0x11, 0x22, 0x33, 0x80
  // become 17, 34, 51, 128. Reading at x = 3.5 rounds to 4, misses this pixel and gives zeros.
  layer.SetPixel(2, 3, 0x80112233u);
  ExpectValues({
      {"", "bs_pixel_get(2, 3)", {17, 34, 51, 128}},
      {"", "bs_pixel_get(2.4, 2.6)", {17, 34, 51, 128}},
      {"", "bs_pixel_get(1.5, 3)", {17, 34, 51, 128}},  // halves go to the even neighbour
      {"", "bs_pixel_get(2.5, 3.49)", {17, 34, 51, 128}},
      {"", "bs_pixel_get(3.5, 3)", {0, 0, 0, 0}},
      {"", "bs_pixel_get(1e300, 0/0)", {0, 0, 0, 0}},
      {"", "bs_pixel_get_alpha(2, 3)", {128}},
      {"bs_pixel_set(5, 6, 255, 256 + 7, -1, 255)", "bs_pixel_get(5, 6)", {255, 7, 255, 255}},
  });
}

// A drawing call of a script and the renderer call it stands for.
struct TDrawCase {
  const char* script;
  std::function<void(CMangaBrush&)> direct;
};

// Each script draws on the fixture's layer and its direct call on a separate image of the same
// kind; the two must match pixel for pixel. Script sizes are diameters where the dab call takes a
// radius: 41 becomes 20.5, and 30 for bs_air becomes 15.
TEST_F(ScriptApiTest, DrawingPrimitivesReachTheirRendererCalls) {
  const std::vector<TDrawCase> cases = {
      {"bs_rect(2, 3, 40, 5, 255, 0, 0, 200)",
       [](CMangaBrush& b) { b.FillRect(2, 3, 40, 5, 0xFFFF0000u, 200); }},
      // Components and opacity keep their low 8 bits; integers are rounded.
      {"bs_rect(2.5, 3.5, 40, 5, 256 + 255, 0, 0, 256 + 200)",
       [](CMangaBrush& b) { b.FillRect(2, 4, 40, 5, 0xFFFF0000u, 200); }},
      {"bs_rect(10, 10, -5, 5, 255, 0, 0, 255)", [](CMangaBrush&) {}},
      // Equal sides below 200: a hard round dab.
      {"bs_ellipse(30, 30, 41, 41, 0.7, 0, 0, 255, 255)",
       [](CMangaBrush& b) { b.DrawCircleDab(30, 30, 20.5, 0xFF0000FFu, 255, true, 1.0); }},
      // Other sizes: the turned ellipse outline, filled.
      {"bs_ellipse(30, 30, 41, 20, 0.7, 0, 255, 0, 128)",
       [](CMangaBrush& b) {
         CShape s;
         s.SetEllipse(30, 30, 41, 20, 0.7);
         b.FillPolygon(s.points, 0xFF00FF00u, 128);
       }},
      {"bs_ellipse(30, 30, 250, 250, 0, 9, 9, 9, 255)",
       [](CMangaBrush& b) {
         // Equal sides again, but 250 is past the limit for a dab, so the outline is expected.
         CShape s;
         s.SetEllipse(30, 30, 250, 250, 0);
         b.FillPolygon(s.points, 0xFF090909u, 255);
       }},
      {"bs_air(20, 25, 30, 0.4, 10, 20, 30, 128)",
       [](CMangaBrush& b) { b.DrawCircleDab(20, 25, 15, 0xFF0A141Eu, 128, false, 0.4); }},
      {"bs_polygon(5, 5) bs_polygon(50, 10) bs_polygon(20, 40) bs_fill(1, 2, 3, 255)",
       [](CMangaBrush& b) {
         b.FillPolygon({{5, 5}, {50, 10}, {20, 40}}, 0xFF010203u, 255);
       }},
      // A path begun with bs_bezier_begin and only lines: one polygon from
      // the current point.
      {"bs_bezier_begin(5, 5) bs_bezier_l(50, 10) bs_bezier_l(20, 40) bs_fill(1, 2, 3, 99)",
       [](CMangaBrush& b) {
         b.FillPolygon({{5, 5}, {50, 10}, {20, 40}}, 0xFF010203u, 99);
       }},
      // Two subpaths running opposite ways: the inner one is a hole.
      {"bs_bezier_m(4, 4) bs_bezier_l(60, 4) bs_bezier_l(60, 60) bs_bezier_l(4, 60)\n"
       "bs_bezier_m(20, 20) bs_bezier_l(20, 40) bs_bezier_l(40, 40) bs_bezier_l(40, 20)\n"
       "bs_fill(0, 0, 0, 255)",
       [](CMangaBrush& b) {
         b.FillPolygons(
             {{{4, 4}, {60, 4}, {60, 60}, {4, 60}}, {{20, 20}, {20, 40}, {40, 40}, {40, 20}}},
             0xFF000000u, 255);
       }},
      {"bs_bezier_begin(0, 0) bs_bezier_c(10, 60, 50, -20, 60, 50) bs_fill(200, 0, 0, 255)",
       [](CMangaBrush& b) {
         CBezierPath path;
         path.SetCurrentPoint(0, 0);
         path.CurveTo(10, 60, 50, -20, 60, 50);
         // The quality sets how the curve is split into lines, so it must equal the one bs_fill
         // uses or edge pixels may differ.
         path.SetQuality(1);
         std::vector<Vector2d> points;
         path.Flatten(points);
         b.FillPolygon(points, 0xFFC80000u, 255);
       }},
      {"bs_fill(0, 0, 0, 255)", [](CMangaBrush&) {}},
  };
  for (const TDrawCase& c : cases) {
    // The layer is shared by the cases, so the previous drawing has to go before the next
    // comparison.
    layer.FreeAllTiles();
    UseScript(std::string("function main()\n") + c.script + "\nemit(bs_polygon_region())" +
              "\nemit(bs_bezier_region())\nend\n");
    ASSERT_TRUE(OpenAndRun()) << c.script;
    CImageTile32 want;
    want.Resize(kSide, kSide);
    CMangaBrush twin;
    twin.SetTarget32(&want, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    c.direct(twin);
    EXPECT_TRUE(SameImage(layer, want)) << c.script;
    // bs_fill empties both builders.
    const std::vector<std::string> empty = {"0 0 -1 -1", "0 0 -1 -1"};
    EXPECT_EQ(DebugLines(), empty) << c.script;
  }
  // The last case drew nothing at all.
  EXPECT_FALSE(layer.HasAnyTile());
}

// Whatever numbers a script passes, the drawing calls stay inside the
// integer ranges they work in.
TEST_F(ScriptApiTest, ExtremeNumbersDoNoHarm) {
  // big is the largest 32-bit integer and -big - 1 the smallest, so a plain 32-bit x + width would
  // overflow in the first bs_rect.
  UseScript(
      "local big, nan, inf = 2147483647, 0/0, math.huge\n"
      "function main()\n"
      "  bs_rect(big, big, big, big, 1, 2, 3, 255)\n"
      "  bs_rect(-big - 1, -big - 1, big, big, 1, 2, 3, 255)\n"
      "  bs_rect(-1e300, nan, 1e300, inf, 1, 2, 3, 255)\n"
      "  bs_pixel_set(big, -big - 1, 1, 2, 3, 255)\n"
      "  bs_pixel_set(nan, inf, nan, inf, -inf, 1e300)\n"
      "  bs_ellipse(1e300, -1e300, 1e300, 1e300, nan, 1, 2, 3, 255)\n"
      "  bs_ellipse(nan, nan, nan, nan, inf, 1, 2, 3, 255)\n"
      "  bs_air(inf, -inf, 40, nan, 1, 2, 3, 255)\n"
      "  bs_polygon(inf, 0) bs_polygon(nan, 5) bs_polygon(1e300, -1e300) bs_fill(0, 0, 0, 255)\n"
      "  bs_bezier_m(0, 0) bs_bezier_c(inf, nan, 1e300, 0, 5, 5) bs_fill(0, 0, 0, 255)\n"
      "  bs_polygon(1, 1) bs_polygon_mul(inf, nan) bs_polygon_rotate(inf)\n"
      "  emit(bs_polygon_region())\n"
      "  emit(bs_forebg(nan))\n"
      "end\n");
  ASSERT_TRUE(OpenAndRun());
  // Both emits stand at the end of main, so two lines prove that no earlier call stopped the
  // script.
  EXPECT_EQ(DebugLines().size(), 2u);
}

TEST_F(ScriptApiTest, PolygonBuilder) {
  // A region is left, top, width and height. Sizes of -1 mean no points, while a single point has
  // sizes of 0. Points (1, 2), (5, -1) and (3, 7) give 1, -1, 5 - 1 = 4 and 7 + 1 = 8. A negative
  // factor swaps the edges: y of 2 and 4 times -1 puts the top at -4.
  ExpectValues({
      {"", "bs_polygon_region()", {0, 0, -1, -1}},
      {"bs_polygon(3, 4)", "bs_polygon_region()", {3, 4, 0, 0}},
      {"bs_polygon(1, 2) bs_polygon(5, -1) bs_polygon(3, 7)", "bs_polygon_region()", {1, -1, 4, 8}},
      {"bs_polygon(1, 2) bs_polygon(3, 4) bs_polygon_move(10, 20)",
       "bs_polygon_region()",
       {11, 22, 2, 2}},
      {"bs_polygon(0, 0) bs_polygon(4, 0) bs_polygon(4, 2) bs_polygon(0, 2) "
       "bs_polygon_move_center()",
       "bs_polygon_region()",
       {-2, -1, 4, 2}},
      {"bs_polygon_move_center()", "bs_polygon_region()", {0, 0, -1, -1}},
      {"bs_polygon(2, 0) bs_polygon_rotate(math.pi / 2)",
       "bs_polygon_region()",
       {2 * std::cos(kPi / 2), 2, 0, 0}},
      {"bs_polygon(1, 2) bs_polygon(3, 4) bs_polygon_mul(2, -1)",
       "bs_polygon_region()",
       {2, -4, 4, 2}},
      {"bs_polygon(1, 2) bs_polygon_clear()", "bs_polygon_region()", {0, 0, -1, -1}},
      {"bs_polygon(7, 8, 1, 2)", "bs_polygon_region()", {1, 2, 0, 0}},
  });
}

TEST_F(ScriptApiTest, BezierBuilder) {
  // The v form uses the current point as its first control point and the y form its end point as
  // the second, so each reaches to one side only: y from -5 to 0, and from 0 to 5. The c form with
  // both controls spans -5 to 5, a height of 10.
  ExpectValues({
      {"", "bs_bezier_region()", {0, 0, -1, -1}},
      // Setting the current point starts no segment.
      {"bs_bezier_begin(5, 5)", "bs_bezier_region()", {0, 0, -1, -1}},
      {"bs_bezier_begin(0, 0) bs_bezier_l(10, 0) bs_bezier_l(10, 5)",
       "bs_bezier_region()",
       {0, 0, 10, 5}},
      // Control points count.
      {"bs_bezier_begin(0, 0) bs_bezier_c(1, 5, 9, -5, 10, 0)",
       "bs_bezier_region()",
       {0, -5, 10, 10}},
      {"bs_bezier_begin(0, 0) bs_bezier_v(9, -5, 10, 0)", "bs_bezier_region()", {0, -5, 10, 5}},
      {"bs_bezier_begin(0, 0) bs_bezier_y(1, 5, 10, 0)", "bs_bezier_region()", {0, 0, 10, 5}},
      {"bs_bezier_m(2, 3) bs_bezier_l(6, 5) bs_bezier_move(10, 20)",
       "bs_bezier_region()",
       {12, 23, 4, 2}},
      {"bs_bezier_m(2, 3) bs_bezier_l(6, 5) bs_bezier_mul(-1, 2)",
       "bs_bezier_region()",
       {-6, 6, 4, 4}},
      {"bs_bezier_m(2, 0) bs_bezier_rotate(math.pi)",
       "bs_bezier_region()",
       {-2, 2 * std::sin(kPi), 0, 0}},
      {"bs_bezier_m(0, 0) bs_bezier_l(4, 2) bs_bezier_move_center()",
       "bs_bezier_region()",
       {-1, -0.5, 4, 2}},
      {"bs_bezier_m(0, 0) bs_bezier_l(4, 2) bs_bezier_clear()",
       "bs_bezier_region()",
       {0, 0, -1, -1}},
  });
}

TEST_F(ScriptApiTest, DebugTextIsCappedWithANote) {
  SetScriptTimeLimitMs(60000);  // a megabyte of text must not meet the time limit
  // The loop offers 3000 lines of 1000 characters, some three million in all, to run into the cap.
  // The calls with no argument and with a table add no line, so the first x line is the third.
  UseScript(
      "function main()\n"
      "  bs_debug('first') bs_debug(12) bs_debug() bs_debug({})\n"
      "  local line = string.rep('x', 1000)\n"
      "  for i = 1, 3000 do bs_debug(line) end\n"
      "end\n");
  ASSERT_TRUE(OpenAndRun());
  const std::vector<std::string> lines = DebugLines();
  ASSERT_GT(lines.size(), 3u);
  EXPECT_EQ(lines[0], "first");
  EXPECT_EQ(lines[1], "12");
  EXPECT_EQ(lines[2], std::string(1000, 'x'));
  EXPECT_LE(renderer.debugText.GetLength(), kScriptDebugTextLimit);
  // DebugLines splits off the line ending, so it is put back before comparing with the whole note.
  EXPECT_EQ(lines.back() + "\r\n", kScriptDebugTruncated);
}

TEST_F(ScriptApiTest, BuildersRefuseEndlessGrowth) {
  SetScriptTimeLimitMs(60000);  // so that the limits, not the time, end the loops
  // pcall turns the refusal into false and a message, so the script can go on to the next limit.
  // The 64 curves are few segments but span 1e9 pixels, so the length of the path is what stops
  // bs_fill, not the number of segments.
  UseScript(
      "function main()\n"
      "  emit(pcall(function() while true do bs_polygon(1, 2) end end))\n"
      "  emit(pcall(function() while true do bs_bezier_l(1, 2) end end))\n"
      "  bs_bezier_clear()\n"
      "  for i = 1, 64 do bs_bezier_c(0, 1e9, 1e9, 0, 1e9, 1e9) end\n"
      "  emit(pcall(bs_fill, 0, 0, 0, 255))\n"
      "  emit(bs_bezier_region())\n"
      "end\n");
  ASSERT_TRUE(OpenAndRun());
  const std::vector<std::string> lines = DebugLines();
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_NE(lines[0].find("false"), std::string::npos);
  EXPECT_NE(lines[0].find("too many polygon points"), std::string::npos);
  EXPECT_NE(lines[1].find("too many path segments"), std::string::npos);
  EXPECT_NE(lines[2].find("path too long to fill"), std::string::npos);
  // The refused fill has still emptied the path, and the check below shows that it drew nothing.
  EXPECT_EQ(lines[3], "0 0 -1 -1");
  EXPECT_FALSE(layer.HasAnyTile());
}

TEST(ScriptInteger, RoundsHalvesToEvenAndHoldsToInt32) {
  // Ties show the even rule: 0.5 goes to 0, while 1.5 and 2.5 both go to 2. 2147483646.6 rounds up
  // to the largest int32_t without clamping, 1e300 is clamped to it, and NaN becomes 0.
  const struct {
    double in;
    int32_t want;
  } cases[] = {{0.4, 0},
               {0.5, 0},
               {1.5, 2},
               {2.5, 2},
               {-0.5, 0},
               {-1.5, -2},
               {-2.6, -3},
               {1e300, INT32_MAX},
               {-1e300, INT32_MIN},
               {std::nan(""), 0},
               {2147483646.6, 2147483647}};
  for (const auto& c : cases) EXPECT_EQ(ScriptInteger(c.in), c.want) << c.in;
}

}  // namespace
}  // namespace gesk
