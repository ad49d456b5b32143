// The brush panel, the brush-control panel and the navigator against plain
// models of what they should do: the library at start-up and close, the
// brush list under random clicks, drags, keys, group changes and layout
// changes, the page for the tool, the brush-control status texts, slider
// floors and height, and the navigator's frame-time text and buttons.

#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "base/TextConvert.h"
#include "brush/BrushSetXml.h"
#include "document/MangaControl.h"
#include "document/MangaUndo.h"
#include "document/ToolState.h"
#include "platform/Platform.h"
#include "support/BrushNames.h"
#include "support/FakePanelHost.h"
#include "support/QtTestApp.h"
#include "support/ReferenceRandom.h"
#include "support/TempDir.h"
#include "support/ViewDocument.h"
#include "ui/panels/BrushControlWin.h"
#include "ui/panels/BrushWin.h"
#include "ui/panels/NaviWin.h"
#include "ui/panels/PanelForms.h"
#include "ui/panels/PanelHost.h"
#include "ui/panels/PanelSurface.h"

namespace gesk {
namespace {

namespace fs = std::filesystem;

// Builds the event on the stack and delivers it with sendEvent, so the widget's handlers have
// finished when this returns. A move passed Qt::NoButton is a plain hover; a move passed a button
// is a step of a drag.
void Mouse(QWidget* w, QEvent::Type type, int x, int y, Qt::MouseButton button) {
  const QPointF p(x, y);
  // These follow Qt's own rules: a release no longer counts its button as held, and a move names
  // no button as its cause but reports the ones held down. A handler that reads buttons() during a
  // drag depends on this.
  const Qt::MouseButtons held =
      type == QEvent::MouseButtonRelease ? Qt::MouseButtons() : Qt::MouseButtons(button);
  QMouseEvent event(type, p, w->mapToGlobal(p), type == QEvent::MouseMove ? Qt::NoButton : button,
                    held, Qt::NoModifier);
  QCoreApplication::sendEvent(w, &event);
}

// Runs the global panel forms against a fake host. The tests call Start themselves, so they can
// write library files first, and may call Stop and Start again for a fresh set of panels. The
// destructor body runs before the members are destroyed, so the forms go while the host, the
// application and the platform services still exist.
class PanelsReference : public ::testing::Test {
 protected:
  PanelsReference() { GetToolState().Clear(); }
  ~PanelsReference() override { Stop(); }
  // The library lives in cfg below the temporary folder, so a test can wipe it without removing
  // the folder itself. The host is set before the forms are created, and Stop undoes the two in
  // the opposite order.
  void Start() {
    host.folder = dir.Path().string() + "/cfg/";
    SetPanelHost(&host);
    CreatePanelForms();
  }
  // Also runs from the destructor, so after a test that has stopped the panels itself it runs
  // twice in a row. The tool state is shared by the whole process and is cleared here so that
  // nothing leaks into the next test.
  void Stop() {
    DestroyPanelForms();
    SetPanelHost(nullptr);
    GetToolState().Clear();
  }
  std::string BrushFile(const std::string& key) const {
    return dir.Path().string() + "/cfg/brush/" + key + ".xml";
  }

  CHeadlessPlatform platform;
  // The scope takes its services from the platform member, so it has to be declared after it.
  // Members are built in the order they stand here and destroyed in reverse.
  CPlatformScope scope{platform.Services()};
  TempDir dir;
  CQtTestApp app;
  CFakePanelHost host;
};

// Gives brushes with distinct names, so a wrong order shows up in a comparison of names alone.
// With prefix "own" and count 3 the names are own0, own1 and own2, and the widths are 1, 4.5 and
// 8.
std::vector<CBrushInfo> NamedBrushes(const std::string& prefix, int count) {
  std::vector<CBrushInfo> list;
  for (int i = 0; i < count; ++i) {
    CBrushInfo b;
    b.SetBasics(1 + i * 3.5, true, false, 0.0);
    b.name = prefix + std::to_string(i);
    list.push_back(b);
  }
  return list;
}

// ---- the library at start-up and close

TEST_F(PanelsReference, FirstGroupAtStartUpAndClose) {
  // 0 missing, 1 brushes, 2 an empty brush set, 3 not XML, 4 other XML.
  const std::vector<std::string> defaults = [] {
    // The expected defaults come from the panel's own function, so this test checks when they are
    // used and not which brushes they are.
    std::vector<CBrushInfo> list;
    TFormBrush::AddDefaultBrushes(list);
    return BrushNames(list);
  }();
  for (int kind = 0; kind < 5; ++kind) {
    for (bool emptyAtClose : {false, true}) {
      SCOPED_TRACE(testing::Message() << "file " << kind << " emptied " << emptyAtClose);
      // Each round starts from an empty library. A file or a .bak left by the round before would
      // upset the checks on what exists after the save.
      fs::remove_all(dir.Path() / "cfg");
      fs::create_directories(dir.Path() / "cfg" / "brush");
      const std::string file = BrushFile("--");
      const std::vector<CBrushInfo> own = NamedBrushes("own", 3);
      std::string bytes;
      if (kind == 1) {
        ASSERT_TRUE(WriteBrushSetXml(file, own));
      }
      if (kind == 2) bytes = "<?xml version=\"1.0\"?>\n<Brushes/>\n";
      if (kind == 3) bytes = "\x89PNG not xml";
      if (kind == 4) bytes = "<Palette/>";
      // Kinds 2 to 4 are written as raw bytes, kind 1 has been written by the library's own
      // writer, and kind 0 leaves the file missing.
      if (kind >= 2) TempDir::Write(file, bytes);
      // The recorded message boxes pile up over the rounds, as the platform belongs to the
      // fixture. Only the difference from this count belongs to the coming start.
      const size_t boxes = platform.messageBox.Calls().size();
      Start();
      // A missing file or one that is not a brush set gives the defaults; a
      // brush set is taken as it is, also when it holds no brushes.
      const std::vector<std::string> expected = kind == 1   ? BrushNames(own)
                                                : kind == 2 ? std::vector<std::string>{}
                                                            : defaults;
      EXPECT_EQ(BrushNames(FormBrush->brushGroups[0]), expected);
      // A missing file is no error: it gives the defaults silently. Kinds 3 and 4, a file that is
      // there but holds no brush set, also bring one message naming the file.
      const bool refused = kind >= 3;
      ASSERT_EQ(platform.messageBox.Calls().size() - boxes, refused ? 1u : 0u);
      if (refused) {
        EXPECT_NE(platform.messageBox.Calls().back().text.find("--.xml"), std::string::npos);
      }

      if (emptyAtClose) FormBrush->brushGroups[0].clear();
      // A refused file must outlive the save as .bak, byte for byte, whether or not the group was
      // emptied meanwhile.
      EXPECT_TRUE(FormBrush->SaveBrushSets());
      if (refused)
        EXPECT_EQ(TempDir::ReadText(file + ".bak"), bytes);
      else
        EXPECT_FALSE(fs::exists(file + ".bak"));
      // An empty group has no file after the save. For kind 1 emptied at close, the file that was
      // read at the start must be gone. For kind 2 the same holds without emptying, as its set
      // held no brushes to begin with.
      EXPECT_EQ(fs::exists(file), !FormBrush->brushGroups[0].empty());
      Stop();
    }
  }
}

// ---- the brush list

// The list's geometry from its layout rules: grid cells of 40 x 50 laid out
// while x + 80 stays below the width, or rows of 20.
struct TListGeometry {
  // Geometry() fills these by position, so their order matters. A mode of 1 means rows; another
  // value means the grid. The top and the scroll are in pixels, and the scroll is added to a point
  // before it is divided into rows.
  int mode, top, scroll, width, count;

  // Lays the cells out one by one; the row breaks after the cell that no longer passes the width
  // test. For a width of 200 and 7 brushes, x runs 0, 40, 80, 120, and at 120 the test 200 < 200
  // fails, so perRow is 4 and rows is 2. A list that ends on a break counts one further empty row,
  // which Hit catches by its test against count. Without a break the whole list is one row.
  int PerRowAndRows(int& rows) const {
    int x = 0, perRow = -1, breaks = 0;
    for (int i = 0; i < count; ++i) {
      if (x + 80 < width) {
        x += 40;
      } else {
        if (perRow < 0) perRow = i + 1;
        x = 0;
        ++breaks;
      }
    }
    rows = breaks + 1;
    return perRow < 0 ? count : perRow;
  }
  // Returns the index under a point, or -1. Integer division rounds toward zero, so y should not
  // lie above the list's top; RandomPoint keeps to that. In a grid 200 wide with 7 brushes and no
  // scroll, a point at x 50 and 60 below the top is column 1, row 1, so item 5; at x 130 the sum
  // is 7, past the end, which gives -1.
  int Hit(int x, int y) const {
    if (mode == 1) {
      const int i = (scroll + y - top) / 20;
      return i < 0 || i >= count ? -1 : i;
    }
    int rows = 0;
    const int perRow = PerRowAndRows(rows);
    const int column = x / 40;
    // Without this test a point in the margin right of the last column would count as an item of
    // the next row: with 4 per row, column 4 of row 0 would come out as item 4.
    if (column >= perRow) return -1;
    const int row = (scroll + y - top) / 50;
    if (row >= rows) return -1;
    const int i = column + row * perRow;
    return i < 0 || i >= count ? -1 : i;
  }
};

// What the brush page should hold after each step.
struct TListModel {
  std::vector<std::string> names[kBrushGroupCount];
  int group = 0, selected = 0, hover = -1, dragFrom = -1;
  bool dragging = false;
  struct {
    // A group not visited yet holds zeros, so it opens on its first brush and unscrolled. In an
    // empty group Select turns that 0 into -1.
    int selected = 0, scroll = 0;
  } remembered[kBrushGroupCount];
  // The brush strokes are drawn with: (group, index), or -1 for the tool
  // state's default brush.
  int appliedGroup = 0, appliedIndex = 0;

  int Count() const { return int(names[group].size()); }
  // The hover is dropped even when the index stays the same, and an index out of range becomes
  // "nothing selected". A click on the brush already selected does not come through here, so there
  // the hover stays.
  void Select(int i) {
    hover = -1;
    selected = i >= 0 && i < Count() ? i : -1;
  }
  void Apply() {
    appliedGroup = group;
    appliedIndex = selected >= 0 && selected < Count() ? selected : -1;
  }
  // The scroll is handed in from the real scroll bar, because the model does not work out how far
  // the list scrolls by itself.
  void Remember(int scroll) { remembered[group] = {selected, scroll}; }
};

class BrushListReference : public PanelsReference {
 protected:
  // Mode, top, scroll and width are read from the live panel, so the model need not follow layout
  // changes. What it tests independently is how a point maps to an index.
  TListGeometry Geometry() {
    CMangaBrushListView* v = FormBrush->BrushListView();
    return {v->GetMode(), FormBrush->ListTop(), v->GetScroll(), v->Surface().Width(),
            int(FormBrush->brushGroups[FormBrush->ComboBoxBrush->currentIndex()].size())};
  }
  // A point over the list, or now and then just below it.
  void RandomPoint(refrandom::Rng& rng, int& x, int& y) {
    const CImageView& s = FormBrush->BrushListView()->Surface();
    x = rng.Int(0, s.Width() - 1);
    y = FormBrush->ListTop() + rng.Int(0, s.Height() + 30);
  }
  // Compares the whole visible state. The groups not on show are compared too, so a drag that
  // disturbed another group would be noticed.
  void Check(const TListModel& m) {
    CMangaBrushListView* v = FormBrush->BrushListView();
    for (int g = 0; g < kBrushGroupCount; ++g)
      ASSERT_EQ(BrushNames(FormBrush->brushGroups[g]), m.names[g]) << "group " << g;
    ASSERT_EQ(FormBrush->ComboBoxBrush->currentIndex(), m.group);
    ASSERT_EQ(v->GetSelected(), m.selected);
    ASSERT_EQ(v->GetHover(), m.hover);
    const CBrushInfo* applied = m.appliedIndex < 0
                                    ? host.control.GetDefaultBrush()
                                    : &FormBrush->brushGroups[m.appliedGroup][m.appliedIndex];
    // This compares addresses, not contents: the control must point at the very element in the
    // group's vector, also after a drag has reordered it.
    ASSERT_EQ(host.control.GetCurrentBrush(), applied);
    const std::string label =
        m.selected >= 0 ? SjisToUtf8(m.names[m.group][m.selected]) : std::string();
    ASSERT_EQ(FormBrush->LabelBrushName->text().toStdString(), label);
  }
};

TEST_F(BrushListReference, RandomInputFollowsTheModel) {
  refrandom::Rng rng(3602);
  TListModel m;
  fs::create_directories(dir.Path() / "cfg" / "brush");
  // The sizes cover the edge cases: 37 rows of 20 make 740 pixels, taller than the panel ever gets
  // here, so that list scrolls; one group is empty, and one has a single brush.
  const int sizes[kBrushGroupCount] = {5, 37, 3, 0, 1, 12};
  const char* keys[kBrushGroupCount] = {"--", "A", "B", "C", "D", "E"};
  for (int g = 0; g < kBrushGroupCount; ++g) {
    const std::vector<CBrushInfo> list = NamedBrushes(std::string(keys[g]) + "-", sizes[g]);
    // The empty group gets no file at all, and the model expects it to stay empty: the defaults
    // are for the first group.
    if (!list.empty()) {
      ASSERT_TRUE(WriteBrushSetXml(BrushFile(keys[g]), list));
    }
    m.names[g] = BrushNames(list);
  }
  Start();
  FormBrush->resize(212, 440);
  // The model starts with brush 0 of group 0 applied, so the panel is made to apply it before the
  // first comparison.
  FormBrush->ApplySelectedBrush();
  QWidget* list = FormBrush->Client;
  Check(m);

  const int steps = refrandom::Cases(1500);
  for (int step = 0; step < steps; ++step) {
    const int op = rng.Int(0, 15);
    SCOPED_TRACE(testing::Message() << "step " << step << " op " << op);
    int x = 0, y = 0;
    if (op <= 3) {  // a left click
      RandomPoint(rng, x, y);
      // The expected hit is taken before the press, so that nothing the press does to the scroll
      // can enter it.
      const int i = Geometry().Hit(x, y);
      Mouse(list, QEvent::MouseButtonPress, x, y, Qt::LeftButton);
      if (i >= 0 && i != m.selected) {
        m.Select(i);
        m.Apply();
      }
      // The press stores the group's place even if it hit nothing or hit the selected brush, so
      // this stands outside the condition.
      m.Remember(FormBrush->ScrollBarY->value());
      Mouse(list, QEvent::MouseButtonRelease, x, y, Qt::LeftButton);
    } else if (op <= 5) {  // the pointer moves
      RandomPoint(rng, x, y);
      m.hover = Geometry().Hit(x, y);
      Mouse(list, QEvent::MouseMove, x, y, Qt::NoButton);
    } else if (op <= 7) {  // a right drag
      RandomPoint(rng, x, y);
      const int from = Geometry().Hit(x, y);
      Mouse(list, QEvent::MouseButtonPress, x, y, Qt::RightButton);
      m.Remember(FormBrush->ScrollBarY->value());
      // Between one and three moves are sent, so the hover has been set afresh before the release
      // reads it as the drop target.
      for (int k = rng.Int(0, 2); k >= 0; --k) {
        RandomPoint(rng, x, y);
        m.hover = Geometry().Hit(x, y);
        Mouse(list, QEvent::MouseMove, x, y, Qt::RightButton);
      }
      Mouse(list, QEvent::MouseButtonRelease, x, y, Qt::RightButton);
      if (from >= 0 && m.hover >= 0 && from != m.hover) {
        std::vector<std::string>& names = m.names[m.group];
        const std::string moved = names[from];
        names.erase(names.begin() + from);
        // The target index needs no correction after the erase, in either direction. Dragging item
        // 1 of a b c d e onto item 3 leaves a c d e and then gives a c d b e, so the moved brush
        // ends at index 3, where it is selected.
        names.insert(names.begin() + m.hover, moved);
        m.Select(m.hover);
        m.Apply();
        m.Remember(FormBrush->ScrollBarY->value());
      }
    } else if (op == 8 || op == 9) {  // "]" or "["
      const int n = m.Count();
      int i = op == 8 ? std::min(m.selected + 1, n - 1) : std::max(m.selected - 1, 0);
      // In an empty group the clamp for "[" would give 0, so -1 is set for both keys. With brushes
      // but nothing selected, both keys lead to index 0.
      if (n == 0) i = -1;
      if (op == 8)
        FormBrush->SelectNextBrush();
      else
        FormBrush->SelectPreviousBrush();
      m.Select(i);
      m.Remember(FormBrush->ScrollBarY->value());
      m.Apply();
    } else if (op == 10 || op == 11) {  // another group
      const int g = rng.Int(0, kBrushGroupCount - 1);
      FormBrush->ComboBoxBrush->setCurrentIndex(g);
      FormBrush->ComboBoxBrushSelect();
      m.group = g;
      m.Select(m.remembered[g].selected);
      m.Apply();
      // The panel may have been resized since the place was stored, so a remembered scroll of 300
      // with a maximum of 200 gives 200, and a list that now fits gives 0. The stored place itself
      // is left alone.
      const int scroll = FormBrush->ScrollBarY->isEnabled()
                             ? std::min(m.remembered[g].scroll, FormBrush->ScrollBarY->maximum())
                             : 0;
      ASSERT_EQ(FormBrush->ScrollBarY->value(), scroll);
    } else if (op == 12) {  // the preview strip on or off
      FormBrush->ViewBrushPreviewItemClick();
    } else if (op == 13) {  // grid or list
      if (rng.Chance(0.5))
        FormBrush->ViewBrushNormalItemClick();
      else
        FormBrush->ViewBrushListItemClick();
    } else if (op == 14) {  // the panel is resized, often to a list just 40 x n wide
      const int margin = FormBrush->width() - FormBrush->BrushListView()->Surface().Width();
      int w = 0;
      if (rng.Chance(0.5)) {
        w = rng.Int(120, 420);
      } else {
        const int columns = rng.Int(2, 9);
        // Widths around a multiple of 40 test the strict comparison in the layout rule. A list 160
        // wide takes 3 cells per row, since 80 + 80 is not below 160, while one 161 wide takes 4.
        w = 40 * columns + margin + rng.Int(-1, 1);
      }
      FormBrush->resize(w, rng.Int(200, 600));
    } else {  // the list is scrolled
      // Scrolling by itself does not store the group's place. After leaving and coming back, the
      // list returns to the scroll of the last press, key step or finished drag.
      FormBrush->ScrollBarY->setValue(rng.Int(0, FormBrush->ScrollBarY->maximum()));
    }
    Check(m);
  }
}

TEST_F(PanelsReference, PageFollowsTheToolForEveryTool) {
  Start();
  refrandom::Rng rng(3603);
  for (int c = 0, cases = refrandom::Cases(400); c < cases; ++c) {
    TToolState& tool = GetToolState();
    tool.kind = rng.Int(0, 6);
    tool.SetSubTool(rng.Int(0, 7));
    const bool quickMask = rng.Chance(0.3);
    const int from = rng.Int(0, 1);
    host.system.SetQuickMask(quickMask);
    FormBrush->SetPage(from);
    FormBrush->UpdatePageForTool();
    const bool stamp = tool.kind == TToolState::kBrushKind && tool.brushTool == 2;
    const bool select = tool.kind == TToolState::kSelectKind || stamp;
    const bool draw = tool.kind == TToolState::kBrushKind;
    // The order of the cases matters. The quick mask wins and gives the brush page; then the
    // selection tool or the stamp gives page 1; then the other brush tools give page 0. For the
    // rest the page stays as it was: page 1 under another tool without a mask is still page 1.
    const int page = select && !quickMask ? 1 : draw || quickMask ? 0 : from;
    ASSERT_EQ(FormBrush->page, page) << tool.kind << "/" << tool.GetSubTool() << " " << quickMask;
  }
}

// ---- the brush control

std::string Fixed(double v, int decimals) {
  char text[64];
  std::snprintf(text, sizeof text, "%.*f", decimals, v);
  return text;
}

TEST_F(PanelsReference, BrushControlTextsFloorsAndHeight) {
  refrandom::Rng rng(3604);
  Start();
  CBrushInfo brush;
  host.control.SetCurrentBrush(&brush);
  CMangaBrushControlView& view = FormBrushControl->View();
  QWidget* client = FormBrushControl->Client;
  for (int c = 0, cases = refrandom::Cases(300); c < cases; ++c) {
    SCOPED_TRACE(c);
    // The brush is reset in place, because the control keeps its address. A new object each round
    // would leave the control pointing at the old one.
    brush = CBrushInfo();
    const bool round = rng.Chance(0.4);
    const double w = rng.Int(1, 5000) / 10.0;
    const double minRatio = rng.Int(0, 1000) / 1000.0;
    brush.SetBasics(w, true, false, minRatio);
    brush.alpha = rng.Int(0, 1000) / 1000.0;
    if (round) brush.kind = kBrushRound;
    brush.property.count = rng.Int(0, 10);
    const bool document = rng.Chance(0.6);
    const int dpi = rng.Int(1, 1200);
    host.doc.reset();
    if (document) {
      host.doc = std::make_unique<TViewDocument>(64, 64, 100, 100);
      host.doc->engine.SetDpi(dpi);
    }
    FormBrushControl->SyncToTool();

    // Texts.
    std::string diameter = "直径: " + Fixed(brush.width, 1) + " [pixel]";
    // A length in pixels becomes millimetres through 25.4 mm to the inch: 10 pixels at 600 dpi are
    // 0.4233 mm, shown as 0.42. Without a document there is no dpi, so the text ends after the
    // pixels.
    if (document) diameter += " / " + Fixed(brush.width * 25.4 / dpi, 2) + " [mm]";
    EXPECT_EQ(SjisToUtf8(FormBrushControl->StatusText(0)), diameter);
    EXPECT_EQ(SjisToUtf8(FormBrushControl->StatusText(1)),
              "最小径: " + std::to_string(std::lround(brush.minR * 100)) + " [%]");
    EXPECT_EQ(SjisToUtf8(FormBrushControl->StatusText(2)),
              "不透明度: " + std::to_string(std::lround(brush.alpha * 100)) + " [%]");

    // Height: the status bar, the preview and a row of 16 per parameter,
    // plus one with any.
    const int n = brush.property.count;
    EXPECT_EQ(FormBrushControl->height(),
              FormBrushControl->StatusBar->height() + 64 + 16 * n + (n > 0 ? 1 : 0));

    // A slider dragged anywhere: the floors hold, the width stops at 500 and
    // so does the canvas circle.
    const int row = rng.Int(0, 2);
    CMultiTrackBar& bar = row == 0 ? view.WidthBar() : row == 1 ? view.MinRBar() : view.AlphaBar();
    const double value = row == 0 ? brush.width : row == 1 ? brush.minR : brush.alpha;
    const int y = bar.Bounds().y + bar.Bounds().height / 2;
    // PixelOf counts from the bar's left edge, so the bar's x is added, and 0.5 rounds to the
    // nearest pixel. The press has to land on the knob for the drag to begin.
    const int x0 = bar.Bounds().x + int(bar.PixelOf(value) + 0.5);
    const int x1 = rng.Int(-200, 900);
    Mouse(client, QEvent::MouseButtonPress, x0, y, Qt::LeftButton);
    Mouse(client, QEvent::MouseMove, x1, y, Qt::LeftButton);
    const double knob = bar.GetValue(0);
    if (row == 0) {
      EXPECT_GE(knob, round ? 20.0 : 1.0);
      // The knob may read past 500 while the brush stops there: a knob at 620 must leave a width
      // of 500.
      EXPECT_EQ(brush.width, std::min(knob, 500.0));
      if (document && bar.IsDragging()) {
        EXPECT_EQ(FormBrushControl->CanvasCircle(), std::min(knob, 500.0));
      }
    } else if (row == 1) {
      EXPECT_GE(brush.minR, round ? 0.6 : 0.0);
      EXPECT_LE(brush.minR, 1.0);
    } else {
      EXPECT_GE(brush.alpha, 0.0);
      EXPECT_LE(brush.alpha, 1.0);
    }
    // The drag is ended before the next round syncs the panel to a new brush.
    Mouse(client, QEvent::MouseButtonRelease, x1, y, Qt::LeftButton);
  }
  // The brush is a local of this test, while the control and the panels live until the fixture is
  // torn down, so the pointer is taken back first.
  host.control.SetCurrentBrush(nullptr);
}

// ---- the navigator

TEST_F(PanelsReference, NavigatorFrameTimesAndButtons) {
  refrandom::Rng rng(3605);
  host.doc = std::make_unique<TViewDocument>(400, 300, 200, 200);
  Start();
  // The position moves on before the write, so the first time goes into slot 1 and slot 0 is
  // filled after slot 7. Slots not written yet count as 0 in the average.
  int ring[8] = {}, position = 0;
  std::string shown;
  for (int c = 0, cases = refrandom::Cases(2000); c < cases; ++c) {
    SCOPED_TRACE(c);
    const int op = rng.Int(0, 19);
    if (op == 0) {
      FormNavi->ClearFrameTime();
      // Clearing empties the text alone. The model keeps its ring and position, so old times still
      // weigh in the next average.
      shown.clear();
    } else if (op == 1) {
      host.doc.reset();
    } else if (op == 2) {
      if (!host.doc) host.doc = std::make_unique<TViewDocument>(400, 300, 200, 200);
    } else {
      // About a fifth of the times are 0 and many are small, so that the average also comes down
      // to 0 now and then, the case that leaves the text as it was.
      const int t = rng.Chance(0.2) ? 0 : rng.Chance(0.5) ? rng.Int(1, 40) : rng.Int(0, 5000);
      FormNavi->AddFrameTime(uint32_t(t));
      if (host.doc) {
        position = position + 1 > 7 ? 0 : position + 1;
        ring[position] = t;
        int sum = 0;
        for (int v : ring) sum += v;
        const int avg = sum / 8;
        // The test keeps the old text and also guards the division below it. Both divisions cut
        // off: a sum of 1500 gives 187 ms and 5 fps, and an average above 1000 ms shows 0 fps.
        if (avg != 0)
          shown = std::to_string(avg) + " [ms] / " + std::to_string(1000 / avg) + " [fps] ";
      }
    }
    ASSERT_EQ(FormNavi->SimpleText(), shown);
  }

  // The 100 % button is off exactly at zoom 1, the reset button on exactly
  // when the view is rotated or mirrored, the undo labels follow the history.
  if (!host.doc) host.doc = std::make_unique<TViewDocument>(400, 300, 200, 200);
  FormNavi->ShowToolbarForDocument();
  // The values close to 1 check that the button compares exactly: at 1 + 1e-9 it must still be on.
  const double zooms[] = {1.0, 0.5, 2.0, 1.0 + 1e-9, 0.999, 1.0};
  for (int c = 0, cases = refrandom::Cases(200); c < cases; ++c) {
    SCOPED_TRACE(c);
    CMangaViewInfo& info = host.doc->Info();
    info.SetZoom(zooms[rng.Int(0, 5)]);
    info.SetAngle(rng.Chance(0.5) ? 0.0 : rng.Real(0.01, 6.0));
    // The document is kept over the rounds, so mirroring flips back and forth and the undo history
    // keeps growing.
    if (rng.Chance(0.3)) info.FlipMirror();
    if (rng.Chance(0.2)) host.undo.PushLayerAdd(0, "Step " + std::to_string(c));
    if (rng.Chance(0.1)) host.undo.PushLayerAdd(0, "");
    FormNavi->UpdateButtons();
    EXPECT_EQ(FormNavi->ToolButtonZoomDefault->isEnabled(), info.GetScale() != 1.0);
    EXPECT_EQ(FormNavi->ToolButtonDefault->isEnabled(), info.IsRotatedOrMirrored());
    const TUndoData* next = host.undo.PeekUndo();
    // A step with an empty label shows no text although it can be undone, the same as an empty
    // history.
    const std::string label = next && !next->label.empty() ? "<< " + next->label : "";
    EXPECT_EQ(FormNavi->PanelText(0), label);
  }
}

}  // namespace
}  // namespace gesk
