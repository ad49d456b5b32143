// Every menu command, panel command and tool run over a small page while the
// image buffers it may take are limited, for every count from none up to
// what it needs: each run either ends as it does with memory to spare, or
// the program goes on with the document, its selection and its history
// exactly as before and one out-of-memory warning shown.

#include <gtest/gtest.h>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPrinter>
#include <QToolButton>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <functional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "app/HeadlessMainWindow.h"
#include "app/PrintCommand.h"
#include "app/ProgressWin.h"
#include "app/childwin.h"
#include "base/Clipboard.h"
#include "base/CrtRandom.h"
#include "base/ProgressWindow.h"
#include "document/LayerCommands.h"
#include "document/MangaEngine.h"
#include "document/MangaLayer.h"
#include "document/MangaSelect.h"
#include "document/MangaSystem.h"
#include "document/MangaUndo.h"
#include "document/MangaVector.h"
#include "filters/HalftoneData.h"
#include "image/AllocationLimit.h"
#include "image/TileBlit.h"
#include "image/Vector2.h"
#include "ops/SelectOps.h"
#include "platform/CursorControl.h"
#include "platform/MessageBoxHost.h"
#include "platform/VirtualKeys.h"
#include "support/DocumentState.h"
#include "support/TempDir.h"
#include "ui/dialogs/HomoWin.h"
#include "ui/dialogs/KomaDivWin.h"
#include "ui/dialogs/LayerPropertyWin.h"
#include "ui/dialogs/ModalSeam.h"
#include "ui/dialogs/MoveWin.h"
#include "ui/dialogs/NewWin.h"
#include "ui/dialogs/ObjectAddWin.h"
#include "ui/dialogs/RasterizeOptionWin.h"
#include "ui/dialogs/ResampleWin.h"
#include "ui/dialogs/ResizeWin.h"
#include "ui/dialogs/RotWin.h"
#include "ui/dialogs/SelectBorderWin.h"
#include "ui/dialogs/SelectExtendWin.h"
#include "ui/dialogs/SelectRangeWin.h"
#include "ui/dialogs/ZoomWin.h"
#include "ui/panels/LayerWin.h"
#include "ui/panels/ObjectWin.h"
#include "view/MangaView.h"

namespace gesk {
namespace {

// Where things lie on the page: the layers by kind, from the bottom.
enum : int32_t { k32 = 0, k8 = 1, k1 = 2, kVector = 3 };

// What the user could see change: the document's content and selections,
// the current layer, the modified mark, the history, the open windows.
struct TState {
  std::string document;
  int32_t layer = 0;
  std::vector<int32_t> shapes;
  bool modified = false;
  int32_t steps = 0, position = 0, redo = 0, saveLevel = 0;
  int64_t historyBytes = 0;
  std::string undoLabel, redoLabel;
  int windows = 0;
  // A free transform under way, and its panel shown.
  bool transforming = false, transformPanel = false;
  // The halftone screens of the 8-bit layers, their bits and their pyramids.
  std::string screens;

  bool operator==(const TState&) const = default;
};

// What differs between two states, in a few lines.
std::string Diff(const TState& a, const TState& b) {
  std::string d;
  const auto field = [&d](const char* name, auto x, auto y) {
    if (x != y) d += std::string(" ") + name + " " + std::to_string(x) + "/" + std::to_string(y);
  };
  field("layer", a.layer, b.layer);
  field("transforming", a.transforming, b.transforming);
  field("transform panel", a.transformPanel, b.transformPanel);
  field("modified", a.modified, b.modified);
  field("steps", a.steps, b.steps);
  field("position", a.position, b.position);
  field("redo", a.redo, b.redo);
  field("save", a.saveLevel, b.saveLevel);
  field("bytes", a.historyBytes, b.historyBytes);
  field("windows", a.windows, b.windows);
  if (a.shapes != b.shapes) d += " shapes";
  if (a.screens != b.screens) d += " screens";
  if (a.undoLabel != b.undoLabel) d += " undo '" + a.undoLabel + "'/'" + b.undoLabel + "'";
  if (a.redoLabel != b.redoLabel) d += " redo '" + a.redoLabel + "'/'" + b.redoLabel + "'";
  if (a.document != b.document) {
    std::vector<std::string> la, lb;
    const auto lines = [](const std::string& text, std::vector<std::string>& out) {
      size_t at = 0;
      for (size_t n; (n = text.find('\n', at)) != std::string::npos; at = n + 1)
        out.push_back(text.substr(at, n - at));
      if (at < text.size()) out.push_back(text.substr(at));
    };
    lines(a.document, la);
    lines(b.document, lb);
    for (size_t i = 0; i < std::max(la.size(), lb.size()); ++i) {
      const std::string x = i < la.size() ? la[i] : "", y = i < lb.size() ? lb[i] : "";
      // A changed line under the heading of its layer.
      if (x != y && x.rfind("layer ", 0) != 0)
        for (size_t k = std::min(i, la.size()); k-- > 0;)
          if (la[k].rfind("layer ", 0) == 0) {
            d += "\n    " + la[k];
            break;
          }
      if (x != y) d += "\n  - " + x + "\n  + " + y;
    }
  }
  return d;
}

struct TCommand {
  using TRun = std::function<void(TMDIChild*)>;
  TCommand(std::string n, int32_t l, TRun r, bool c = true, TRun s = {})
      : name(std::move(n)), layer(l), run(std::move(r)), changes(c), setup(std::move(s)) {}

  std::string name;
  int32_t layer = k32;  // the current layer while it runs
  // Scripts the dialogs and answers it meets, then runs it on the page.
  std::function<void(TMDIChild*)> run;
  // Whether it changes the document when memory is to spare.
  bool changes = true;
  // What the page needs besides (run once as it is built).
  std::function<void(TMDIChild*)> setup;
  // Whether the limit counts the blocks of the history's tile packer too.
  bool packer = false;
};

// The command with the history's packer counted against the limit.
TCommand Packed(TCommand c) {
  c.packer = true;
  return c;
}

class OutOfMemory : public HeadlessMainWindow {
 protected:
  // Long operations report to the progress window, as in the program.
  OutOfMemory() {
    ClearModalScripts();
    SetProgressWindow(&progressWindow);
    // Document windows just big enough to show the whole page: each page is
    // drawn whole as it opens and again after every run, and the commands
    // need no more of the view than the page.
    form->childWidth = 300;
    form->childHeight = 280;
  }
  ~OutOfMemory() override {
    ClearModalScripts();
    CloseAll();
    SetProgressWindow(nullptr);
  }

  // A 240 x 200 page of four layers (32, 8 and 1 bit and vector), each
  // holding something, a selection over part of them, and a history of two
  // fills of which the second is undone, as just saved.
  TMDIChild* Page(int32_t current) {
    TMDIChild* child = form->NewDocument(240, 200, 600, kLayer32, false, 0, -1);
    EXPECT_NE(child, nullptr);
    if (child == nullptr) return nullptr;
    child->showPopups = false;
    CMangaEngine& doc = *child->GetEngine();
    CMangaUndo& undo = *child->GetUndo();
    FillRect(doc.GetLayer(k32)->GetTile32(), 20, 20, 100, 80, 0xFFC03020u);
    FillRect(doc.GetLayer(k32)->GetTile32(), 60, 120, 50, 30, 0x80204080u);
    AddLayerCommand(doc, undo, kLayer8);
    FillRect(doc.GetLayer(k8)->GetTile8(), 60, 40, 120, 100, 200);
    AddLayerCommand(doc, undo, kLayer1);
    FillRectValue(doc.GetLayer(k1)->GetTile1(), 100, 80, 100, 100, 1);
    AddLayerCommand(doc, undo, kLayerVector);
    CMangaVector* box = doc.InsertVectorObject(doc.GetLayer(kVector), 0);
    box->SetRect(30, 130, 60, 40);
    box->GetProp().kind = 1;
    box->GetProp().color = 0xFF20A040u;
    doc.GetLayer(kVector)->GetVectorList().SetCurrent(0);
    for (int32_t i = 0; i < doc.GetLayerCount(); ++i) {
      doc.SetCurrentLayer(i);
      doc.OnLayerChanged(doc.GetCurrentLayer());
    }
    CMangaSelect& selection = *doc.GetCurrentSelection();
    FillRect(selection.GetMask(), 40, 30, 120, 120, 255);
    selection.SetShapeKind(CMangaSelect::kShapeOther);
    selection.RebuildCaches();
    selection.GetAnts().Build(selection.GetMask());
    undo.Clear();
    doc.SetCurrentLayer(k32);
    for (uint32_t colour : {0xFF0000FFu, 0xFF00FF00u}) {
      headless.tick.Advance(1000);
      FillSelected(child->GetEvent(), nullptr, colour);
    }
    undo.UndoRedo(0, doc, child->GetChildView());
    doc.SetCurrentLayer(current);
    child->GetView()->UpdateVectorLayers(true, false, -1);
    QApplication::processEvents();
    // As just saved: a refused command must leave the mark clear.
    doc.ClearModified();
    return child;
  }

  TState Capture(TMDIChild* child) {
    TState s;
    CMangaEngine& doc = *child->GetEngine();
    CMangaUndo& undo = *child->GetUndo();
    s.document = testing_doc::StateOf(doc);
    s.layer = doc.GetCurrentLayerIndex();
    for (int32_t i = 0; i < doc.GetSelectionCount(); ++i)
      s.shapes.push_back(doc.GetSelection(i)->GetShapeKind());
    s.modified = doc.IsModified();
    s.steps = undo.GetCount();
    s.position = undo.GetPosition();
    s.redo = undo.GetRedoOffset();
    s.saveLevel = undo.GetSaveLevel();
    // (Counted with the redo copies undo kept unpacked packed, as the idle
    // timer packs them sooner or later.)
    undo.PackKeptRedo();
    s.historyBytes = undo.GetMemoryUsed();
    if (const TUndoData* u = undo.PeekUndo()) s.undoLabel = u->label;
    if (const TUndoData* r = undo.PeekRedo()) s.redoLabel = r->label;
    s.windows = int(form->MdiArea->subWindowList().size());
    s.transforming = child->GetChildView()->IsTransforming();
    s.transformPanel = child->PanelTransform && !child->PanelTransform->isHidden();
    for (int32_t i = 0; i < doc.GetLayerCount(); ++i) {
      CMangaLayer& layer = *doc.GetLayer(i);
      if (layer.GetType() != kLayer8) continue;
      CHalftoneData& screen = layer.GetHalftone();
      for (int g = 0; g < 256; g += 17)
        for (int y = 0; y < 12; ++y)
          for (int x = 0; x < 12; ++x) s.screens += screen.IsPixelOn(x, y, g) ? '1' : '0';
      s.screens += " " + std::to_string(testing_doc::StorePixels(layer.GetTile1()));
      if (const CLevelTile8* level = layer.GetMipmap1().GetLevel8(1))
        s.screens += " " + std::to_string(testing_doc::StorePixels(*level));
      s.screens += "\n";
    }
    return s;
  }

  void Settle() {
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QApplication::processEvents();
  }

  void CloseAll() {
    ClearModalScripts();
    for (QMdiSubWindow* sub : form->MdiArea->subWindowList()) {
      if (auto* child = qobject_cast<TMDIChild*>(sub)) child->SetCloseAgreed(true);
      sub->close();
    }
    Settle();
  }

  // The program's out-of-memory messages: the warning, and the rasterizer's
  // own.
  static bool IsWarning(const std::string& text) {
    return text.rfind("Not enough memory\n\n", 0) == 0 ||
           text.rfind("ラスタライズ用のメモリが足りません\n\n", 0) == 0;
  }
  size_t Warnings(size_t from) {
    size_t n = 0;
    const auto& calls = headless.messageBox.Calls();
    for (size_t i = from; i < calls.size(); ++i) n += IsWarning(calls[i].text);
    return n;
  }

  // One run of the command on the page, with the image buffers limited to
  // `allowed` more than it holds (-1: no limit). False when something
  // escaped it.
  bool Run(const TCommand& c, TMDIChild* page, int64_t allowed) {
    form->MdiArea->setActiveSubWindow(page);
    headless.tick.Advance(1000);
    CrtSrand(77);
    const TCursorHandle cursor = headless.cursor.Current();
    bool escaped = false;
    try {
      if (allowed < 0) {
        c.run(page);
      } else {
        CImageAllocationLimit limit(allowed, c.packer);
        c.run(page);
      }
    } catch (const std::exception& e) {
      ADD_FAILURE() << c.name << " allowed " << allowed << ": " << e.what() << " escaped";
      escaped = true;
    }
    ClearModalScripts();
    headless.messageBox.ClearAnswers();
    Settle();
    EXPECT_EQ(GetBusyFlag(), 0) << c.name << " allowed " << allowed;
    EXPECT_FALSE(FormProgress->isVisible()) << c.name << " allowed " << allowed;
    EXPECT_EQ(headless.cursor.Current(), cursor)
        << c.name << " allowed " << allowed << ": the wait cursor stayed";
    return !escaped;
  }

  // The command with memory to spare, then for every count of buffers until
  // it completes.
  void Sweep(const TCommand& c) {
    SCOPED_TRACE(c.name);
    TMDIChild* reference = Page(c.layer);
    ASSERT_NE(reference, nullptr);
    if (c.setup) c.setup(reference);
    const TState before = Capture(reference);
    size_t shown = headless.messageBox.Calls().size();
    ASSERT_TRUE(Run(c, reference, -1));
    EXPECT_EQ(Warnings(shown), 0u) << c.name << " warns with memory to spare";
    const TState done = Capture(reference);
    if (c.changes) {
      EXPECT_TRUE(done != before) << c.name << " changes nothing";
    }
    CloseAll();

    TMDIChild* page = Page(c.layer);
    if (c.setup) c.setup(page);
    ASSERT_TRUE(Capture(page) == before)
        << c.name << ": the page is not built the same twice:" << Diff(before, Capture(page));
    for (int64_t allowed = 0; allowed < 5000; ++allowed) {
      shown = headless.messageBox.Calls().size();
      if (!Run(c, page, allowed)) break;
      const size_t warnings = Warnings(shown);
      const TState after = Capture(page);
      if (warnings == 0) {
        EXPECT_TRUE(after == done)
            << c.name << " allowed " << allowed << " ran out unseen:" << Diff(done, after);
        ++completed_;
        CloseAll();
        return;
      }
      ++refusals_;
      EXPECT_EQ(warnings, 1u) << c.name << " allowed " << allowed;
      EXPECT_TRUE(IsWarning(headless.messageBox.Calls().back().text))
          << c.name << " allowed " << allowed << ": a message after the warning";
      if (after != before) {
        ADD_FAILURE() << c.name << " allowed " << allowed << " refused:" << Diff(before, after);
        CloseAll();
        return;
      }
    }
    ADD_FAILURE() << c.name << " never completed";
    CloseAll();
  }

  void SweepAll(const std::vector<TCommand>& commands) {
    const char* only = std::getenv("KV_OOM_ONLY");
    for (const TCommand& c : commands)
      if (only == nullptr || c.name.find(only) != std::string::npos) Sweep(c);
    EXPECT_GT(refusals_, 0);
  }

  // A menu item of the main window as a click on it runs it.
  static std::function<void(TMDIChild*)> Item(TMainForm& form, const char* name) {
    return [&form, name](TMDIChild*) { form.Item(name)->trigger(); };
  }
  // A drag of the tool from one canvas point to another.
  std::function<void(TMDIChild*)> Drag(int32_t kind, int32_t sub, double x0, double y0, double x1,
                                       double y1) {
    return [=, this](TMDIChild* child) {
      TToolState& tool = GetToolState();
      tool.kind = kind;
      tool.SetSubTool(sub);
      double sx = 0, sy = 0, ex = 0, ey = 0;
      child->GetView()->CanvasToScreen(x0, y0, sx, sy);
      child->GetView()->CanvasToScreen(x1, y1, ex, ey);
      child->FormMouseMove(int(std::lround(sx)), int(std::lround(sy)));
      child->FormMouseDown(0, int(std::lround(sx)), int(std::lround(sy)));
      for (int i = 1; i <= 4; ++i) {
        headless.tick.Advance(20);
        child->FormMouseMove(int(std::lround(sx + (ex - sx) * i / 4)),
                             int(std::lround(sy + (ey - sy) * i / 4)));
      }
      child->FormMouseUp(0, int(std::lround(ex)), int(std::lround(ey)));
      tool = TToolState();
    };
  }

  // The page without its free-form selection, which keeps the layer turns,
  // the size, the reshapes and the object mirrors from running.
  static void Unselected(TMDIChild* child) {
    CMangaSelect& selection = *child->GetEngine()->GetCurrentSelection();
    selection.GetMask().FreeAllTiles();
    selection.SetShapeKind(CMangaSelect::kShapeNone);
    selection.RebuildCaches();
    selection.GetAnts().Clear();
  }

  CMainProgressWindow progressWindow;
  CMemoryClipboard clipboard;
  CClipboardScope clipboardScope{clipboard};
  int refusals_ = 0, completed_ = 0;
};

// The menu items of the main window, from File to Help.
TEST_F(OutOfMemory, MainMenuCommandsRefuseWhole) {
  TMainForm& f = *form;
  const auto item = [&f](const char* name) { return Item(f, name); };
  const auto dialog = [&f](const char* name, const char* form, TModalScript fill = {}) {
    return [&f, name, form, fill](TMDIChild*) {
      ScriptModalOk(form, fill);
      f.Item(name)->trigger();
    };
  };
  // The current layer without the tile at (col, row).
  const auto freed = [](int col, int row) {
    return [col, row](TMDIChild* child) {
      CMangaEngine& doc = *child->GetEngine();
      CMangaLayer& layer = *doc.GetCurrentLayer();
      if (layer.GetType() == kLayer8)
        layer.GetTile8().FreeTile(col, row);
      else
        layer.GetTile1().FreeTile(col, row);
      doc.OnLayerChanged(&layer);
    };
  };
  // Noise, lines and patterns take their seed from the clock: the same
  // reading for every run, so a run that completes draws what the first did.
  const auto seeded = [this](TCommand::TRun run) {
    return [this, run](TMDIChild* child) {
      const uint32_t now = headless.tick.GetTickMs();
      headless.tick.Set(4242);
      run(child);
      headless.tick.Set(now);
    };
  };
  // Items whose menu decides whether they are offered, as the menu opens.
  const auto edit = [&f](const char* name) {
    return [&f, name](TMDIChild*) {
      f.EditItemClick();
      f.Item(name)->trigger();
    };
  };
  const auto extend = [](int pixels) {
    return [pixels](QDialog&) { FormSelectExtend->UpDownPixel->setValue(pixels); };
  };
  SweepAll({
      // File
      {"new page", k32,
       [&f](TMDIChild*) {
         ScriptModalOk("FormNew", [](QDialog&) {
           FormNew->EditWidth->setText("200");
           FormNew->EditHeight->setText("150");
         });
         f.Item("FileNewItem")->trigger();
       }},
      {"rasterize to a new page", k32, dialog("FileRasterNewItem", "FormRasterizeOption")},
      {"rasterize to the clipboard", k32, dialog("FileRasterCopyItem", "FormRasterizeOption"),
       false},
      // Edit
      {"undo", k8, item("EditUndoItem")},
      {"redo", k1, item("EditRedoItem")},
      {"cut", k8, item("EditCutItem")},
      {"copy", k32, item("EditCopyItem"), false},
      {"copy combined", k32, item("EditCopyCombinedItem"), false},
      {"paste objects", kVector,
       [&f](TMDIChild*) {
         f.Item("EditCopyItem")->trigger();
         f.Item("EditPasteItem")->trigger();
       }},
      {"paste", k8, item("EditPasteItem"), true, item("EditCopyItem")},
      {"paste cut objects", kVector, item("EditPasteItem"), true, item("EditCutItem")},
      // Where the layer has a tile under the selection already the fill
      // needs no buffer; with one freed it needs one.
      {"fill", k8, item("EditFillItem"), true, freed(1, 1)},
      {"fill 1 bit", k1, item("EditFillItem"), true, freed(0, 0)},
      {"clear", k32, item("EditClearItem")},
      {"trim to the selection", k32, item("EditSelectCutItem")},
      {"turn right", k32, item("EditRotateRightItem")},
      {"turn left", k8, item("EditRotateLeftItem")},
      {"turn 180", k1, item("EditRotate180Item")},
      {"mirror", k32, item("EditRotateMirrorItem")},
      {"upside down", k32, item("EditRotateUpsideItem")},
      {"combine layers", k32, dialog("EditLayerCombineItem", "FormRasterizeOption")},
      {"delete draft layers", k32, edit("EditDraftDeleteItem"), true,
       [](TMDIChild* child) { child->GetEngine()->GetLayer(k8)->GetProperties().draft = 1; }},
      {"resolution", k32,
       dialog("EditResampleItem", "FormResample",
              [](QDialog&) {
                FormResample->EditWidth->setText("180");
                FormResample->EditWidthKeyUp();
              })},
      {"canvas size", k8,
       dialog("EditResizeItem", "FormResize2",
              [](QDialog&) {
                FormResize2->CheckBoxAspect->setChecked(false);
                FormResize2->EditWidth->setText("200");
                FormResize2->EditWidthKeyUp();
              })},
      // Select
      {"select all", k1, item("SelectAllItem")},
      {"select none", k32, item("SelectClearItem")},
      {"select inverse", k8, item("SelectInverseItem")},
      {"widen", k32, dialog("SelectExtendItem", "FormSelectExtend", extend(7))},
      {"narrow", k32, dialog("SelectShrinkItem", "FormSelectExtend", extend(5))},
      {"blur selection", k32, dialog("SelectGaussItem", "FormSelectExtend", extend(4))},
      {"selection to rectangle", k32, item("SelectRectItem")},
      {"layer to selection", k8, item("SelectConvertItem")},
      {"layer added to selection", k1, item("SelectConvertAddItem")},
      {"selection border", k32,
       [&f](TMDIChild*) {
         ScriptModalOk("FormSelectBorder",
                       [](QDialog&) { FormSelectBorder->UpDownPixel->setValue(3); });
         f.Item("SelectBorderItem")->trigger();
       }},
      // Filter
      {"levels", k32, dialog("FilterColorLevelItem", "FormFilterLevel")},
      {"tone curve", k8, dialog("FilterColorTonecurveItem", "FormFilterTonecurve")},
      {"hue", k32, dialog("FilterColorHSVItem", "FormFilterHSV")},
      {"colour balance", k32, dialog("FilterColorBalanceItem", "FormFilterBalance")},
      Packed({"monochrome by luminance", k32, item("FilterColorMonoYItem")}),
      Packed({"monochrome by mean", k32, item("FilterColorMonoRGBItem")}),
      {"posterize", k8, dialog("FilterColorPosterItem", "FormFilterPoster")},
      {"gaussian blur", k32, dialog("FilterBlurGaussItem", "FormFilterGauss")},
      {"motion blur", k8, dialog("FilterBlurMotionItem", "FormFilterMotion")},
      {"radial blur", k32, dialog("FilterBlurRadialItem", "FormFilterRadial")},
      {"mosaic", k32, dialog("FilterPixelMosaicItem", "FormFilterMosaic")},
      {"channel", k32, dialog("FilterColorChannelItem", "FormFilterChannel")},
      {"noise", k32, seeded(dialog("FilterPixelNoiseItem", "FormFilterNoise"))},
      {"concentration lines", k8, seeded(dialog("FilterDrawConcentItem", "FormFilterConcent"))},
      {"speed lines", k1, seeded(dialog("FilterDrawRyusenItem", "FormFilterRyusen"))},
      {"flash", k32, seeded(dialog("FilterDrawUniItem", "FormFilterUni"))},
      {"cloud", k32, seeded(item("FilterDrawCloudItem"))},
      {"sand", k8, seeded(item("FilterDrawSandItem"))},
      // View, Snap, Window, Help
      {"zoom in", k32, item("ViewZoomInItem"), false},
      {"zoom 300%", k32, item("ViewZoom300Item"), false},
      {"fit the window", k32, item("ViewFitWindowItem"), false},
      {"mirror the view", k32, item("ViewMirrorItem"), false},
      {"rulers", k32, item("ViewRulerItem"), false},
      {"grid", k32, item("ViewGridItem"), false},
      {"checker", k32, item("ViewCheckerItem"), false},
      {"layer preview", k32, item("ViewLayerPreviewItem"), false},
      {"save the snap", k32, dialog("SnapAddItem", "FormSnapName"), false},
      {"hide the panels", k32, item("WindowTabItem"), false},
      {"layer panel shown", k32, item("WindowLayerItem"), false},
      {"navigator shown", k32, item("WindowNaviItem"), false},
      // Last: a page closed while its transform is under way kept the
      // selection commands of the pages after it from changing anything.
      {"free transform", k32, item("SelectTransformItem")},
      Packed({"apply the free transform", k8, [](TMDIChild* child) { child->BitBtnOk->click(); },
              true,
              [&f](TMDIChild* child) {
                f.Item("SelectTransformItem")->trigger();
                child->RotateTransformStep(true);
              }}),
  });
}

// The layer panel's menus, buttons and header.
TEST_F(OutOfMemory, LayerPanelCommandsRefuseWhole) {
  const auto action = [](QAction* TFormLayer::*item) {
    return [item](TMDIChild*) {
      FormLayer->LayerItemClick();
      FormLayer->EditItemClick();
      FormLayer->ConvertItemClick();
      (FormLayer->*item)->trigger();
    };
  };
  const auto asked = [this, action](QAction* TFormLayer::*item) {
    return [this, item, action](TMDIChild* child) {
      headless.messageBox.QueueAnswer(kMessageAnswerOk);
      headless.messageBox.QueueAnswer(kMessageAnswerYes);
      action(item)(child);
    };
  };
  const auto dialog = [action](QAction* TFormLayer::*item, const char* form, TModalScript fill) {
    return [item, form, fill, action](TMDIChild* child) {
      ScriptModalOk(form, fill);
      action(item)(child);
    };
  };
  // A header box as the panel shows it for the page's current layer.
  const auto check = [](QCheckBox* TFormLayer::*box) {
    return [box](TMDIChild*) {
      FormLayer->RefreshControls();
      (FormLayer->*box)->click();
    };
  };
  const auto button = [](QToolButton* TFormLayer::*b) {
    return [b](TMDIChild*) { (FormLayer->*b)->click(); };
  };
  const auto whole = &OutOfMemory::Unselected;
  using L = TFormLayer;
  SweepAll({
      {"add 1 bit", k32, action(&L::LayerAdd1Item)},
      {"add 8 bit", k8, action(&L::LayerAdd8Item)},
      {"add 32 bit", k1, action(&L::LayerAdd32Item)},
      {"add vector", k32, action(&L::LayerAddVectorItem)},
      {"add button", kVector, button(&L::SpeedButtonAdd32)},
      {"duplicate", k32, action(&L::LayerCopyItem)},
      {"duplicate 1 bit", k1, action(&L::LayerCopyItem)},
      {"duplicate vector", kVector, action(&L::LayerCopyItem)},
      {"rasterize", kVector, action(&L::LayerRasterItem)},
      {"delete", k8, asked(&L::LayerDeleteItem)},
      {"mask", k8, action(&L::LayerMaskItem)},
      {"layer turn right", k32, action(&L::EditRotateRightItem), true, whole},
      {"layer turn left", k1, action(&L::EditRotateLeftItem), true, whole},
      {"layer turn 180", k8, action(&L::EditRotate180Item), true, whole},
      {"layer turn by angle", k32,
       dialog(&L::EditRotateRadItem, "FormRot", [](QDialog&) { FormRot->angle = 30.0; }), true,
       whole},
      {"layer mirror", k32, action(&L::EditRotateMirrorItem), true, whole},
      {"layer upside down", k1, action(&L::EditRotateUpsideItem), true, whole},
      {"layer size", k8,
       [this, dialog](TMDIChild* child) {
         headless.messageBox.QueueAnswer(kMessageAnswerOk);
         dialog(&L::EditZoomItem, "FormResample", [](QDialog&) {
           FormResample->CheckBoxAspect->setChecked(false);
           FormResample->EditWidth->setText("300");
           FormResample->EditWidthKeyUp();
         })(child);
       },
       true, whole},
      {"layer extend", k8,
       dialog(&L::EditExtendItem, "FormSelectExtend",
              [](QDialog&) { FormSelectExtend->UpDownPixel->setValue(4); }),
       true, whole},
      {"layer shrink", k8,
       dialog(&L::EditShrinkItem, "FormSelectExtend",
              [](QDialog&) { FormSelectExtend->UpDownPixel->setValue(3); }),
       true, whole},
      {"homogenize", k8,
       dialog(&L::EditHomogenItem, "FormHomo",
              [](QDialog& d) {
                auto& homo = static_cast<TFormHomo&>(d);
                homo.EditValue->setText("120");
                homo.EditValueKeyUp();
              })},
      {"colour to layer", k1, action(&L::EditFore2LayerItem)},
      {"to 1 bit", k32, asked(&L::Convert1bppItem)},
      {"to 8 bit", k1, asked(&L::Convert8bppItem)},
      {"to 32 bit", k8, asked(&L::Convert32bppItem)},
      {"opaque", k32, asked(&L::ConvertAlphaItem)},
      {"luminance to alpha", k32, asked(&L::ConvertBrightItem)},
      {"property", k8,
       [](TMDIChild*) {
         ScriptModalOk("FormLayerProperty",
                       [](QDialog&) { FormLayer->Property().CheckBoxDraft->setChecked(true); });
         FormLayer->OpenLayerProperty(k8);
       }},
      // Renamed, drawn as a draft and screened anew, from the layer menu: a
      // refusal must leave the layer's first screen in place.
      {"property with a new screen", k8,
       dialog(&L::LayerPropertyItem, "FormLayerProperty",
              [](QDialog&) {
                TFormLayerProperty& form = FormLayer->Property();
                form.EditName->setText("screened");
                form.CheckBoxDraft->setChecked(true);
                form.CheckBoxHalftone->setChecked(true);
                form.ComboBoxHalftoneType->setCurrentIndex(2);
                form.ComboBoxHalftoneLine->setEditText("45");
              }),
       true,
       [](TMDIChild* child) {
         CMangaLayer& layer = *child->GetEngine()->GetLayer(k8);
         layer.SetHalftone(1, 60, true);
         layer.RebuildHalftone();
       }},
      // Mode, anti-aliasing, opacity and draft changed in the dialog, which
      // shows them on the layer while it is open, then a new screen: a
      // refused OK must leave the layer as before the dialog opened.
      {"property changed live", k8,
       dialog(&L::LayerPropertyItem, "FormLayerProperty",
              [](QDialog&) {
                TFormLayerProperty& form = FormLayer->Property();
                form.ComboBoxMode->setCurrentIndex(3);
                form.ComboBoxAA->setCurrentIndex(1);
                form.CheckBoxDraft->setChecked(true);
                form.Slider().SetValue(0, 90.0);
                form.ComboBoxModeSelect();
                form.CheckBoxHalftone->setChecked(true);
                form.ComboBoxHalftoneType->setCurrentIndex(1);
                form.ComboBoxHalftoneLine->setEditText("35");
              }),
       true,
       [](TMDIChild* child) {
         CMangaLayer& layer = *child->GetEngine()->GetLayer(k8);
         layer.SetHalftone(1, 60, true);
         layer.RebuildHalftone();
       }},
      {"mode", k32, [](TMDIChild*) { FormLayer->ComboBoxModeSelect(2); }},
      {"combine down", k32, action(&L::EditCombineItem), true, action(&L::LayerCopyItem)},
      {"protect", k32, check(&L::CheckBoxProtect)},
      {"lock", k8, check(&L::CheckBoxLock)},
  });
}

// Undo and redo of the steps that change the page's layers, their order,
// the canvas or the selection as a whole: each step is taken with memory to
// spare, then undone (or undone and redone with memory, then redone again
// after an undo) under the limit, the history's packer counted.
TEST_F(OutOfMemory, UndoAndRedoRefuseWhole) {
  TMainForm& f = *form;
  using T = TToolState;
  const auto item = [&f](const char* name) { return Item(f, name); };
  const auto layerAction = [](QAction* TFormLayer::*a) {
    return [a](TMDIChild*) {
      FormLayer->LayerItemClick();
      FormLayer->EditItemClick();
      (FormLayer->*a)->trigger();
    };
  };
  const auto widen = [&f](TMDIChild*) {
    ScriptModalOk("FormSelectExtend",
                  [](QDialog&) { FormSelectExtend->UpDownPixel->setValue(6); });
    f.Item("SelectExtendItem")->trigger();
  };
  // The 32-bit layer moved to the top of the stack, as a drag in the panel
  // records it.
  const auto reorder = [](TMDIChild* child) {
    CMangaEngine& doc = *child->GetEngine();
    child->GetUndo()->PushLayerMove(kVector, k32, "Layer (Insert)");
    doc.GetLayers().Move(kVector, k32);
    doc.SetCurrentLayer(kVector);
  };
  const auto unselectedThen = [](TCommand::TRun run) {
    return [run](TMDIChild* child) {
      Unselected(child);
      run(child);
    };
  };
  // The 32 and 8-bit layers linked, so that the move tool shifts both.
  const auto linkedThen = [](TCommand::TRun run) {
    return [run](TMDIChild* child) {
      Unselected(child);
      child->GetEngine()->GetLayer(k32)->SetGroup(1);
      child->GetEngine()->GetLayer(k8)->SetGroup(1);
      run(child);
    };
  };
  const auto canvasSize = [&f](TMDIChild*) {
    ScriptModalOk("FormResize2", [](QDialog&) {
      FormResize2->CheckBoxAspect->setChecked(false);
      FormResize2->EditWidth->setText("200");
      FormResize2->EditWidthKeyUp();
    });
    f.Item("EditResizeItem")->trigger();
  };
  const auto mergeDown = [layerAction](TMDIChild* child) {
    layerAction(&TFormLayer::LayerCopyItem)(child);
    layerAction(&TFormLayer::EditCombineItem)(child);
  };
  const struct {
    const char* name;
    int32_t layer;
    TCommand::TRun run;
    int32_t type;  // of the step it records
  } steps[] = {
      {"canvas size", k8, canvasSize, kUndoDocument},
      {"layer order", k32, reorder, kUndoLayerMove},
      {"move layer", k32, unselectedThen(Drag(T::kTransformKind, 0, 120, 120, 150, 140)),
       kUndoMoveLayer},
      {"move linked layers", k32, linkedThen(Drag(T::kTransformKind, 0, 120, 120, 150, 140)),
       kUndoMoveLayers},
      {"turn right", k8, item("EditRotateRightItem"), kUndoCanvasTurn},
      {"mirror", k1, item("EditRotateMirrorItem"), kUndoCanvasTurn},
      {"combine down", k32, mergeDown, kUndoLayerCombine},
      {"select all", k8, item("SelectAllItem"), kUndoSelection},
      {"widen", k32, widen, kUndoSelection},
      {"move selected", k32, Drag(T::kTransformKind, 0, 120, 120, 150, 140), kUndoMoveSelected},
  };
  const TCommand::TRun undo = item("EditUndoItem"), redo = item("EditRedoItem");
  std::vector<TCommand> commands;
  for (const auto& s : steps) {
    const TCommand::TRun step = [run = s.run, type = s.type, name = s.name](TMDIChild* child) {
      run(child);
      const TUndoData* top = child->GetUndo()->PeekUndo();
      ASSERT_TRUE(top != nullptr && top->type == type) << name << " records another step";
    };
    commands.push_back(Packed({std::string("undo ") + s.name, s.layer, undo, true, step}));
    commands.push_back(Packed({std::string("redo ") + s.name, s.layer, redo, true,
                               [step, undo](TMDIChild* child) {
                                 step(child);
                                 undo(child);
                               }}));
  }
  SweepAll(commands);
}

// The tools on the canvas, on the layers they work on.
TEST_F(OutOfMemory, ToolsRefuseWhole) {
  using T = TToolState;
  std::vector<TCommand> tools;
  for (int32_t layer : {k32, k8, k1}) {
    const std::string on = " on " + std::to_string(layer);
    tools.push_back({"brush" + on, layer, Drag(T::kBrushKind, 0, 30, 40, 170, 120)});
    tools.push_back({"eraser" + on, layer, Drag(T::kBrushKind, 3, 30, 40, 170, 120)});
    tools.push_back({"fill rectangle" + on, layer, Drag(T::kShapeKind, 0, 30, 30, 150, 120)});
    tools.push_back({"fill ellipse" + on, layer, Drag(T::kShapeKind, 1, 50, 20, 200, 170)});
    tools.push_back({"rectangle frame" + on, layer, Drag(T::kShapeKind, 7, 35, 45, 190, 150)});
    tools.push_back({"gradation" + on, layer, Drag(T::kMaterialKind, 0, 20, 20, 200, 150)});
    tools.push_back({"move" + on, layer, Drag(T::kTransformKind, 0, 120, 120, 150, 140)});
    tools.push_back({"bucket" + on, layer, Drag(T::kShapeKind, 5, 150, 60, 150, 60)});
  }
  tools.push_back({"fill rectangle object", kVector, Drag(T::kShapeKind, 0, 30, 30, 150, 120)});
  tools.push_back({"move object", kVector, Drag(T::kTransformKind, 0, 50, 150, 90, 170)});
  tools.push_back({"select rectangle", k32, Drag(T::kSelectKind, 0, 10, 10, 100, 90)});
  tools.push_back({"select ellipse", k8, Drag(T::kSelectKind, 1, 10, 10, 100, 90)});
  // The selection pen and eraser: the brush drawing into the selection (the
  // mode the toolbar sets for them; leaving it rebuilds the selection's
  // outline, which is not the tool's work).
  const auto onSelection = [](bool erase, TCommand::TRun drag) {
    return [erase, drag](TMDIChild* child) {
      CMangaSystem& system = *child->GetEngine()->GetSystem();
      system.SetQuickMask(true);
      system.SetQuickMaskErase(erase ? 1 : 0);
      drag(child);
      system.SetQuickMask(false);
      system.SetQuickMaskErase(0);
    };
  };
  tools.push_back(
      {"selection eraser", k8, onSelection(true, Drag(T::kSelectKind, 7, 60, 60, 150, 140))});
  tools.push_back(
      {"selection pen", k32, onSelection(false, Drag(T::kSelectKind, 6, 20, 170, 210, 60))});
  // Outside the selection: a click inside it would move it.
  tools.push_back({"select by wand", k8, Drag(T::kSelectKind, 4, 225, 15, 225, 15)});
  // The colour under the click joins the range, shown in its window; OK
  // there makes the range the selection.
  const TCommand::TRun pick = Drag(T::kSelectKind, 5, 225, 15, 225, 15);
  tools.push_back({"pick a colour range", k32, pick, false});
  tools.push_back(
      {"select by colour", k32, [](TMDIChild*) { FormSelectRange->BitBtnOkClick(); }, true, pick});
  // A click with Shift held, the brush's outline shown, draws on from where
  // the last stroke ended.
  tools.push_back(Packed({"straight brush", k8,
                          [](TMDIChild* child) {
                            CMangaSystem& system = *child->GetEngine()->GetSystem();
                            const bool outline = system.IsBrushSizeShow();
                            system.SetBrushSizeShow(true);
                            GetToolState().kind = T::kBrushKind;
                            GetToolState().SetSubTool(0);
                            double x = 0, y = 0;
                            child->GetView()->CanvasToScreen(150, 140, x, y);
                            const int sx = int(std::lround(x)), sy = int(std::lround(y));
                            child->FormMouseMove(sx, sy);
                            child->GetEvent()->KeyDown(child->Handle(), VK_SHIFT);
                            child->FormMouseDown(0, sx, sy);
                            child->FormMouseUp(0, sx, sy);
                            child->GetEvent()->KeyUp(child->Handle(), VK_SHIFT);
                            GetToolState() = TToolState();
                            system.SetBrushSizeShow(outline);
                          },
                          true,
                          [dab = Drag(T::kBrushKind, 0, 30, 40, 30, 40)](TMDIChild* child) {
                            dab(child);
                            // Room to find for the tiles the line crosses.
                            CMangaLayer& layer = *child->GetEngine()->GetLayer(k8);
                            layer.GetTile8().FreeTile(1, 0);
                            layer.GetTile8().FreeTile(1, 1);
                            child->GetEngine()->OnLayerChanged(&layer);
                          }}));
  tools.push_back({"hand", k32, Drag(T::kViewKind, 0, 50, 50, 100, 80), false});
  tools.push_back({"zoom in", k32, Drag(T::kViewKind, 3, 50, 50, 50, 50), false});
  tools.push_back({"pick a colour", k32, Drag(T::kViewKind, 2, 50, 50, 50, 50), false});
  SweepAll(tools);
}

// The object panel's menus on the vector layer's box.
TEST_F(OutOfMemory, ObjectPanelCommandsRefuseWhole) {
  const auto action = [](const char* name) {
    return [name](TMDIChild*) {
      FormObject->ObjectItemClick();
      FormObject->SelectItemClick();
      QAction* a = FormObject->findChild<QAction*>(name);
      ASSERT_NE(a, nullptr) << name;
      a->trigger();
    };
  };
  const auto dialog = [action](const char* name, const char* form, TModalScript fill) {
    return [name, form, fill, action](TMDIChild* child) {
      ScriptModalOk(form, fill);
      action(name)(child);
    };
  };
  // A triangle (or a frame along it) of its own, the one object selected,
  // on the page without its selection.
  const auto shaped = [](bool frame) {
    return [frame](TMDIChild* child) {
      Unselected(child);
      CMangaEngine& doc = *child->GetEngine();
      CMangaLayer* layer = doc.GetLayer(kVector);
      CMangaVector* shape = doc.InsertVectorObject(layer, layer->GetVectorList().GetCount());
      const std::vector<CVector2<double>> points{{150, 30}, {220, 60}, {170, 110}};
      if (frame)
        shape->SetFramePath(points, 3);
      else
        shape->SetPolygon(points, false, 1.0);
      child->GetView()->UpdateVectorLayers(true, false, -1);
    };
  };
  const auto placed = [](QDialog&) {
    FormObjectAdd->ComboBoxPos->setCurrentIndex(2);  // canvas centre
  };
  SweepAll({
      {"add rectangle", kVector, dialog("ObjectAddRectItem", "FormObjectAdd", placed)},
      {"add ellipse", kVector, dialog("ObjectAddEllipseItem", "FormObjectAdd", placed)},
      {"add frame", kVector, dialog("ObjectAddRectFrameItem", "FormObjectAdd", placed)},
      {"duplicate object", kVector, action("ObjectCopyItem")},
      {"move object", kVector,
       dialog("ObjectMoveItem", "FormMove",
              [](QDialog&) {
                FormMove->EditX->setText("12");
                FormMove->EditY->setText("7");
              })},
      {"centre object", kVector, action("ObjectCenterItem")},
      {"scale object", kVector,
       dialog("ObjectZoomItem", "FormZoom",
              [](QDialog&) {
                FormZoom->EditX->setText("150");
                FormZoom->EditY->setText("150");
              })},
      {"object image to the clipboard", kVector, action("ObjectConvertImageItem"), false},
      {"mirror object", kVector, action("ObjectMirrorItem"), true, shaped(false)},
      {"object upside down", kVector, action("ObjectUpsideItem"), true, shaped(false)},
      {"object to polygon", kVector, action("ObjectConvertPolygonItem"), true, shaped(true)},
      {"object to frame", kVector, action("ObjectConvertFrameItem"), true, shaped(false)},
      {"delete object", kVector, action("ObjectDeleteItem")},
      {"select every object", kVector, action("SelectAllItem"), false},
  });
}

// A fill of the merged page refused part way leaves nothing of the page it
// read behind: once the ring it met is cleared, the next fill spreads over
// the whole page as it does where no fill was refused.
TEST_F(OutOfMemory, RefusedFillsLeaveNoMergedPageBehind) {
  using T = TToolState;
  TMainForm& f = *form;
  const auto ringed = [&f] {
    TMDIChild* child = f.NewDocument(240, 200, 600, kLayer32, false, 0, -1);
    child->showPopups = false;
    CImageTile32& ink = child->GetEngine()->GetLayer(0)->GetTile32();
    for (const NRECT& bar : {NRECT(40, 20, 160, 8), NRECT(40, 172, 160, 8), NRECT(40, 20, 8, 160),
                             NRECT(192, 20, 8, 160)})
      FillRect(ink, bar.x, bar.y, bar.width, bar.height, 0xFFC03020u);
    child->GetEngine()->OnLayerChanged(child->GetEngine()->GetLayer(0));
    child->GetEngine()->ClearModified();
    return child;
  };
  const auto clearRing = [&f] {
    for (const char* item : {"SelectAllItem", "EditClearItem", "SelectClearItem"})
      f.Item(item)->trigger();
  };
  const struct {
    const char* name;
    TCommand::TRun fill;
  } fills[] = {
      {"bucket", Drag(T::kShapeKind, 5, 120, 100, 120, 100)},
      {"wand", Drag(T::kSelectKind, 4, 120, 100, 120, 100)},
      {"colour range",
       [pick = Drag(T::kSelectKind, 5, 120, 100, 120, 100)](TMDIChild* child) {
         pick(child);
         FormSelectRange->BitBtnOkClick();
       }},
  };
  for (const auto& c : fills) {
    SCOPED_TRACE(c.name);
    TMDIChild* reference = ringed();
    clearRing();
    ASSERT_TRUE(Run({c.name, k32, c.fill}, reference, -1));
    const std::string done = testing_doc::StateOf(*reference->GetEngine());
    CloseAll();
    int refused = 0;
    for (int64_t allowed = 0; allowed < 5000; ++allowed) {
      TMDIChild* page = ringed();
      const size_t shown = headless.messageBox.Calls().size();
      ASSERT_TRUE(Run({c.name, k32, c.fill}, page, allowed));
      if (Warnings(shown) == 0) {
        CloseAll();
        break;
      }
      ++refused;
      clearRing();
      ASSERT_TRUE(Run({c.name, k32, c.fill}, page, -1));
      EXPECT_EQ(testing_doc::StateOf(*page->GetEngine()), done) << "allowed " << allowed;
      CloseAll();
    }
    EXPECT_GT(refused, 0);
  }
}

// A print that runs out of memory part way sends nothing: no document is
// left in the file it went to, the progress window and the wait cursor are
// gone and the warning is shown once. At the page's resolution the bands
// go out as they are, at another one scaled.
TEST_F(OutOfMemory, PrintsRefusedLeaveNoPartialDocumentAndKeepTheFileThere) {
  TMainForm& f = *form;
  TempDir dir;
  const std::string pdf = dir / "page.pdf";
  QPrinter& printer = MainPrinter();
  printer.setOutputFormat(QPrinter::PdfFormat);
  printer.setOutputFileName(QString::fromStdString(pdf));
  const TCommand print{"print", k32, [&f](TMDIChild*) {
                         ScriptModalOk("FormPrintOut");
                         f.Item("FilePrintItem")->trigger();
                       }};
  for (int dpi : {600, 300}) {
    SCOPED_TRACE(dpi);
    printer.setResolution(dpi);
    TMDIChild* page = Page(k32);
    const TState before = Capture(page);
    int refused = 0;
    bool printed = false;
    // A file of that name from an earlier print stays as it was until a
    // print completes, and nothing else is left in the folder.
    const std::string earlier = "an earlier print";
    for (int64_t allowed = 0; allowed < 5000 && !printed; ++allowed) {
      TempDir::Write(pdf, earlier);
      const size_t shown = headless.messageBox.Calls().size();
      ASSERT_TRUE(Run(print, page, allowed));
      EXPECT_EQ(headless.cursor.Current(), CHeadlessCursorControl::kArrowCursor) << allowed;
      EXPECT_TRUE(Capture(page) == before) << allowed;
      EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()),
                              std::filesystem::directory_iterator()),
                1)
          << allowed;
      if (Warnings(shown) == 0) {
        printed = true;
        EXPECT_EQ(TempDir::ReadText(pdf).substr(0, 5), "%PDF-");
        continue;
      }
      ++refused;
      EXPECT_EQ(Warnings(shown), 1u) << allowed;
      EXPECT_EQ(TempDir::ReadText(pdf), earlier) << allowed;
    }
    EXPECT_TRUE(printed);
    EXPECT_GT(refused, 0);
    CloseAll();
  }
  printer.setOutputFileName(QString());
}

// The canvas menu's panel divisions, on a frame of the vector layer.
TEST_F(OutOfMemory, PanelDivisionsRefuseWhole) {
  // The frame, and the pointer over it as a right click leaves it.
  const auto framed = [](TMDIChild* child) {
    CMangaEngine& doc = *child->GetEngine();
    CMangaLayer* layer = doc.GetLayer(kVector);
    doc.InsertVectorObject(layer, layer->GetVectorList().GetCount())
        ->SetFrameRect(120, 20, 100, 100, 2);
    child->GetView()->UpdateVectorLayers(true, false, -1);
  };
  const auto divide = [](std::array<QAction*, 3> TMDIChild::*items, TModalScript fill = {}) {
    return [items, fill](TMDIChild* child) {
      // Gaps of 4 pixels between the parts (the settings' own are millimetres).
      CMangaSystem& system = *child->GetEngine()->GetSystem();
      const int32_t unit = system.GetFrameMarginUnit(), mx = system.GetFrameMarginX(),
                    my = system.GetFrameMarginY();
      system.SetFrameMarginUnit(1);
      system.SetFrameMarginX(4);
      system.SetFrameMarginY(4);
      double x = 0, y = 0;
      child->GetView()->CanvasToScreen(165, 75, x, y);
      child->FormMouseMove(int(std::lround(x)), int(std::lround(y)));
      if (fill) ScriptModalOk("FormKomaDiv", fill);
      QAction* item = (child->*items)[1];
      item->setEnabled(true);
      item->trigger();
      system.SetFrameMarginUnit(unit);
      system.SetFrameMarginX(mx);
      system.SetFrameMarginY(my);
    };
  };
  SweepAll({
      {"divide into rows", kVector, divide(&TMDIChild::RowDivItem), true, framed},
      {"divide into columns", kVector, divide(&TMDIChild::ColumnDivItem), true, framed},
      {"divide into a grid", kVector,
       divide(&TMDIChild::KomaDivItem,
              [](QDialog&) {
                FormKomaDiv->UpDownRow->setValue(2);
                FormKomaDiv->UpDownColumn->setValue(3);
              }),
       true, framed},
  });
}

}  // namespace
}  // namespace gesk
