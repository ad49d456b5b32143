// The main window as the tool panels see it (ui/panels/PanelHost.h).

#include "ui/panels/PanelHost.h"

#include <QKeyEvent>
#include <QMdiArea>
#include <QWheelEvent>

#include <algorithm>

#include "app/Cursors.h"
#include "app/ProgressWin.h"
#include "app/QtPlatform.h"
#include "app/childwin.h"
#include "app/main.h"
#include "base/ProgressWindow.h"
#include "input/MangaEvent.h"
#include "ops/LayerCommands.h"
#include "ui/dialogs/MoveWin.h"
#include "ui/dialogs/ObjectTextWin.h"
#include "ui/dialogs/ZoomWin.h"
#include "ui/panels/ObjectWin.h"
#include "view/NaviController.h"

namespace gesk {

namespace {

// The navigator's drags on the active document's input controller.
class CEventNaviController : public INaviController {
 public:
  // The event is borrowed, and the three calls use it unchecked, so it must be set before a panel
  // receives the controller.
  explicit CEventNaviController(CMangaEvent* event) : event_(event) {}
  void CenterViewOn(CWindowSurface* wnd, double x, double y, bool fast) override {
    event_->CenterViewOn(wnd, x, y, fast);
  }
  void ZoomByPercentAt(CWindowSurface* wnd, double x, double y, double percent) override {
    event_->ZoomByPercentAt(wnd, x, y, percent);
  }
  void RestoreFullView(CWindowSurface* wnd) override { event_->RestoreFullView(wnd); }
  // Public so that ActiveNaviController can point the one controller at another document.
  CMangaEvent* event_;
};

// Answers the panels by asking MainForm and its active document window afresh on each call. Both
// may be missing, so the methods fall back to a null, an empty text, false or no action, and a
// panel can ask before any document is open. The only state kept here is the navigator's
// controller.
class CMainPanelHost : public IPanelHost {
 public:
  QWidget* Window() override { return MainForm; }
  std::string SettingsFolder() override { return MainForm ? MainForm->SettingsFolder() : ""; }
  CConfigFile* Config() override { return MainForm ? &MainForm->ConfigStore() : nullptr; }
  CMangaControl* Control() override { return MainForm ? MainForm->GetControl() : nullptr; }
  CMangaSystem* System() override { return MainForm ? MainForm->GetSystem() : nullptr; }
  // Groups run from 0 to 5; the range test precedes the cast to size_t, where a negative number
  // would become a huge index.
  std::string BrushGroupName(int group) override {
    return MainForm && group >= 0 && group < 6 ? MainForm->brushGroupNames[size_t(group)] : "";
  }
  // With no main window to wrap it, the command still runs, directly, and counts as done.
  bool RunCommand(const std::function<void()>& command) override {
    if (MainForm == nullptr) {
      command();
      return true;
    }
    return MainForm->RunCommand(command);
  }
  // Needs a main window and an active window with a document. The amount matters only to extend,
  // shrink and homogenize; the other commands ignore it.
  void LayerEdit(TLayerEdit command, int32_t amount) override {
    TMDIChild* child = Child();
    if (MainForm == nullptr || child == nullptr || child->GetEngine() == nullptr) return;
    IWindow* window = reinterpret_cast<IWindow*>(child->Handle());
    switch (command) {
      case kLayerMirror:
        // The layer command returns what it changed as refresh flags, which go straight on to the
        // panels.
        MainForm->RefreshPanels(MirrorLayer(child->GetEvent(), window));
        break;
      case kLayerUpsideDown:
        MainForm->RefreshPanels(FlipLayerVertical(child->GetEvent(), window));
        break;
      case kLayerRotateRight:
      case kLayerRotateLeft:
      case kLayerRotate180:
        // The turn is passed as the distance from kLayerRotateRight, which itself gives 0, so the
        // order of the rotate enumerators matters here.
        MainForm->RotateLayer90(int32_t(command - kLayerRotateRight));
        break;
      case kLayerRotateByAngle:
        MainForm->RotateLayerByAngle();
        break;
      case kLayerExtend:
      case kLayerShrink:
      case kLayerHomogenize: {
        {
          // The inner block ends the progress scope before FormResize runs below, so the window is
          // laid out after the operation's progress is over.
          CProgressScope progress(false);
          // For homogenize the amount is clamped before it is narrowed to a byte: 300 becomes 255,
          // where the bare cast would give 44, and -5 becomes 0.
          if (command == kLayerExtend)
            ExtendLayer(child->GetEvent(), window, amount, GetProgressCallback());
          else if (command == kLayerShrink)
            ShrinkLayer(child->GetEvent(), window, amount, GetProgressCallback());
          else
            HomogenizeLayer(child->GetEvent(), window, uint8_t(std::clamp(amount, 0, 255)),
                            GetProgressCallback());
        }
        child->FormResize();
        break;
      }
    }
  }
  std::string PaletteGroupName(int slot) override {
    return MainForm && slot >= 0 && slot < 6 ? MainForm->paletteNames[size_t(slot)] : "";
  }
  std::string LayerNameCandidate(int i) override {
    return MainForm && i >= 0 && i < 14 ? MainForm->layerNames[size_t(i)] : std::string();
  }
  // No document, or one without an input controller, counts as no stroke under way.
  bool StrokeActive() override {
    TMDIChild* child = Child();
    return child && child->GetEvent() && child->GetEvent()->IsStrokeActive();
  }
  void ForwardKey(QKeyEvent* event, bool down) override {
    if (MainForm == nullptr) return;
    // A result of 0 stands for a key without a virtual-key code; it is dropped, for key up as for
    // key down.
    const int vk = QtKeyToVirtualKey(event->key(), event->modifiers());
    if (vk == 0) return;
    if (down)
      MainForm->ForwardKeyDown(vk);
    else
      MainForm->ForwardKeyUp(vk);
  }
  void ForwardWheel(QWheelEvent* event) override {
    // Qt gives the wheel's turn in eighths of a degree, 120 for a usual notch; it is passed on
    // unscaled, sign included.
    if (TMDIChild* child = Child()) child->WheelDelta(event->angleDelta().y());
  }
  // Without a main window there is no transform to finish, so the caller is told it may go on.
  bool FinishTransform() override { return MainForm == nullptr || MainForm->FinishTransform(); }
  CMangaView* ActiveView() override {
    TMDIChild* child = Child();
    return child && child->GetEngine() ? child->GetView() : nullptr;
  }
  // Unlike ActiveView, this asks only for an active window, not for a document in it.
  CWindowSurface* ActiveCanvas() override {
    TMDIChild* child = Child();
    return child ? child->Handle() : nullptr;
  }
  CMangaUndo* ActiveUndo() override {
    TMDIChild* child = Child();
    return child ? child->GetUndo() : nullptr;
  }
  // Lists the windows that hold a document, active or not; other kinds of subwindow fail the cast
  // and are skipped. The engine and undo pointers still belong to their windows, so an entry must
  // not be used after its window closes.
  std::vector<TObjectClipWindow> DocumentWindows() override {
    std::vector<TObjectClipWindow> windows;
    if (MainForm == nullptr) return windows;
    for (QMdiSubWindow* sub : MainForm->MdiArea->subWindowList())
      if (auto* child = qobject_cast<TMDIChild*>(sub); child && child->GetEngine())
        windows.push_back({child->GetWindowId(), child->GetEngine(), child->GetUndo()});
    return windows;
  }
  // Returns 0 when no document is active, so callers have to take 0 as no window.
  uint32_t ActiveWindowId() override {
    TMDIChild* child = Child();
    return child && child->GetEngine() ? child->GetWindowId() : 0;
  }
  // Searches all the subwindows, because the document with this id need not be the active one. An
  // id that matches nothing changes nothing.
  void RerenderVectorCaches(uint32_t id) override {
    if (MainForm == nullptr) return;
    for (QMdiSubWindow* sub : MainForm->MdiArea->subWindowList()) {
      auto* child = qobject_cast<TMDIChild*>(sub);
      if (child == nullptr || child->GetWindowId() != id || child->GetEngine() == nullptr) continue;
      // The vector layers are updated before the redraw, which would otherwise paint their old
      // pictures.
      child->GetView()->UpdateVectorLayers(true, false, -1);
      child->RedrawView();
    }
  }
  const CFontList* Fonts() override { return MainForm ? &MainForm->GetFontList() : nullptr; }
  bool AskObjectScale(bool fixed, std::string& x, std::string& y) override {
    return FormZoom != nullptr && FormZoom->AskScale(fixed, x, y);
  }
  // dx and dy are written only when the dialog closes with 1; after any other result, or without
  // the dialog, the caller's values stay as they were.
  bool AskObjectMove(int32_t dpi, double& dx, double& dy) override {
    if (FormMove == nullptr) return false;
    // The dialog gets the document's resolution before it is shown, as the offsets are read back
    // from it afterwards.
    FormMove->Prepare(dpi);
    if (FormMove->ShowModal() != 1) return false;
    dx = FormMove->MoveX();
    dy = FormMove->MoveY();
    return true;
  }
  CEditHost* ActiveEditHost() override {
    TMDIChild* child = Child();
    return child && child->GetEngine() ? child->GetEvent() : nullptr;
  }
  bool AcquireScannerImage(CImage32& image32, CImage8& image8, CImage1& image1, int& depth,
                           int& dpi) override {
    return ImportFromScanner(image32, image8, image1, depth, dpi);
  }
  void AddTextInEditor(CMangaEngine& document, int32_t x, int32_t y) override {
    if (FormObjectText == nullptr) return;
    // The fonts and the preview callback are set anew each time, before AddText, so that the
    // editor has both while it works.
    FormObjectText->fonts = Fonts();
    // Capturing this is possible because the host is a file-scope object that outlives the call.
    // The active window is looked up when the preview fires, not now.
    FormObjectText->onPreview = [this] {
      ResizeActiveWindow();
      if (FormObject) FormObject->FormResize();
    };
    FormObjectText->AddText(document, ActiveUndo(), Control(), x, y);
  }
  void RedrawActiveView() override {
    if (TMDIChild* child = Child()) child->RedrawView();
  }
  void RefreshPanels(uint32_t flags) override {
    if (MainForm) MainForm->RefreshPanels(flags);
  }
  // With no active window there is no input to hold a key, so the answer is true.
  bool NoKeyHeld() override {
    TMDIChild* child = Child();
    return child == nullptr || child->GetEvent()->NoKeyHeld();
  }
  void SelectLayerPixels(int index, bool add) override {
    if (MainForm) MainForm->SelectFromLayer(index, add);
  }
  void ResizeActiveWindow() override {
    if (TMDIChild* child = Child()) child->FormResize();
  }
  // Slot -1 is served by Qt's own forbidden cursor; other slots go to the program's cursor table.
  QCursor ScreenCursor(int slot) override {
    return slot == -1 ? QCursor(Qt::ForbiddenCursor) : GetScreenCursor(slot);
  }
  // View commands need an open document. Zooming goes to the document window, while undo and redo
  // run the main window's menu handlers, so the panel's buttons and the menu share one path.
  void ViewCommand(TViewCommand command) override {
    TMDIChild* child = Child();
    if (child == nullptr || child->GetEngine() == nullptr) return;
    CMangaEvent* event = child->GetEvent();
    switch (command) {
      case kZoomIn:
        child->ZoomStepIn(true);
        break;
      case kZoomOut:
        child->ZoomStepOut(true);
        break;
      case kZoomDefault:
        child->SetZoomValue(1.0);
        break;
      case kRotateLeft:
      case kRotateRight:
        // The direction is 0 for left and 1 for right, the step comes from the system settings,
        // and the returned flags refresh the panels.
        MainForm->RefreshPanels(event->RotateViewByStep(child->Handle(),
                                                        command == kRotateLeft ? 0 : 1,
                                                        MainForm->GetSystem()->GetRotateStep()));
        break;
      case kMirror:
        MainForm->ResetViewOrientation(0);
        break;
      case kRotationEnd:
        MainForm->ResetViewOrientation(2);
        break;
      case kUndo:
        MainForm->EditUndoItemClick();
        break;
      case kRedo:
        MainForm->EditRedoItemClick();
        break;
    }
  }
  bool CanUndoNow() override {
    TMDIChild* child = Child();
    return child && child->CanUndoNow();
  }
  bool CanRedoNow() override {
    TMDIChild* child = Child();
    return child && child->CanRedoNow();
  }
  // The same object is returned on each call, aimed at the document active at that moment. A
  // caller that keeps the pointer must ask again after the active document changes, or its drags
  // go to the earlier one.
  INaviController* ActiveNaviController() override {
    TMDIChild* child = Child();
    if (child == nullptr) return nullptr;
    controller_.event_ = child->GetEvent();
    return &controller_;
  }
  void UpdateDocumentStatus() override {
    if (TMDIChild* child = Child()) child->UpdateStatus();
  }
  // On false the state is left untouched, so the caller must test the result before reading it.
  bool ActiveStampState(TStampState& state) override {
    TMDIChild* child = Child();
    if (child == nullptr || child->GetEngine() == nullptr) return false;
    const CMangaEvent* event = child->GetEvent();
    state.sourceSet = event->GetStamp().IsSet();
    state.sourceX = event->GetStamp().SourceX();
    state.sourceY = event->GetStamp().SourceY();
    state.awaitingStart = event->GetStamp().IsOffsetPending();
    state.startX = event->GetStamp().StartX();
    state.startY = event->GetStamp().StartY();
    state.canvasX = event->GetCanvasX();
    state.canvasY = event->GetCanvasY();
    return true;
  }
  void RefreshCanvasStatus() override {
    TMDIChild* child = Child();
    if (child == nullptr || child->GetEngine() == nullptr) return;
    // The controller renews its status texts first, then the window updates its status.
    child->GetEvent()->UpdateStatusTexts();
    child->UpdateStatus();
  }
  bool NaviHQ() override { return MainForm ? MainForm->naviHQ : true; }
  // Only the top edge is bounded: -12 becomes 0, while 40 stays 40.
  int ClampPanelTop(int top) override { return std::max(top, 0); }

 private:
  // The single place that finds the active window; the result may be null and is not stored, since
  // the user can switch or close windows between calls.
  TMDIChild* Child() { return MainForm ? MainForm->GetActiveChild() : nullptr; }
  CEventNaviController controller_{nullptr};
};

// Its constructor does not touch MainForm, so it can be built at program start before the main
// window exists.
CMainPanelHost mainPanelHost;

}  // namespace

IPanelHost* MainPanelHost() { return &mainPanelHost; }

}  // namespace gesk
