/*
 * Runs the object panel: its menus, its list of the current layer's contents and the commands
 * started from them. Menu actions go through RunPanelCommand to handlers that fetch the active
 * document anew, call an operation and pass its refresh flags to AfterCommand; bigger changes go
 * to RefreshAfterObjectChange. Drawing and mouse input are left to listView_, which works on the
 * Client surface and the active view. After each drawing, DrawList sets the title and the menu
 * states from the content it reports. Layout has to come before the list is resized, because the
 * list takes its size from Client.
 */
#include "ui/panels/ObjectWin.h"

#include <QCursor>
#include <QFileDialog>
#include <QFileInfo>
#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <string>

#include "base/MessageText.h"
#include "base/ScrollBarSetup.h"
#include "base/SysHelpers.h"
#include "base/TextConvert.h"
#include "document/MangaControl.h"
#include "document/MangaEngine.h"
#include "document/MangaLayer.h"
#include "document/MangaSystem.h"
#include "fileio/ImageImport.h"
#include "filters/Dither.h"
#include "image/Image1.h"
#include "image/Image32.h"
#include "image/Image8.h"
#include "input/WaitCursor.h"
#include "ops/MoveOps.h"
#include "ops/ObjectClipboard.h"
#include "ops/ObjectCommands.h"
#include "ops/ObjectConvert.h"
#include "platform/MessageBoxHost.h"
#include "ui/panels/PanelHost.h"
#include "ui/panels/PanelLinks.h"
#include "ui/panels/PanelSurface.h"
#include "vector/VectorExchange.h"
#include "view/MangaView.h"
#include "view/panels/MangaViewObject.h"
#include "view/qt/QtScrollBar.h"

namespace gesk {

// Null until the panel has been created; code outside the panel tests it before asking for a
// redraw.
TFormObject* FormObject = nullptr;

namespace {

CMangaView* ActiveView() { return PanelHost() ? PanelHost()->ActiveView() : nullptr; }
// Null without a host, a view or a document. The handlers below ask again on each call and keep no
// pointer, because the active window can change between two commands.
CMangaEngine* ActiveDocument() {
  CMangaView* view = ActiveView();
  return view ? view->GetEngine() : nullptr;
}
CMangaUndo* ActiveUndo() { return PanelHost() ? PanelHost()->ActiveUndo() : nullptr; }
// Zero flags mean that nothing has to be refreshed, so callers can pass an operation's result
// straight on.
void Refresh(TRefreshFlags flags) {
  if (PanelHost() && flags != 0) PanelHost()->RefreshPanels(flags);
}
QString FromSjis(const std::string& sjis) { return QString::fromStdString(SjisToUtf8(sjis)); }

}  // namespace

// Builds the menus first, then the scroll bar, client, status bar and list, and places the panel
// last. Placing can show or resize the window, and resizeEvent and DrawList use all of these
// parts.
TFormObject::TFormObject() : TPanelForm("TFormObject", "情報", "ObjectWindow") {
  resize(204, 350);
  MainMenu = new QMenuBar(this);
  // Keeps the menu bar inside the panel on macOS too, where Qt would otherwise move it to the top
  // of the screen; LayOut reserves its height here.
  MainMenu->setNativeMenuBar(false);
  ObjectItem = MainMenu->addMenu(QString::fromUtf8("オブジェクト(&O)"));
  ObjectItem->setObjectName("ObjectItem");
  SelectItem = MainMenu->addMenu(QString::fromUtf8("選択(&S)"));
  SelectItem->setObjectName("SelectItem");
  auto sub = [](QMenu* menu, const char* name, const char* text) {
    QMenu* m = menu->addMenu(QString::fromUtf8(text));
    m->setObjectName(name);
    return m;
  };
  // Each command is connected through RunPanelCommand, so a new item should be made with this
  // helper and not connected directly. The handler is captured by value because the lambda
  // outlives the constructor.
  auto add = [this](QMenu* menu, const char* name, const char* text, auto handler) {
    QAction* a = menu->addAction(QString::fromUtf8(text));
    a->setObjectName(name);
    connect(a, &QAction::triggered, this, [handler] { RunPanelCommand(handler); });
    return a;
  };
  ObjectAddItem = sub(ObjectItem, "ObjectAddItem", "追加(&A)");
  ObjectAddRectItem =
      add(ObjectAddItem, "ObjectAddRectItem", "矩形(&R)...", [this] { ObjectAddRectItemClick(); });
  ObjectAddEllipseItem = add(ObjectAddItem, "ObjectAddEllipseItem", "楕円(&E)...",
                             [this] { ObjectAddEllipseItemClick(); });
  ObjectAddPolygonItem = add(ObjectAddItem, "ObjectAddPolygonItem", "多角形(&P)...",
                             [this] { ObjectAddPolygonItemClick(); });
  ObjectAddFrameItem = add(ObjectAddItem, "ObjectAddFrameItem", "フレーム(&F)...",
                           [this] { ObjectAddFrameItemClick(); });
  ObjectAddRectFrameItem = add(ObjectAddItem, "ObjectAddRectFrameItem", "矩形フレーム(&K)...",
                               [this] { ObjectAddRectFrameItemClick(); });
  ObjectAddNameItem = add(ObjectAddItem, "ObjectAddNameItem", "テキスト(&T)...",
                          [this] { ObjectAddNameItemClick(); });
  ObjectAddImageItem = add(ObjectAddItem, "ObjectAddImageItem", "画像(&I)...",
                           [this] { ObjectAddImageItemClick(); });
  ObjectAddComicItem = add(ObjectAddItem, "ObjectAddComicItem", "漫画補助線(&C)...",
                           [this] { ObjectAddComicItemClick(); });
  ObjectAdd3DItem =
      add(ObjectAddItem, "ObjectAdd3DItem", "3Dパース(&D)...", [this] { ObjectAdd3DItemClick(); });
  ObjectItem->addSeparator();
  ObjectCopyItem = add(ObjectItem, "ObjectCopyItem", "複製(&C)", [this] { ObjectCopyItemClick(); });
  ObjectItem->addSeparator();
  ObjectTransformItem = sub(ObjectItem, "ObjectTransformItem", "移動・変形(&M)");
  ObjectMoveItem =
      add(ObjectTransformItem, "ObjectMoveItem", "移動(&M)...", [this] { ObjectMoveItemClick(); });
  ObjectCenterItem = add(ObjectTransformItem, "ObjectCenterItem", "中央に移動(&C)",
                         [this] { ObjectCenterItemClick(); });
  ObjectMirrorItem = add(ObjectTransformItem, "ObjectMirrorItem", "左右反転(&X)",
                         [this] { ObjectMirrorItemClick(); });
  ObjectUpsideItem = add(ObjectTransformItem, "ObjectUpsideItem", "上下反転(&Y)",
                         [this] { ObjectUpsideItemClick(); });
  ObjectZoomItem = add(ObjectTransformItem, "ObjectZoomItem", "拡大縮小(&S)...",
                       [this] { ObjectZoomItemClick(); });
  ObjectZoomFixedItem = add(ObjectTransformItem, "ObjectZoomFixedItem",
                            "拡大縮小 / 位置固定 (&F)...", [this] { ObjectZoomFixedItemClick(); });
  ObjectConvertItem = sub(ObjectItem, "ObjectConvertItem", "変換(&T)");
  ObjectConvertLineItem = add(ObjectConvertItem, "ObjectConvertLineItem", "ラインに変換(&L)",
                              [this] { ObjectConvertLineItemClick(); });
  ObjectConvertStrokeItem = add(ObjectConvertItem, "ObjectConvertStrokeItem",
                                "ストロークに変換(&S)", [this] { ObjectConvertStrokeItemClick(); });
  ObjectConvertPolygonItem = add(ObjectConvertItem, "ObjectConvertPolygonItem", "多角形に変換(&P)",
                                 [this] { ObjectConvertPolygonItemClick(); });
  ObjectConvertFrameItem = add(ObjectConvertItem, "ObjectConvertFrameItem", "フレームに変換(&F)",
                               [this] { ObjectConvertFrameItemClick(); });
  ObjectConvertFrameRectItem =
      add(ObjectConvertItem, "ObjectConvertFrameRectItem", "矩形フレームに変換(&K)",
          [this] { ObjectConvertFrameRectItemClick(); });
  ObjectConvertImageItem =
      add(ObjectConvertItem, "ObjectConvertImageItem", "画像をクリップボードにコピー(&I)",
          [this] { ObjectConvertImageItemClick(); });
  ObjectItem->addSeparator();
  ObjectImportItem = sub(ObjectItem, "ObjectImportItem", "インポート(&I)");
  ObjectImportFileItem = add(ObjectImportItem, "ObjectImportFileItem", "ファイルから(&F)...",
                             [this] { ObjectImportFileItemClick(); });
  // Scanners come with the scanner import.
  ObjectImportTwainItem = add(ObjectImportItem, "ObjectImportTwainItem", "TWAIN32機器から(&T)...",
                              [this] { ObjectImportTwainItemClick(); });
  ObjectExportItem = add(ObjectItem, "ObjectExportItem", "エクスポート(&E)...",
                         [this] { ObjectExportItemClick(); });
  ObjectItem->addSeparator();
  ObjectPropertyItem = add(ObjectItem, "ObjectPropertyItem", "プロパティ(&P)...",
                           [this] { ObjectPropertyItemClick(); });
  ObjectItem->addSeparator();
  ObjectDeleteItem =
      add(ObjectItem, "ObjectDeleteItem", "削除(&D)", [this] { ObjectDeleteItemClick(); });
  SelectAllItem = add(SelectItem, "SelectAllItem", "全てのオブジェクトを選択(&A)",
                      [this] { SelectAllItemClick(); });
  SelectInverseItem = add(SelectItem, "SelectInverseItem", "選択状態の反転(&I)",
                          [this] { SelectInverseItemClick(); });
  // The item states are worked out again just before a menu opens, since the document may have
  // changed since the last DrawList.
  connect(ObjectItem, &QMenu::aboutToShow, this, [this] { ObjectItemClick(); });
  connect(SelectItem, &QMenu::aboutToShow, this, [this] { SelectItemClick(); });

  PopupMenu = new QMenu(this);
  PopupMenu->setObjectName("PopupMenu");
  for (int i = 0; i < 8; ++i) {
    // Runs from 80 down to 10 lines in steps of 10: i 0 gives 80, i 3 gives 50, i 7 gives 10.
    // PrepareHalftonePopup repeats this formula to find the item to tick, so change both together.
    const int lines = 80 - 10 * i;
    const std::string name = std::string("L").append(std::to_string(lines)).append("Item");
    QAction* a = PopupMenu->addAction(QString::number(lines) + "L");
    a->setObjectName(QString::fromStdString(name));
    a->setCheckable(true);
    connect(a, &QAction::triggered, this, [this, lines] { SetHalftoneLines(lines); });
    LineItems[size_t(i)] = a;
  }

  ScrollBarY = new QScrollBar(Qt::Vertical, this);
  ScrollBarY->setObjectName("ScrollBarY");
  ScrollBarY->setEnabled(false);
  scrollBar_ = std::make_unique<CQtScrollBar>(*ScrollBarY);
  // Each change of the value redraws the list, whether the user or the program made it.
  connect(ScrollBarY, &QScrollBar::valueChanged, this, [this] { Redraw(); });
  // This signal comes from user actions and not from setValue, so a position set by the program
  // isn't written to the layer. At this moment sliderPosition is already new while value is still
  // old; the layer thus has its scroll before valueChanged starts the redraw.
  connect(ScrollBarY, &QScrollBar::actionTriggered, this, [this](int) {
    if (CMangaEngine* doc = ActiveDocument())
      if (CMangaLayer* layer = doc->GetCurrentLayer())
        layer->SetObjectScroll(ScrollBarY->sliderPosition());
  });
  Client = MakeClient(this, true);
  StatusBar = MakeStatusBar();
  listView_ = std::make_unique<CMangaViewObject>();
  listView_->SetScrollBar(scrollBar_.get());
  // One letter for each icon number, in order; the loop count has to match the string's length.
  const char letters[] = "TRPEISFLC3K";
  for (int i = 0; i < 11; ++i) {
    QImage picture(12, 12, QImage::Format_ARGB32);
    picture.fill(Qt::white);
    QPainter painter(&picture);
    QFont font = painter.font();
    font.setPixelSize(10);
    painter.setFont(font);
    painter.drawText(picture.rect(), Qt::AlignCenter, QString(QChar(letters[i])));
    // The painter is closed before the pixels are read, so that the letter is completely in the
    // picture.
    painter.end();
    icons_[size_t(i)].Resize(12, 12);
    for (int y = 0; y < 12; ++y)
      for (int x = 0; x < 12; ++x) icons_[size_t(i)].SetPixel(x, y, picture.pixel(x, y));
    // The list is given the address of the member, so icons_ must keep its place and live as long
    // as the list uses it.
    listView_->SetIcon(i, &icons_[size_t(i)]);
  }

  // Without a host neither a stored nor a default place is applied. With one, the default is used
  // when no stored placement can be read.
  if (PanelHost() && !ReadPlacement(true)) SetDefaultPlacement();
  // A block left by an earlier run names windows that are gone.
  ClearObjectClipboard();
  // Called directly because Qt holds back resize events while a window is hidden, and the parts
  // need their places before that.
  LayOut();
}

// Defined here, where the types held by the unique_ptr members are complete, as their destruction
// requires.
TFormObject::~TFormObject() = default;

void TFormObject::SaveSettings() { WritePlacement(true); }

void TFormObject::SetDefaultPlacement() {
  resize(212, 225);
  if (PanelHost() && PanelHost()->Window()) {
    QWidget* main = PanelHost()->Window();
    // Uses the frame geometry so that the main window's title bar and borders count in the
    // position.
    const QRect r = main->frameGeometry();
    const QStatusBar* bar = main->findChild<QStatusBar*>(QString(), Qt::FindDirectChildrenOnly);
    const int barH = bar ? bar->height() : 0;
    const TPanelForm* layer = PanelLinks().Panel(IPanelLinks::kLayer);
    // Placed against the left side of the layer panel: 212 is the width set above, so the two
    // edges meet. Without a layer panel it lines up with the main window's left edge.
    const int left = layer ? layer->x() - 212 : r.x();
    // Sits just above the main window's status bar. With the window at y 100, 1000 high, and a bar
    // of 22, the top is 100 + 1000 - 225 - 22 - 4 = 849, before the host clamps it.
    move(left, PanelHost()->ClampPanelTop(r.y() + r.height() - 225 - barH - 4));
  }
  ShowShown();
}

// The menu takes the full width; below it the client and the scroll bar share the row with one
// pixel between them. At width 212 and a bar of 16 the client is 195 wide and the bar starts at
// 196. A panel narrower than its bar gives the client width 0, not a negative one.
void TFormObject::LayOut() {
  const int menuH = MainMenu->sizeHint().height();
  MainMenu->setGeometry(0, 0, width(), menuH);
  const int barW = ScrollBarY->sizeHint().width();
  // The returned height is used for the scroll bar as well, so both end at the same line above the
  // status bar.
  const int h = LayOutClient(Client, StatusBar, menuH, std::max(0, width() - barW - 1));
  ScrollBarY->setGeometry(width() - barW, menuH, barW, h);
}

void TFormObject::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // Must run before the list is resized, because it sets the Client size that the next line reads.
  LayOut();
  listView_->Resize(Client, ActiveView(), Client->width(), Client->height());
  DrawList();
}

void TFormObject::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // DrawList does nothing while the panel is hidden, so the changes skipped in that time are
  // caught up here.
  DrawList();
}

void TFormObject::FormResize() {
  // The position is brought into range first, so the resize and the drawing below don't start from
  // a place past the end of the list.
  ClampScrollBarPosition(*scrollBar_);
  LayOut();
  listView_->Resize(Client, ActiveView(), Client->width(), Client->height());
  DrawList();
}

void TFormObject::Redraw() { DrawList(); }

void TFormObject::DrawList() {
  if (!isVisible()) return;
  shownContent = listView_->Redraw(Client, ActiveView());
  // Negative content gives text 77, zero 78 and positive 79. The menus are stricter than the
  // title: they open for content 1 alone, so another positive value has title 79 and both menus
  // disabled.
  const int message = shownContent < 0 ? 77 : shownContent == 0 ? 78 : 79;
  setWindowTitle(FromSjis(GetMessageText(message)));
  ObjectItem->setEnabled(shownContent == 1);
  SelectItem->setEnabled(shownContent == 1);
  // The states are refreshed along with the drawing, so the items are right even when no menu has
  // been opened since the last change.
  ObjectItemClick();
  SelectItemClick();
}

void TFormObject::PollHover() {
  // During a drag or a press the list must keep following the button, so the hover state isn't
  // touched.
  if (listView_->IsDragging() || pressedButton != 0) return;
  const bool inside = Client->rect().contains(Client->mapFromGlobal(QCursor::pos()));
  // Sent once, on the poll where the pointer has just left: (-1, -1) lies outside the client and
  // tells the list that nothing is under the pointer. Later polls find hover false and send
  // nothing.
  if (hover && !inside) listView_->MouseMove(Client, ActiveView(), -1, -1);
  hover = inside;
}

// The full refresh after an object was added or edited. It works from the source outwards: the
// layer's preview and thumbnail first, then the document and the view built on them, and at the
// end the panels that show the results.
void TFormObject::RefreshAfterObjectChange() {
  CMangaView* view = ActiveView();
  CMangaEngine* doc = view ? view->GetEngine() : nullptr;
  if (doc == nullptr) return;
  if (CMangaLayer* layer = doc->GetCurrentLayer()) {
    layer->UpdateVectorPreview();
    layer->UpdateThumbnail();
  }
  doc->InvalidateAll();
  view->UpdateVectorLayers(true, false, -1);
  if (PanelHost()) PanelHost()->RedrawActiveView();
  Refresh(RF_NAVI_LAYOUT | RF_LAYER_LIST);
  FormResize();
}

// The lighter refresh for operations that report their own flags. Zero is allowed: the other
// panels are skipped, but the document window and this list are still brought up to date.
void TFormObject::AfterCommand(uint32_t flags) {
  Refresh(flags);
  if (PanelHost()) PanelHost()->ResizeActiveWindow();
  FormResize();
}

// Also runs without a document, since DrawList calls it in any case; GetObjectMenuState is then
// given null and decides the states. The rules live there, and this method just spreads them over
// the items.
void TFormObject::ObjectItemClick() {
  const TObjectMenuState m = GetObjectMenuState(ActiveDocument());
  ObjectAddItem->setEnabled(m.add);
  for (QAction* a :
       {ObjectAddRectItem, ObjectAddEllipseItem, ObjectAddPolygonItem, ObjectAddFrameItem,
        ObjectAddRectFrameItem, ObjectAddNameItem, ObjectAddImageItem, ObjectAdd3DItem})
    a->setEnabled(m.add);
  // The comic guide needs a condition of its own on top of the general one for adding.
  ObjectAddComicItem->setEnabled(m.add && m.addComic);
  ObjectCopyItem->setEnabled(m.copy);
  ObjectDeleteItem->setEnabled(m.remove);
  ObjectImportItem->setEnabled(m.importFile);
  ObjectImportFileItem->setEnabled(m.importFile);
  ObjectImportTwainItem->setEnabled(m.importFile);
  ObjectExportItem->setEnabled(m.exportFile);
  ObjectTransformItem->setEnabled(m.transform);
  // The submenu and its items follow different fields, so the submenu can open while these items
  // are greyed out.
  for (QAction* a : {ObjectMoveItem, ObjectCenterItem, ObjectMirrorItem, ObjectUpsideItem,
                     ObjectZoomItem, ObjectZoomFixedItem})
    a->setEnabled(m.placeItems);
  ObjectPropertyItem->setEnabled(m.properties);
  ObjectConvertItem->setEnabled(m.convert);
  ObjectConvertLineItem->setEnabled(m.toLine);
  ObjectConvertStrokeItem->setEnabled(m.toStroke);
  ObjectConvertPolygonItem->setEnabled(m.toPolygon);
  ObjectConvertFrameItem->setEnabled(m.toFrame);
  ObjectConvertFrameRectItem->setEnabled(m.toFrameRect);
  ObjectConvertImageItem->setEnabled(m.copyImage);
}

void TFormObject::SelectItemClick() {
  const TObjectMenuState m = GetObjectMenuState(ActiveDocument());
  SelectAllItem->setEnabled(m.selectAll);
  SelectInverseItem->setEnabled(m.selectInverse);
}

void TFormObject::SelectAllItemClick() {
  CMangaEngine* doc = ActiveDocument();
  // A change of selection alters no data shown by other panels, hence the zero flags. When the
  // operation reports no change, even the redraw is left out.
  if (doc != nullptr && SelectAllObjects(*doc)) AfterCommand(0);
}

void TFormObject::SelectInverseItemClick() {
  CMangaEngine* doc = ActiveDocument();
  if (doc != nullptr && InvertObjectSelection(*doc)) AfterCommand(0);
}

void TFormObject::ObjectDeleteItemClick() {
  CMangaEngine* doc = ActiveDocument();
  if (doc == nullptr) return;
  // Zero flags mean that nothing was changed, and the refresh is skipped. Mirror, Scale and
  // Convert treat their results in the same way.
  const TRefreshFlags flags = DeleteSelectedObjects(*doc, ActiveUndo());
  if (flags != 0) AfterCommand(flags);
}

void TFormObject::ObjectCopyItemClick() {
  CMangaEngine* doc = ActiveDocument();
  if (doc != nullptr && DuplicateCurrentObject(*doc, ActiveUndo())) RefreshAfterObjectChange();
}

// The typed distance becomes the layer's pending move, which the move
// operation then commits to the selected objects as a drag would, without
// the grid.
void TFormObject::ObjectMoveItemClick() {
  CMangaEngine* doc = ActiveDocument();
  if (doc == nullptr || PanelHost() == nullptr) return;
  double dx = 0, dy = 0;
  // The document's resolution goes along so that the dialog can convert typed units. The layer and
  // the edit host are fetched after it has closed, and Cancel leaves no pending move behind.
  if (!PanelHost()->AskObjectMove(doc->GetDpi(), dx, dy)) return;
  CMangaLayer* layer = doc->GetCurrentLayer();
  CEditHost* edit = PanelHost()->ActiveEditHost();
  if (layer == nullptr || edit == nullptr) return;
  layer->SetMoveOffset(dx, dy);
  // The navigator flag is added to whatever the move reports, so the refresh runs even when the
  // commit returns zero.
  AfterCommand(CommitLayerMove(edit, nullptr, 0) | RF_NAVI_LAYOUT);
}

void TFormObject::ObjectCenterItemClick() {
  CEditHost* edit = ActiveDocument() && PanelHost() ? PanelHost()->ActiveEditHost() : nullptr;
  if (edit == nullptr) return;
  AfterCommand(CenterVectors(edit, nullptr) | RF_NAVI_LAYOUT);
}

// The layer command turns the selected objects over after the panel's own
// whole-layer step.
void TFormObject::Mirror(bool upsideDown) {
  CEditHost* edit = ActiveDocument() && PanelHost() ? PanelHost()->ActiveEditHost() : nullptr;
  if (edit == nullptr) return;
  // Zero is tested before the navigator flag is added; the other way round the test would always
  // pass.
  const TRefreshFlags flags = MirrorSelectedObjects(edit, nullptr, upsideDown);
  if (flags != 0) AfterCommand(flags | RF_NAVI_LAYOUT);
}

void TFormObject::Scale(bool fixed) {
  CMangaEngine* doc = ActiveDocument();
  if (doc == nullptr || PanelHost() == nullptr) return;
  std::string x, y;
  // The factors stay text on their way from the dialog to the operation, so parsing them and
  // dealing with bad input is left to ScaleSelectedObjects.
  if (!PanelHost()->AskObjectScale(fixed, x, y)) return;
  const TRefreshFlags flags = ScaleSelectedObjects(*doc, ActiveUndo(), x, y, fixed);
  if (flags != 0) AfterCommand(flags);
}

void TFormObject::Convert(EObjectConversion conversion) {
  CMangaEngine* doc = ActiveDocument();
  if (doc == nullptr) return;
  const CMangaControl* control = PanelHost() ? PanelHost()->Control() : nullptr;
  // Conversions to a frame take their line width from the tool settings, or 1.0 when there are
  // none. The value is passed for the other conversions too.
  const double frameWidth = control ? control->GetOptions().fillWidth : 1.0;
  const TRefreshFlags flags = ConvertCurrentObject(*doc, ActiveUndo(), conversion, frameWidth);
  if (flags != 0) AfterCommand(flags);
}

void TFormObject::ObjectConvertLineItemClick() { Convert(EObjectConversion::ToLine); }
void TFormObject::ObjectConvertStrokeItemClick() { Convert(EObjectConversion::ToStroke); }
void TFormObject::ObjectConvertPolygonItemClick() { Convert(EObjectConversion::ToPolygon); }
void TFormObject::ObjectConvertFrameItemClick() { Convert(EObjectConversion::ToFrame); }
void TFormObject::ObjectConvertFrameRectItemClick() { Convert(EObjectConversion::ToFrameRect); }

void TFormObject::ObjectConvertImageItemClick() {
  if (CMangaEngine* doc = ActiveDocument()) CopyObjectImageToClipboard(*doc);
}

void TFormObject::ObjectImportFileItemClick() {
  if (ActiveDocument() == nullptr) return;
  const QString path = QFileDialog::getOpenFileName(this, QString(), QString(), "RVL (*.rvl)");
  // The path is empty after Cancel. ImportFile is separate from the file dialog, so it can also be
  // called with a path that is already known.
  if (!path.isEmpty()) ImportFile(path.toStdString());
}

void TFormObject::ObjectExportItemClick() {
  if (ActiveDocument() == nullptr) return;
  QFileDialog dialog(this);
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setNameFilter(QString::fromUtf8("RVLファイル (*.rvl)"));
  // Qt adds this suffix when the typed name has none: "page" is saved as "page.rvl".
  dialog.setDefaultSuffix("rvl");
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return;
  ExportFile(dialog.selectedFiles().front().toStdString());
}

void TFormObject::ImportFile(const std::string& path) {
  CMangaEngine* doc = ActiveDocument();
  if (doc == nullptr) return;
  // The wait cursor covers just the reading, so it is gone before a message box asks for a click.
  const bool read = WithWaitCursor([&] {
    return ImportVectorLayer(*doc, ActiveUndo(), path,
                             PanelHost() ? PanelHost()->Fonts() : nullptr);
  });
  if (!read) {
    // The message is Shift-JIS, so the UTF-8 path is converted before it is joined on; mixed
    // encodings would garble the box.
    ShowMessageBox(this, GetMessageText(88) + "\n\n" + Utf8ToSjis(path), kMessageIconWarning,
                   kMessageButtonsOk);
    return;
  }
  // The view's vector layers are rebuilt before the redraw, or the window would be painted without
  // the imported objects.
  if (CMangaView* view = ActiveView()) view->UpdateVectorLayers(true, false, -1);
  if (PanelHost()) PanelHost()->RedrawActiveView();
  Refresh(RF_LAYER_LAYOUT | RF_NAVI_LAYOUT | RF_OBJECT_LAYOUT);
}

bool TFormObject::ExportFile(const std::string& path) {
  CMangaEngine* doc = ActiveDocument();
  if (doc == nullptr) return false;
  const bool written = WithWaitCursor([&] { return ExportVectorLayer(*doc, path); });
  if (!written) ShowMessageBox(this, GetMessageText(12), kMessageIconWarning, kMessageButtonsOk);
  // The user has been told about a failure by now; the result lets a caller know as well. Without
  // a document it is false and no message appears.
  return written;
}

void TFormObject::ObjectAddImageItemClick() {
  if (ActiveDocument() == nullptr) return;
  const QString path = QFileDialog::getOpenFileName(
      this, QString(), QString(),
      QString::fromUtf8("画像ファイル (*.bmp *.png *.jpeg *.jpg *.tga *.tif *.tiff);;PNG (*.png);;"
                        "BMP (*.bmp);;JPEG (*.jpg *.jpeg);;TGA (*.tga);;TIFF (*.tif *.tiff)"));
  if (!path.isEmpty()) AddImageFile(path.toStdString());
}

void TFormObject::AddImageFile(const std::string& path) {
  CMangaEngine* doc = ActiveDocument();
  if (doc == nullptr) return;
  const QFileInfo info(QString::fromStdString(path));
  CImage32 image;
  int dpi = 0;
  // The file type goes by the last suffix in lower case, so "Page.PNG" is loaded as "png". The
  // document isn't touched until the picture has been read.
  const bool loaded = WithWaitCursor(
      [&] { return LoadImageFile(image, path, info.suffix().toLower().toStdString(), dpi); });
  if (!loaded) {
    ShowMessageBox(this,
                   "\203t\203@\203C\203\213\202\314\223\307\202\335\215\236\202\335\202\311"
                   "\216\270\224s\202\265\202\334\202\265\202\275\n\n" +
                       Utf8ToSjis(path),
                   kMessageIconWarning, kMessageButtonsOk);
    return;
  }
  // A loaded file fills the 32-bit slot and the other two stay null. The object is given the
  // document's resolution, while a scanned picture keeps the one reported by the scanner.
  if (AddImageObject(*doc, ActiveUndo(), &image, nullptr, nullptr,
                     Utf8ToSjis(info.fileName().toStdString()), doc->GetDpi()) >= 0)
    RefreshAfterObjectChange();
}

// A scanned picture becomes an image object at the insert place, one undo
// step like a picture file.
void TFormObject::ObjectImportTwainItemClick() {
  CMangaEngine* doc = ActiveDocument();
  if (doc == nullptr || PanelHost() == nullptr) return;
  CImage32 image32;
  CImage8 image8;
  CImage1 image1;
  int depth = 0, dpi = 0;
  if (!PanelHost()->AcquireScannerImage(image32, image8, image1, depth, dpi)) return;
  // The depth decides which single buffer is handed on: depth 8 gives null, image8, null. The
  // buffers are locals, so they have to last until AddImageObject returns.
  if (AddImageObject(*doc, ActiveUndo(), depth == 32 ? &image32 : nullptr,
                     depth == 8 ? &image8 : nullptr, depth == 1 ? &image1 : nullptr,
                     GetMessageText(0), dpi) >= 0)
    RefreshAfterObjectChange();
}

void TFormObject::AddTextObject(int32_t x, int32_t y) {
  CMangaEngine* doc = ActiveDocument();
  if (doc == nullptr || PanelHost() == nullptr) return;
  // The host runs the editor and reports nothing back, so the refresh below happens whether or not
  // a text was added.
  PanelHost()->AddTextInEditor(*doc, x, y);
  RefreshAfterObjectChange();
}

void TFormObject::ObjectAddNameItemClick() {
  CMangaView* view = ActiveView();
  CMangaEngine* doc = view ? view->GetEngine() : nullptr;
  if (doc == nullptr) return;
  double x = 0, y = 0;
  view->GetViewCenter(x, y);
  // Makes a valid canvas coordinate from a double. A value that isn't finite becomes 0, and the
  // limit of 1e9 keeps the cast within int32_t, where overflow would be undefined. With limit
  // 2000, 2500.7 becomes 2500 and then 2000, and -3.5 becomes 0. The limit itself is allowed.
  const auto clampTo = [](double v, int32_t limit) {
    return std::clamp(int32_t(std::isfinite(v) ? std::clamp(v, -1e9, 1e9) : 0.0), 0, limit);
  };
  AddTextObject(clampTo(x, doc->GetWidth()), clampTo(y, doc->GetHeight()));
}

void TFormObject::ObjectPropertyItemClick() {
  // The current index is passed on unchecked: EditObjectProperties turns a negative one away on a
  // vector layer and doesn't look at it on the others.
  if (CMangaEngine* doc = ActiveDocument())
    if (CMangaLayer* layer = doc->GetCurrentLayer())
      EditObjectProperties(layer->GetVectorList().GetCurrentIndex());
}

bool TFormObject::PrepareHalftonePopup() {
  // Tells whether the popup may be shown and ticks its items on the way. False leaves the old
  // ticks, which does no harm as the menu then stays closed.
  CMangaSystem* system = PanelHost() ? PanelHost()->System() : nullptr;
  if (system == nullptr || !HalftonePopupApplies(ActiveDocument(), system->GetDither()))
    return false;
  for (int i = 0; i < 8; ++i)
    LineItems[size_t(i)]->setChecked(system->GetDither().GetLines() == 80 - 10 * i);
  return true;
}

void TFormObject::SetHalftoneLines(int32_t lines) {
  CMangaSystem* system = PanelHost() ? PanelHost()->System() : nullptr;
  if (system == nullptr) return;
  {
    CWaitCursorScope wait;
    // The gesk:: is needed, because inside this member the plain name would find the member itself
    // and not the free function.
    gesk::SetHalftoneLines(system->GetDither(), ActiveDocument(), lines);
  }
  Redraw();
}

void TFormObject::ClientMouseDown(int x, int y, int button) {
  // An open transform has to be finished first. If the host refuses, the press is dropped and
  // pressedButton stays as it was.
  if (PanelHost() && !PanelHost()->FinishTransform()) return;
  // Stored one higher, so that 0 can mean no button: left is 1, right 2, middle 3. PollHover
  // relies on the zero.
  pressedButton = button + 1;
  Refresh(listView_->MouseDown(Client, ActiveView(), x, y));
}

void TFormObject::ClientMouseMove(int x, int y) {
  listView_->MouseMove(Client, ActiveView(), x, y);
}

void TFormObject::ClientMouseUp(int, int) {
  // Gives the button number back; without a recorded press it is -1 and can't match the right
  // button. The field is cleared before the list is told, so hover polling is free again even if
  // the refresh takes a while.
  const int button = pressedButton - 1;
  pressedButton = 0;
  Refresh(listView_->MouseUp(Client, ActiveView(), ActiveUndo()));
  const bool ctrl = IsKeyDown(0x11);
  // The right button opens the popup, and so does Ctrl with another button. PrepareHalftonePopup
  // comes last in the test because it changes the ticks, and popup returns at once without waiting
  // for a choice.
  if ((button == 1 || ctrl) && PrepareHalftonePopup()) PopupMenu->popup(QCursor::pos());
}

void TFormObject::ClientDblClick() {
  // The list names the row that was hit, which need not be the current object; the property
  // dialogs therefore work with this index.
  const int index = listView_->DoubleClick(Client, ActiveView());
  CWaitCursorScope wait;
  EditObjectProperties(index);
}

}  // namespace gesk
