#pragma once

// The 3D scene editor: edits the objects and camera of a 3D scene object on
// its own copies, written back only by StoreToVector. The view on the left
// shows the scene (with the page under the object when the overlay is on);
// the right column holds the tool strip, the parameter page of the current
// object, the object list and OK. It is created at start-up and stays
// hidden until a scene is edited: the shortcut commands run only while it
// exists and is hidden.

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QScrollBar>
#include <QSlider>
#include <QStatusBar>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "image/Image32.h"
#include "image/ImageView.h"
#include "image/NRect.h"
#include "ui/HookMessage.h"
#include "ui/dialogs/DialogForm.h"
#include "vector/Object3DEditor.h"
#include "view/Scene3DView.h"
#include "view/panels/MangaViewList3D.h"

namespace gesk {

class CMangaEngine;
class CMangaVector;
class CEditorSurface;
class CQtScrollBar;

class TFormObject3D : public TDialogForm {
 public:
  TFormObject3D();
  ~TFormObject3D() override;

  // Entry points of the object panel. The placement is set before NewScene.
  void SetPlacement(const NRECT& rect) { editor_.placement = rect; }
  const NRECT& GetPlacement() const { return editor_.placement; }
  void NewScene();
  void LoadFromVector(CMangaVector& object);
  void StoreToVector(CMangaVector& object);

  // The document whose page the overlay shows (none: the overlay is kept).
  std::function<const CMangaEngine*()> activeDocument;
  // The file the model import reads (UTF-8; empty when cancelled).
  std::function<std::string(const QString& filter)> chooseFile;

  CObject3DEditor& Editor() { return editor_; }
  CScene3DView& View() { return *view_; }
  const CImage32& Overlay() const { return overlay_; }
  int ViewWidth() const { return viewWidth_; }
  int ViewHeight() const { return viewHeight_; }
  int ToolMode() const { return view_->GetMode(); }
  int HoverState() const { return hover_; }

  void UpdateLayout();
  void Redraw();
  void DrawPanels();
  void UpdateStatus();
  void UpdateCursor();
  void ShowObjectParams();
  void UpdateCameraButton();
  void EditObjectProperties(int32_t index);
  void StepCount(QLineEdit* edit, int delta);

  // Input in client coordinates (the client area below the menu bar);
  // button 0 left, 1 right, 2 middle; keys are Windows virtual-key codes.
  void FormMouseDown(int x, int y, int button);
  void FormMouseMove(int x, int y);
  void FormMouseUp(int x, int y);
  void FormMouseWheel(bool down);
  void FormKeyDown(int virtualKey);
  void FormDblClick(int x, int y);

  // The pages' appliers.
  void ApplyBoxParams();
  void ApplyPlaneParams();
  void ApplyRoofParams(bool fromTrackBar = false);
  void ApplyStairwayParams();
  void ApplyMeshSize();
  void ApplyCameraParams();
  // A key released in one of the page's edits.
  void PageEditKeyUp(QLineEdit* edit, int virtualKey);

  // Menus.
  QMenuBar* MainMenu;
  QMenu *ObjectItem, *CameraItem, *SceneItem, *ObjectConvertItem;
  QAction *ObjectAddBoxItem, *ObjectAddPlaneItem, *ObjectAddRoofItem, *ObjectAddStairwayItem,
      *ObjectAddFileItem, *ObjectGroundItem, *ObjectBillboardItem, *ObjectDupItem,
      *ObjectConvertBoxItem, *ObjectConvertPlaneItem, *ObjectConvertRoofItem,
      *ObjectConvertNormalItem, *ObjectConvertXItem, *ObjectConvertYItem, *ObjectConvertZItem,
      *ObjectRotXItem, *ObjectRotYItem, *ObjectRotZItem, *ObjectDeleteItem, *ObjectPropItem;
  QAction *CameraAddItem, *CameraDefaultItem, *CameraActiveItem, *CameraInitItem;
  QAction *SceneCullingItem, *SceneShadowingItem, *SceneOverlayItem;
  void ObjectItemClick();
  void CameraItemClick();
  void SceneItemClick();
  void ObjectAddFileItemClick();

  // The client area: the view's surface on the left, the right column's
  // (tool strip, pages, list, OK) beside it.
  QWidget* Client;
  QWidget* ViewSurface;
  QWidget* SideSurface;
  QTabWidget* PageControl;
  QScrollBar* ScrollBar;
  QWidget* Panel;
  QStatusBar* StatusBar;
  QLabel* StatusText;
  QTimer* Timer;

  // Pages.
  QWidget *TabCamera, *TabBox, *TabPlane, *TabRoof, *TabStairway, *TabObj;
  QCheckBox* CheckBoxDefaultCamera;
  QSlider *TrackBarCameraAngle, *TrackBarCameraRot;
  QLabel *LabelCameraAngleValue, *LabelCameraRotValue;
  QPushButton* ButtonCameraUpdate;
  QLineEdit *EditBoxX, *EditBoxY, *EditBoxZ, *EditBoxDivLong, *EditBoxDivShort;
  QLabel* LabelBoxLong;
  QWidget *UpDownBoxDivLong, *UpDownBoxDivShort;
  QComboBox* ComboBoxPlaneTemplate;
  QLineEdit *EditPlaneX, *EditPlaneZ, *EditPlaneDivLong, *EditPlaneDivShort;
  QLabel *LabelPlaneLong, *LabelPlaneLongValue, *LabelPlaneShortValue;
  QWidget *UpDownPlaneDivLong, *UpDownPlaneDivShort;
  QLineEdit *EditRoofX, *EditRoofY, *EditRoofZ, *EditRoofDivLong, *EditRoofDivShort;
  QLabel *LabelRoofLong, *LabelRoofCenterValue;
  QSlider* TrackBarRoofCenter;
  QWidget *UpDownRoofDivLong, *UpDownRoofDivShort;
  QLineEdit *EditStairwayX, *EditStairwayY, *EditStairwayZ, *EditStairwayDivLong,
      *EditStairwayDivShort, *EditStairwayStep;
  QLabel* LabelStairwayLong;
  QWidget *UpDownStairwayDivLong, *UpDownStairwayDivShort, *UpDownStairwayStep;
  QLineEdit *EditObjX, *EditObjY, *EditObjZ;
  QCheckBox* CheckBoxObjAspect;

  static constexpr int kPageControlWidth = 240;
  static constexpr int kPageControlHeight = 190;
  static constexpr int kStripHeight = 20;
  static constexpr int kPanelHeight = 40;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;

 private:
  void BuildMenus();
  void BuildPages();
  void BuildImages();
  QWidget* AddUpDown(QWidget* page, const char* name, QLineEdit* edit, int x, int y);
  QLineEdit* PageEdit(QWidget* page, const char* name, int x, int y, int w = 60);
  void AfterAdd(bool added);
  void AfterChange(bool changed, bool showParams);
  bool InView(int x) const { return x < viewWidth_; }

  CEditorSurface* viewWindow_ = nullptr;
  CEditorSurface* sideWindow_ = nullptr;
  CObject3DEditor editor_;
  std::unique_ptr<CScene3DView> view_;
  CMangaViewList3D list_;
  std::unique_ptr<CQtScrollBar> scrollBar_;
  std::array<CImage32, 6> typeIcons_;
  std::array<CImage32, 3> axisMarks_;
  std::array<CImage32, 3> toolIcons_;
  CImageView toolStrip_;
  CImage32 overlay_;
  std::vector<std::unique_ptr<CHookMessage>> hooks_;
  int viewWidth_ = 1, viewHeight_ = 1;
  int mouseX_ = 0, mouseY_ = 0;
  int button_ = 0;
  int hover_ = CObject3DEditor::kHoverCamera;
};

extern TFormObject3D* FormObject3D;

}  // namespace gesk
