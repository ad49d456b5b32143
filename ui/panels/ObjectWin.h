#pragma once

// The vector-object panel: the objects of the current vector layer of the
// active document, or information on a raster layer, with the object and
// selection menus and the halftone popup of 1-bit layers. Every command
// works on the active document window and records its undo step there.

#include <QMenu>
#include <QMenuBar>
#include <QScrollBar>
#include <QStatusBar>

#include <array>
#include <cstdint>
#include <memory>

#include "image/Image32.h"
#include "ui/panels/PanelForm.h"

namespace gesk {

class CMangaEngine;
class CMangaLayer;
class CMangaViewObject;
class CPanelSurface;
class CQtScrollBar;
enum class EObjectConversion;

class TFormObject : public TPanelForm {
 public:
  TFormObject();
  ~TFormObject() override;

  // Refresh entries.
  void Redraw();
  void FormResize();
  void PollHover();
  void SetDefaultPlacement();
  // Keeps the place, size and shown flag in "ObjectWindow".
  void SaveSettings();
  // After an object was added, edited or replaced in the active document's
  // current layer: its caches, the canvas, the navigator, the layer list
  // and this panel.
  void RefreshAfterObjectChange();

  // Opens the editor of the object at the index of the current vector
  // layer by its kind (text, image, comic guide, 3D scene, any other shape),
  // or on a raster layer the dialog of the information band last pointed
  // at. Each records one step on OK; Cancel leaves the object as it was.
  void EditObjectProperties(int32_t index);
  // Opens the text editor for a new text object at a canvas point.
  void AddTextObject(int32_t x, int32_t y);
  // A new text object at the centre of the view.
  void ObjectAddNameItemClick();

  // Menu enabling as each menu opens (also done by Redraw).
  void ObjectItemClick();
  void SelectItemClick();
  // Handlers.
  void SelectAllItemClick();
  void SelectInverseItemClick();
  void ObjectDeleteItemClick();
  void ObjectCopyItemClick();
  void ObjectMoveItemClick();
  void ObjectCenterItemClick();
  void ObjectMirrorItemClick() { Mirror(false); }
  void ObjectUpsideItemClick() { Mirror(true); }
  void ObjectZoomItemClick() { Scale(false); }
  void ObjectZoomFixedItemClick() { Scale(true); }
  void ObjectConvertLineItemClick();
  void ObjectConvertStrokeItemClick();
  void ObjectConvertPolygonItemClick();
  void ObjectConvertFrameItemClick();
  void ObjectConvertFrameRectItemClick();
  void ObjectConvertImageItemClick();
  void ObjectImportFileItemClick();
  void ObjectExportItemClick();
  void ObjectAddImageItemClick();
  void ObjectImportTwainItemClick();
  void ObjectPropertyItemClick();
  // The numeric adds and the comic guide add.
  void ObjectAddRectItemClick();
  void ObjectAddEllipseItemClick();
  void ObjectAddRectFrameItemClick();
  void ObjectAddFrameItemClick();
  void ObjectAddPolygonItemClick();
  void ObjectAdd3DItemClick();
  void ObjectAddComicItemClick();
  // The ".rvl" and picture commands after their file dialogs.
  void ImportFile(const std::string& path);
  bool ExportFile(const std::string& path);
  void AddImageFile(const std::string& path);
  // The halftone popup's items: 80, 70 .. 10 lines.
  void SetHalftoneLines(int32_t lines);
  // Whether the popup would open now (a 1-bit layer in screen-tone mode),
  // with its items checked for the present line count.
  bool PrepareHalftonePopup();

  // The list's handlers, in the client's pixels.
  void ClientMouseDown(int x, int y, int button) override;
  void ClientMouseMove(int x, int y) override;
  void ClientMouseUp(int x, int y) override;
  void ClientDblClick() override;

  // What the list showed at the last redraw: -1 nothing, 0 layer
  // information, 1 an object list.
  int shownContent = -1;
  bool hover = false;
  int pressedButton = 0;

  QMenuBar* MainMenu;
  QMenu *ObjectItem, *SelectItem, *ObjectAddItem, *ObjectTransformItem, *ObjectConvertItem,
      *ObjectImportItem, *PopupMenu;
  QAction *ObjectAddRectItem, *ObjectAddEllipseItem, *ObjectAddPolygonItem, *ObjectAddFrameItem,
      *ObjectAddRectFrameItem, *ObjectAddNameItem, *ObjectAddImageItem, *ObjectAddComicItem,
      *ObjectAdd3DItem, *ObjectCopyItem, *ObjectMoveItem, *ObjectCenterItem, *ObjectMirrorItem,
      *ObjectUpsideItem, *ObjectZoomItem, *ObjectZoomFixedItem, *ObjectConvertLineItem,
      *ObjectConvertStrokeItem, *ObjectConvertPolygonItem, *ObjectConvertFrameItem,
      *ObjectConvertFrameRectItem, *ObjectConvertImageItem, *ObjectImportFileItem,
      *ObjectImportTwainItem, *ObjectExportItem, *ObjectPropertyItem, *ObjectDeleteItem;
  QAction *SelectAllItem, *SelectInverseItem;
  std::array<QAction*, 8> LineItems{};  // "80L" .. "10L"
  QScrollBar* ScrollBarY;
  CPanelSurface* Client;
  QStatusBar* StatusBar;  // one simple text

 protected:
  void resizeEvent(QResizeEvent* event) override;
  // The list keeps its picture on its surface; a panel that comes into view
  // draws it afresh, as it skips drawing while hidden.
  void showEvent(QShowEvent* event) override;

 private:
  void Convert(EObjectConversion conversion);
  void Mirror(bool upsideDown);
  // 0 rectangle, 1 ellipse, 2 frame rectangle, 3 frame.
  void AddBox(int32_t shape);
  // The document window's client centre on the canvas, without the view's
  // rotation and mirror, held to the canvas.
  void WindowCentre(int32_t& x, int32_t& y);
  void EditRasterBand(CMangaEngine& document, CMangaLayer& layer);
  void EditShape(CMangaEngine& document, int32_t layerIndex, int32_t index);
  void EditImage(CMangaEngine& document, int32_t layerIndex, int32_t index);
  void EditComic(CMangaEngine& document, int32_t layerIndex, int32_t index);
  void Edit3D(CMangaEngine& document, int32_t layerIndex, int32_t index);
  void Scale(bool fixed);
  void LayOut();
  void DrawList();
  // After a command: the document window re-laid out, then this panel.
  void AfterCommand(uint32_t flags);

  std::unique_ptr<CQtScrollBar> scrollBar_;
  std::unique_ptr<CMangaViewObject> listView_;
  // The kind icons 0..10 (text, rectangle, polygon, ellipse, image, stroke,
  // frame, line, comic guide, 3D scene, frame rectangle): placeholder
  // letters until the program's pictures come.
  std::array<CImage32, 11> icons_;
};

extern TFormObject* FormObject;

}  // namespace gesk
