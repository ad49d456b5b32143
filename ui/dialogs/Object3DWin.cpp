/*
 * Edits a 3D scene in a window with a view on the left and a side column of tools, parameter pages
 * and object list on the right. The editor object holds the scene and carries out the changes; the
 * form turns menu, mouse, key and edit input into calls to it. When a call reports a change,
 * ShowObjectParams refills the page and Redraw or UpdateLayout renews the pictures. Controls are
 * filled inside Quietly, and handlers that test Filling() then do not apply the values again. A
 * scene enters through NewScene or LoadFromVector and goes back to a document object through
 * StoreToVector.
 */
#include "ui/dialogs/Object3DWin.h"

#include <QCursor>
#include <QFileDialog>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <map>

#include "base/NumberParse.h"
#include "base/SysHelpers.h"
#include "base/TextConvert.h"
#include "base/TextHelpers.h"
#include "document/MangaEngine.h"
#include "document/MangaVector.h"
#include "image/BlendKinds.h"
#include "image/BltParam.h"
#include "input/WaitCursor.h"
#include "platform/VirtualKeys.h"
#include "ui/dialogs/ModalSeam.h"
#include "ui/dialogs/Object3DPropertyWin.h"
#include "ui/dialogs/PaintBox.h"
#include "view/qt/QtImageDraw.h"
#include "view/qt/QtScrollBar.h"

namespace gesk {

TFormObject3D* FormObject3D = nullptr;

// One part of the editor's client area as the engine's window: the view and
// the list present their pictures here (in logical pixels, like the mouse).
// Neither draws guides, so only pictures are kept.
class CEditorSurface : public QWidget, public CWindowSurface {
 public:
  explicit CEditorSurface(QWidget* parent) : QWidget(parent) {}

  TSize ClientSize() const override { return {width(), height()}; }
  // Clips the source to the image and moves the target by the same amount: a source starting at x
  // = -5 and presented at x = 10 is drawn from image column 0 at x = 15. An empty rest is ignored.
  void Present(const CImageView& image, const NRECT& source, int x, int y) override {
    const int x0 = std::max(0, source.x), y0 = std::max(0, source.y);
    const int x1 = std::min(image.Width(), source.x + source.width);
    const int y1 = std::min(image.Height(), source.y + source.height);
    if (x1 <= x0 || y1 <= y0) return;
    // The piece keeps the image's address, not its pixels, so the image has to stay alive until
    // the piece is replaced or Forget takes it out.
    const TPiece piece{&image, NRECT(x0, y0, x1 - x0, y1 - y0), x + x0 - source.x,
                       y + y0 - source.y};
    const QRect place(piece.x, piece.y, piece.source.width, piece.source.height);
    // Pieces wholly under the new one go, which keeps the list from growing with each full redraw.
    // Partly covered ones stay and are painted first, because the list is in the order of
    // presenting.
    std::erase_if(pieces_, [&](const TPiece& p) {
      return place.contains(QRect(p.x, p.y, p.source.width, p.source.height));
    });
    pieces_.push_back(piece);
    // This only schedules the painting; paintEvent reads the image later and shows what it holds
    // by then.
    update(place);
  }
  // Matches by address, and has to run before such an image is destroyed, as paintEvent would
  // otherwise follow a dead pointer.
  void Forget(const CImageView& image) override {
    std::erase_if(pieces_, [&](const TPiece& p) { return p.image == &image; });
  }
  void DrawLine(int, int, int, int, Pixel32) override {}
  void DrawEllipse(int, int, int, int, Pixel32) override {}
  void DrawPolyline(const std::vector<TGuidePoint>&, Pixel32) override {}
  void SetPixel(int, int, Pixel32) override {}

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    for (const TPiece& p : pieces_)
      DrawImageRect(painter, p.x, p.y, *p.image, p.source.x, p.source.y, p.source.width,
                    p.source.height);
  }

 private:
  struct TPiece {
    // Not owned. The source rectangle is already clipped to the image, and x, y is where its
    // corner lands on the widget.
    const CImageView* image;
    NRECT source;
    int x, y;
  };
  std::vector<TPiece> pieces_;
};

namespace {

// The tool icons and axis marks are filled with this colour first; it stands for "no pixel", so no
// ink may use it.
constexpr uint32_t kKey = CScene3D::kIconKey;
constexpr uint32_t kInk = 0xFF202020;
constexpr int kToolWidth = 24;
constexpr int kScrollWidth = 16;

QString Utf8(const char* text) { return QString::fromUtf8(text); }
std::string Text(const QLineEdit* edit) { return edit->text().toStdString(); }
QString Q(const std::string& utf8) { return QString::fromStdString(utf8); }

// The client area: tells the form when its size changes.
class CClientArea : public QWidget {
 public:
  CClientArea(QWidget* parent, std::function<void()> resized)
      : QWidget(parent), resized_(std::move(resized)) {}

 protected:
  void resizeEvent(QResizeEvent*) override { resized_(); }

 private:
  std::function<void()> resized_;
};

// Points outside the image are dropped, so Line and the icon code need no clipping of their own.
void Pixel(CImage32& image, int x, int y, uint32_t colour) {
  if (x >= 0 && y >= 0 && x < image.Width() && y < image.Height())
    image.Pixels()[size_t(y) * size_t(image.Width()) + size_t(x)] = colour;
}

// Takes as many steps as the longer axis has and draws both ends. From (0, 10) to (6, 2) that is 8
// steps, and step 4 lands on (3, 6). When both ends are equal n is 0, and the test on n avoids a
// division by zero and draws the single point.
void Line(CImage32& image, int x0, int y0, int x1, int y1, uint32_t colour) {
  const int n = std::max(std::abs(x1 - x0), std::abs(y1 - y0));
  for (int i = 0; i <= n; ++i) {
    const int x = n ? x0 + (x1 - x0) * i / n : x0, y = n ? y0 + (y1 - y0) * i / n : y0;
    Pixel(image, x, y, colour);
  }
}

// The 12 x 12 type icons of the list: camera, box, plane, roof, stairway,
// model.
void DrawTypeIcon(CImage32& icon, int type) {
  icon.Resize(12, 12);
  icon.Fill(0xFFFFFFFF);
  switch (type) {
    case 0:  // camera
      icon.FillRect(1, 3, 8, 7, kInk);
      Line(icon, 9, 6, 11, 4, kInk);
      Line(icon, 9, 6, 11, 8, kInk);
      Line(icon, 11, 4, 11, 8, kInk);
      break;
    case 1:  // box
      icon.DrawRectFrame(1, 4, 7, 7, kInk, 255);
      Line(icon, 1, 4, 4, 1, kInk);
      Line(icon, 7, 4, 10, 1, kInk);
      Line(icon, 4, 1, 10, 1, kInk);
      Line(icon, 10, 1, 10, 7, kInk);
      Line(icon, 7, 10, 10, 7, kInk);
      break;
    case 2:  // plane
      Line(icon, 3, 3, 11, 3, kInk);
      Line(icon, 0, 9, 8, 9, kInk);
      Line(icon, 3, 3, 0, 9, kInk);
      Line(icon, 11, 3, 8, 9, kInk);
      break;
    case 3:  // roof
      Line(icon, 0, 10, 6, 2, kInk);
      Line(icon, 6, 2, 11, 10, kInk);
      Line(icon, 0, 10, 11, 10, kInk);
      break;
    case 4:  // stairway
      // Four steps, each a tread of two pixels and a riser of two: the first runs from (2, 10)
      // over (4, 10) to (4, 8), the last ends at (10, 2).
      for (int s = 0; s < 4; ++s) {
        Line(icon, 2 + 2 * s, 10 - 2 * s, 4 + 2 * s, 10 - 2 * s, kInk);
        Line(icon, 4 + 2 * s, 10 - 2 * s, 4 + 2 * s, 8 - 2 * s, kInk);
      }
      Line(icon, 1, 10, 2, 10, kInk);
      break;
    default:  // model
      // 32 points around the centre 5.5 with radius 4.5, so the circle spans pixels 1 to 10 of the
      // 12.
      for (int a = 0; a < 32; ++a) {
        const double t = a * 3.14159265358979 / 16;
        Pixel(icon, int(std::lround(5.5 + 4.5 * std::cos(t))),
              int(std::lround(5.5 + 4.5 * std::sin(t))), kInk);
      }
      Line(icon, 1, 6, 10, 6, kInk);
      break;
  }
}

// 5 x 7 letters for the axis marks.
void DrawAxisMark(CImage32& mark, int axis) {
  static const char* const kGlyphs[3][7] = {
      {"X...X", "X...X", ".X.X.", "..X..", ".X.X.", "X...X", "X...X"},
      {"X...X", "X...X", ".X.X.", "..X..", "..X..", "..X..", "..X.."},
      {"XXXXX", "....X", "...X.", "..X..", ".X...", "X....", "XXXXX"}};
  static const uint32_t kColours[3] = {0xFFE00000, 0xFF00A000, 0xFF0000E0 - 1};
  // The 5 x 7 letter sits at (2, 2), which leaves a margin of two pixels in the key colour on each
  // side: 2 + 5 + 2 = 9 and 2 + 7 + 2 = 11.
  mark.Resize(9, 11);
  mark.Fill(kKey);
  for (int y = 0; y < 7; ++y)
    for (int x = 0; x < 5; ++x)
      if (kGlyphs[axis][y][x] == 'X') Pixel(mark, 2 + x, 2 + y, kColours[axis]);
}

// The 24 x 20 tool icons: select, move, rotate.
void DrawToolIcon(CImage32& icon, int tool) {
  icon.Resize(kToolWidth, 20);
  icon.Fill(kKey);
  switch (tool) {
    case 0:  // arrow
      // Twelve rows that widen by one pixel every second row: row 0 is the single pixel at x = 8,
      // row 11 reaches x = 13. The two lines below add the shaft.
      for (int y = 0; y < 12; ++y) Line(icon, 8, 3 + y, 8 + y / 2, 3 + y, kInk);
      Line(icon, 11, 12, 14, 17, kInk);
      Line(icon, 12, 12, 15, 17, kInk);
      break;
    case 1:  // cross of arrows
      Line(icon, 12, 2, 12, 17, kInk);
      Line(icon, 4, 10, 20, 10, kInk);
      Line(icon, 12, 2, 9, 5, kInk);
      Line(icon, 12, 2, 15, 5, kInk);
      Line(icon, 12, 17, 9, 14, kInk);
      Line(icon, 12, 17, 15, 14, kInk);
      Line(icon, 4, 10, 7, 7, kInk);
      Line(icon, 4, 10, 7, 13, kInk);
      Line(icon, 20, 10, 17, 7, kInk);
      Line(icon, 20, 10, 17, 13, kInk);
      break;
    default:  // turning arrow
      // The angles 30, 31, 0 and 1 are left out, which opens the ring at its right end; the arrow
      // head is drawn there, at (18, 10).
      for (int a = 2; a < 30; ++a) {
        const double t = a * 3.14159265358979 / 16;
        Pixel(icon, int(std::lround(12 + 6 * std::cos(t))), int(std::lround(10 + 6 * std::sin(t))),
              kInk);
      }
      Line(icon, 18, 10, 16, 7, kInk);
      Line(icon, 18, 10, 20, 7, kInk);
      break;
  }
}

// Cursor values without a case of their own get the arrow.
int CursorShape(int32_t cursor) {
  switch (cursor) {
    case CObject3DEditor::kCursorHand:
      return Qt::PointingHandCursor;
    case CObject3DEditor::kCursorSizeAll:
      return Qt::SizeAllCursor;
    case CObject3DEditor::kCursorNo:
      return Qt::ForbiddenCursor;
    default:
      return Qt::ArrowCursor;
  }
}

// The virtual-key code of the keys the editor acts on.
int VirtualKeyOf(const QKeyEvent& event) {
  const int key = event.key();
  const bool pad = event.modifiers() & Qt::KeypadModifier;
  // For the digits both Qt and the virtual-key codes use the ASCII values, so a key of the main
  // row passes unchanged. On the keypad, 7 becomes VK_NUMPAD0 + 7.
  if (key >= Qt::Key_0 && key <= Qt::Key_9) return pad ? VK_NUMPAD0 + (key - Qt::Key_0) : key;
  switch (key) {
    case Qt::Key_PageUp:
      return VK_PRIOR;
    case Qt::Key_PageDown:
      return VK_NEXT;
    case Qt::Key_Plus:
      return pad ? VK_ADD : VK_OEM_PLUS;
    // Plus and equals share one key on many keyboards, so both give the same code and the user
    // need not hold Shift.
    case Qt::Key_Equal:
      return VK_OEM_PLUS;
    case Qt::Key_Minus:
      return pad ? VK_SUBTRACT : VK_OEM_MINUS;
    case Qt::Key_Up:
      return VK_UP;
    case Qt::Key_Down:
      return VK_DOWN;
    case Qt::Key_Left:
      return VK_LEFT;
    case Qt::Key_Right:
      return VK_RIGHT;
    case Qt::Key_Period:
      return pad ? VK_DECIMAL : VK_OEM_PERIOD;
    default:
      // 0 means the editor has no use for the key; keyPressEvent then leaves it to the base class.
      return 0;
  }
}

QLabel* PageLabel(QWidget* page, const char* name, const char* text, int x, int y, int w = 60) {
  return Place(new QLabel(Utf8(text), page), name, x, y, w, 18);
}

}  // namespace

TFormObject3D::TFormObject3D() : TDialogForm("TFormObject3D", "3D") {
  layout()->setContentsMargins(0, 0, 0, 0);
  layout()->setSpacing(0);
  // UpdateLayout reads SceneOverlayItem, so the menus have to exist before a layout can run.
  BuildMenus();
  // A hidden window is not laid out: resizes can arrive before the view and the list are ready,
  // and showEvent does the layout in any case.
  Client = new CClientArea(this, [this] {
    if (isVisible()) UpdateLayout();
  });
  Client->setObjectName("Client");
  // Leaves at least 200 pixels of width for the view, and below the pages room for two rows of the
  // list.
  Client->setMinimumSize(kPageControlWidth + 200, kPageControlHeight + kStripHeight + kPanelHeight +
                                                      2 * CMangaViewList3D::kRowH);
  static_cast<QVBoxLayout*>(layout())->addWidget(Client, 1);
  StatusBar = new QStatusBar(this);
  StatusBar->setObjectName("StatusBar");
  StatusBar->setSizeGripEnabled(false);
  StatusText = new QLabel(StatusBar);
  StatusText->setObjectName("StatusText");
  StatusBar->addWidget(StatusText, 1);
  StatusBar->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
  static_cast<QVBoxLayout*>(layout())->addWidget(StatusBar, 0);

  ViewSurface = viewWindow_ = new CEditorSurface(Client);
  ViewSurface->setObjectName("ViewSurface");
  SideSurface = sideWindow_ = new CEditorSurface(Client);
  SideSurface->setObjectName("SideSurface");
  // Without mouse tracking Qt sends moves only while a button is held, and the cursor, the status
  // text and the list would not follow a hovering pointer.
  for (QWidget* w : {static_cast<QWidget*>(ViewSurface), static_cast<QWidget*>(sideWindow_)}) {
    w->setMouseTracking(true);
    w->installEventFilter(this);
  }
  PageControl = new QTabWidget(sideWindow_);
  PageControl->setObjectName("PageControl");
  PageControl->setGeometry(0, kStripHeight, kPageControlWidth, kPageControlHeight);
  ScrollBar = new QScrollBar(Qt::Vertical, SideSurface);
  ScrollBar->setObjectName("ScrollBar");
  Panel = new QWidget(sideWindow_);
  Panel->setObjectName("Panel");
  BitBtnOk = Place(new QPushButton("OK", Panel), "BitBtnOk", kPageControlWidth - 96, 8, 88, 26);
  connect(BitBtnOk, &QPushButton::clicked, this, &QDialog::accept);
  scrollBar_ = std::make_unique<CQtScrollBar>(*ScrollBar);
  // The list is drawn by hand, so a moved scroll bar shows its effect only through a redraw.
  connect(ScrollBar, &QScrollBar::valueChanged, this, [this] { Redraw(); });
  BuildPages();

  // FormCreate.
  editor_.newColor = CObject3DEditor::kNewObjectColor;
  // The pictures are drawn before the list and the scene get their addresses below. Both are given
  // pointers to members of this form, so the arrays must not move or be replaced.
  BuildImages();
  list_.Setup(scrollBar_.get(), kPageControlHeight + kStripHeight);
  list_.SetObjects(&editor_.Objects());
  list_.SetScene(&editor_.Scene());
  for (int i = 0; i < 6; ++i) list_.SetIcon(i, &typeIcons_[size_t(i)]);
  for (int i = 0; i < 3; ++i) editor_.Scene().SetIcon(&axisMarks_[size_t(i)], i);
  toolStrip_.Resize(kPageControlWidth, kStripHeight);
  // One white pixel stands in until UpdateLayout builds the real overlay, so the image is never
  // empty when the view gets its address.
  overlay_.Resize(1, 1);
  overlay_.Fill(0xFFFFFFFF);
  view_ = std::make_unique<CScene3DView>(&editor_.Scene());
  PageControl->setTabVisible(CObject3DEditor::kPageBox, false);
  PageControl->setTabVisible(CObject3DEditor::kPagePlane, false);
  PageControl->setTabVisible(CObject3DEditor::kPageCamera, false);

  // The wheel moves the camera wherever the pointer is; OK also passes keys.
  std::vector<QWidget*> wheelOnly;
  // Runs after BuildPages, since it searches the finished pages. The step boxes and their buttons
  // are plain widgets and are found by their name prefix; a new control of another type gets no
  // hook unless it is added to this test.
  for (QWidget* w : PageControl->findChildren<QWidget*>()) {
    if (qobject_cast<QLineEdit*>(w) || qobject_cast<QSlider*>(w) || qobject_cast<QComboBox*>(w) ||
        qobject_cast<QCheckBox*>(w) || w->objectName().startsWith("UpDown"))
      wheelOnly.push_back(w);
  }
  hooks_.push_back(std::make_unique<CHookMessage>());
  hooks_.back()->Install(
      this, BitBtnOk,
      CHookMessage::kForwardWheel | CHookMessage::kForwardKeyDown | CHookMessage::kForwardKeyUp);
  for (QWidget* w : wheelOnly) {
    hooks_.push_back(std::make_unique<CHookMessage>());
    hooks_.back()->Install(this, w, CHookMessage::kForwardWheel);
  }

  // The cursor depends on the Alt key as well as on the pointer, and Alt can change without a
  // mouse move. So it is checked every 50 ms, but only between showEvent and hideEvent.
  Timer = new QTimer(this);
  Timer->setObjectName("Timer");
  Timer->setInterval(50);
  connect(Timer, &QTimer::timeout, this, [this] {
    if (isVisible()) UpdateCursor();
  });
  resize(960, 640);
  hover_ = CObject3DEditor::kHoverCamera;
  UpdateStatus();
}

// Members are destroyed before the base class deletes the child widgets. Client therefore goes
// first, while the view, the overlay and the tool strip that its surfaces point to still exist.
TFormObject3D::~TFormObject3D() {
  // The surfaces may still show the view's pictures.
  delete Client;
  // UpdateLayout tests this pointer, so a call after this point returns at once.
  Client = nullptr;
}

void TFormObject3D::BuildImages() {
  for (int i = 0; i < 6; ++i) DrawTypeIcon(typeIcons_[size_t(i)], i);
  for (int i = 0; i < 3; ++i) DrawAxisMark(axisMarks_[size_t(i)], i);
  for (int i = 0; i < 3; ++i) DrawToolIcon(toolIcons_[size_t(i)], i);
}

void TFormObject3D::BuildMenus() {
  MainMenu = new QMenuBar(this);
  MainMenu->setObjectName("MainMenu");
  layout()->setMenuBar(MainMenu);
  // Makes one named menu entry and connects it. The handler gets no checked state, so a checkable
  // entry has to read its own, as SceneOverlayItem does.
  const auto item = [this](QMenu* menu, const char* name, const char* text,
                           std::function<void()> handler, QKeySequence key = {}) {
    QAction* action = menu->addAction(Utf8(text));
    action->setObjectName(name);
    if (!key.isEmpty()) {
      action->setShortcut(key);
      action->setShortcutContext(Qt::WindowShortcut);
      addAction(action);  // the shortcut works in the editor only
    }
    connect(action, &QAction::triggered, this, [handler = std::move(handler)] { handler(); });
    return action;
  };
  ObjectItem = MainMenu->addMenu(Utf8("オブジェクト(&O)"));
  ObjectItem->setObjectName("ObjectItem");
  ObjectAddBoxItem = item(
      ObjectItem, "ObjectAddBoxItem", "ボックスの追加(&B)", [this] { AfterAdd(editor_.AddBox()); },
      QKeySequence("Ctrl+B"));
  ObjectAddPlaneItem = item(
      ObjectItem, "ObjectAddPlaneItem", "平面の追加(&P)", [this] { AfterAdd(editor_.AddPlane()); },
      QKeySequence("Ctrl+P"));
  ObjectAddRoofItem = item(
      ObjectItem, "ObjectAddRoofItem", "屋根の追加(&R)", [this] { AfterAdd(editor_.AddRoof()); },
      QKeySequence("Ctrl+R"));
  ObjectAddStairwayItem = item(
      ObjectItem, "ObjectAddStairwayItem", "階段の追加(&S)",
      [this] { AfterAdd(editor_.AddStairway()); }, QKeySequence("Ctrl+S"));
  ObjectAddFileItem = item(
      ObjectItem, "ObjectAddFileItem", "ファイルから追加(&F)...",
      [this] { ObjectAddFileItemClick(); }, QKeySequence("Ctrl+F"));
  ObjectItem->addSeparator();
  // With false the page is left as it is and only the pictures are renewed.
  ObjectGroundItem = item(
      ObjectItem, "ObjectGroundItem", "接地させる(&G)",
      [this] { AfterChange(editor_.Ground(), false); }, QKeySequence("Ctrl+G"));
  // Qt flips the check mark by itself on a click. The refill after the change calls
  // ObjectItemClick, which sets the mark from the editor's state again.
  ObjectBillboardItem = item(ObjectItem, "ObjectBillboardItem", "常に手前に向ける(&M)",
                             [this] { AfterChange(editor_.ToggleBillboard(), true); });
  ObjectBillboardItem->setCheckable(true);
  ObjectDupItem = item(ObjectItem, "ObjectDupItem", "複製(&C)",
                       [this] { AfterChange(editor_.Duplicate(), true); });
  ObjectConvertItem = ObjectItem->addMenu(Utf8("変換/変形(&T)"));
  ObjectConvertItem->setObjectName("ObjectConvertItem");
  ObjectConvertBoxItem = item(ObjectConvertItem, "ObjectConvertBoxItem", "ボックスに変換(&B)",
                              [this] { AfterChange(editor_.ConvertToBox(), true); });
  ObjectConvertPlaneItem = item(ObjectConvertItem, "ObjectConvertPlaneItem", "平面に変換(&P)",
                                [this] { AfterChange(editor_.ConvertToPlane(), true); });
  ObjectConvertRoofItem = item(ObjectConvertItem, "ObjectConvertRoofItem", "屋根に変換(&R)",
                               [this] { AfterChange(editor_.ConvertToRoof(), true); });
  ObjectConvertItem->addSeparator();
  ObjectConvertNormalItem = item(ObjectConvertItem, "ObjectConvertNormalItem", "法線を反転(&N)",
                                 [this] { AfterChange(editor_.FlipNormals(), true); });
  ObjectConvertXItem = item(ObjectConvertItem, "ObjectConvertXItem", "X軸で反転(&X)",
                            [this] { AfterChange(editor_.Mirror(0), true); });
  ObjectConvertYItem = item(ObjectConvertItem, "ObjectConvertYItem", "Y軸で反転(&Y)",
                            [this] { AfterChange(editor_.Mirror(1), true); });
  ObjectConvertZItem = item(ObjectConvertItem, "ObjectConvertZItem", "Z軸で反転(&Z)",
                            [this] { AfterChange(editor_.Mirror(2), true); });
  ObjectRotXItem = item(ObjectConvertItem, "ObjectRotXItem", "X軸を中心に90度回転(&1)...",
                        [this] { AfterChange(editor_.Rotate90(0), true); });
  ObjectRotYItem = item(ObjectConvertItem, "ObjectRotYItem", "Y軸を中心に90度回転(&2)...",
                        [this] { AfterChange(editor_.Rotate90(1), true); });
  ObjectRotZItem = item(ObjectConvertItem, "ObjectRotZItem", "Z軸を中心に90度回転(&3)...",
                        [this] { AfterChange(editor_.Rotate90(2), true); });
  ObjectItem->addSeparator();
  // A removal changes the number of rows, so the list is laid out again and not just redrawn.
  ObjectDeleteItem = item(ObjectItem, "ObjectDeleteItem", "削除(&D)", [this] {
    if (!editor_.Remove()) return;
    ShowObjectParams();
    UpdateLayout();
  });
  ObjectPropItem = item(ObjectItem, "ObjectPropItem", "プロパティ(&O)...", [this] {
    if (editor_.Current()) EditObjectProperties(editor_.Objects().GetActiveIndex());
  });
  connect(ObjectItem, &QMenu::aboutToShow, this, [this] { ObjectItemClick(); });

  // Unlike AfterChange this ignores the result, so the page and the view are renewed even when the
  // editor reports that nothing was done.
  const auto cameraDone = [this](bool) {
    ShowObjectParams();
    Redraw();
  };
  CameraItem = MainMenu->addMenu(Utf8("カメラ(&C)"));
  CameraItem->setObjectName("CameraItem");
  CameraAddItem = item(CameraItem, "CameraAddItem", "現在の視点を保存(&A)",
                       [this, cameraDone] { cameraDone(editor_.SaveCamera()); });
  CameraDefaultItem = item(
      CameraItem, "CameraDefaultItem", "標準カメラを設定(&C)",
      [this, cameraDone] { cameraDone(editor_.UseDefaultCamera()); }, QKeySequence("Ctrl+C"));
  CameraActiveItem = item(CameraItem, "CameraActiveItem", "オブジェクトに注目(&O)",
                          [this, cameraDone] { cameraDone(editor_.LookAtCurrent()); });
  CameraInitItem = item(CameraItem, "CameraInitItem", "カメラの初期化(&I)", [this, cameraDone] {
    editor_.InitCamera();
    cameraDone(true);
  });
  connect(CameraItem, &QMenu::aboutToShow, this, [this] { CameraItemClick(); });

  SceneItem = MainMenu->addMenu(Utf8("シーン(&S)"));
  SceneItem->setObjectName("SceneItem");
  // The switch itself lives in the scene. The mark in the menu is only a copy that SceneItemClick
  // renews when the menu opens.
  SceneCullingItem = item(SceneItem, "SceneCullingItem", "裏面を表示しない(&C)", [this] {
    editor_.Scene().SetCulling(!editor_.Scene().GetCulling());
    Redraw();
  });
  SceneShadowingItem = item(SceneItem, "SceneShadowingItem", "影を落とす(&S)", [this] {
    editor_.Scene().SetShadowing(!editor_.Scene().GetShadowing());
    Redraw();
  });
  SceneOverlayItem = item(
      SceneItem, "SceneOverlayItem", "キャンバスを重ねて表示(&O)",
      [this] {
        Redraw();
        // The view gets the address of overlay_, and UpdateLayout then fills that image to the
        // size of the view. A null background takes the canvas away again.
        view_->SetBackground(SceneOverlayItem->isChecked() ? &overlay_ : nullptr);
        UpdateLayout();
      },
      QKeySequence("Ctrl+O"));
  for (QAction* a : {SceneCullingItem, SceneShadowingItem, SceneOverlayItem}) a->setCheckable(true);
  connect(SceneItem, &QMenu::aboutToShow, this, [this] { SceneItemClick(); });
}

// The filter brings key releases in the edit to PageEditKeyUp. An edit made without this helper
// would show its text but not change the object.
QLineEdit* TFormObject3D::PageEdit(QWidget* page, const char* name, int x, int y, int w) {
  auto* edit = Place(new QLineEdit(page), name, x, y, w, 22);
  edit->installEventFilter(this);
  return edit;
}

// Two small buttons stacked in a 16 x 22 box that raise or lower the count in the edit by 1. The
// box is returned so that the pair can be disabled together.
QWidget* TFormObject3D::AddUpDown(QWidget* page, const char* name, QLineEdit* edit, int x, int y) {
  auto* box = Place(new QWidget(page), name, x, y, 16, 22);
  auto* up = Place(new QToolButton(box), (std::string(name) + "Up").c_str(), 0, 0, 16, 11);
  auto* down = Place(new QToolButton(box), (std::string(name) + "Down").c_str(), 0, 11, 16, 11);
  up->setArrowType(Qt::UpArrow);
  down->setArrowType(Qt::DownArrow);
  connect(up, &QToolButton::clicked, this, [this, edit] { StepCount(edit, 1); });
  connect(down, &QToolButton::clicked, this, [this, edit] { StepCount(edit, -1); });
  return box;
}

// The order of the page calls fixes the tab indices. ShowObjectParams compares these with the
// editor's page number, so a new page must keep them in step with the kPage constants.
void TFormObject3D::BuildPages() {
  const auto page = [this](const char* name, const char* caption) {
    auto* w = new QWidget;
    w->setObjectName(name);
    PageControl->addTab(w, Utf8(caption));
    return w;
  };
  TabCamera = page("TabCamera", "Camera");
  TabBox = page("TabBox", "Box");
  TabPlane = page("TabPlane", "Plane");
  TabRoof = page("TabRoof", "Roof");
  TabStairway = page("TabStairway", "Stairway");
  TabObj = page("TabObj", "Obj");

  // Camera.
  CheckBoxDefaultCamera =
      Place(new QCheckBox(Utf8("標準カメラ"), TabCamera), "CheckBoxDefaultCamera", 8, 8, 200, 20);
  PageLabel(TabCamera, "LabelCameraAngle", "画角", 8, 38, 40);
  TrackBarCameraAngle =
      Place(new QSlider(Qt::Horizontal, TabCamera), "TrackBarCameraAngle", 48, 36, 130, 22);
  TrackBarCameraAngle->setRange(30, 130);
  TrackBarCameraAngle->setTickInterval(10);
  TrackBarCameraAngle->setTickPosition(QSlider::TicksBelow);
  // Set before the signal is connected, so building the page applies nothing to the scene.
  TrackBarCameraAngle->setValue(90);
  LabelCameraAngleValue = PageLabel(TabCamera, "LabelCameraAngleValue", "90 deg", 182, 38, 50);
  PageLabel(TabCamera, "LabelCameraRot", "傾き", 8, 70, 40);
  TrackBarCameraRot =
      Place(new QSlider(Qt::Horizontal, TabCamera), "TrackBarCameraRot", 48, 68, 130, 22);
  TrackBarCameraRot->setRange(-180, 180);
  TrackBarCameraRot->setTickInterval(30);
  TrackBarCameraRot->setTickPosition(QSlider::TicksBelow);
  LabelCameraRotValue = PageLabel(TabCamera, "LabelCameraRotValue", "0 deg", 182, 70, 50);
  ButtonCameraUpdate =
      Place(new QPushButton(Utf8("更新"), TabCamera), "ButtonCameraUpdate", 8, 104, 80, 26);
  // setValue sends valueChanged too. Without the Filling test, showing a camera would write the
  // slider's whole numbers back into it.
  connect(TrackBarCameraAngle, &QSlider::valueChanged, this, [this] {
    if (Filling()) return;
    ApplyCameraParams();
    UpdateCameraButton();
  });
  connect(TrackBarCameraRot, &QSlider::valueChanged, this, [this] {
    if (Filling()) return;
    ApplyCameraParams();
    UpdateCameraButton();
  });
  // clicked comes from the user and not from setChecked, so this handler needs no Filling test.
  connect(CheckBoxDefaultCamera, &QCheckBox::clicked, this, [this] {
    ApplyCameraParams();
    ShowObjectParams();
  });
  connect(ButtonCameraUpdate, &QPushButton::clicked, this, [this] {
    if (!editor_.UpdateSavedCamera()) return;
    ShowObjectParams();
    Redraw();
  });

  // Sizes and divisions shared by box, roof and stairway.
  struct TSized {
    QLineEdit *x, *y, *z, *divLong, *divShort;
    QLabel* longLabel;
    QWidget *upLong, *upShort;
  };
  // Builds the rows that these pages have in common and forms the object names from the prefix:
  // "Box" gives EditBoxX and UpDownBoxDivLong. Without a height, s.y stays null and the Z edit
  // moves from x = 136 to 72 to close the gap.
  const auto sized = [this](QWidget* tab, const char* prefix, bool withY) {
    TSized s{};
    const std::string p(prefix);
    PageLabel(tab, (p + "LabelSize").c_str(), "サイズ/XYZ (cm)", 8, 6, 200);
    s.x = PageEdit(tab, ("Edit" + p + "X").c_str(), 8, 26);
    s.y = withY ? PageEdit(tab, ("Edit" + p + "Y").c_str(), 72, 26) : nullptr;
    s.z = PageEdit(tab, ("Edit" + p + "Z").c_str(), withY ? 136 : 72, 26);
    s.longLabel = PageLabel(tab, ("Label" + p + "Long").c_str(), "分割 (長辺)", 8, 58, 80);
    s.divLong = PageEdit(tab, ("Edit" + p + "DivLong").c_str(), 90, 56, 44);
    s.upLong = AddUpDown(tab, ("UpDown" + p + "DivLong").c_str(), s.divLong, 134, 56);
    PageLabel(tab, ("Label" + p + "Short").c_str(), "分割 (短辺)", 8, 86, 80);
    s.divShort = PageEdit(tab, ("Edit" + p + "DivShort").c_str(), 90, 84, 44);
    s.upShort = AddUpDown(tab, ("UpDown" + p + "DivShort").c_str(), s.divShort, 134, 84);
    return s;
  };
  TSized box = sized(TabBox, "Box", true);
  EditBoxX = box.x, EditBoxY = box.y, EditBoxZ = box.z;
  EditBoxDivLong = box.divLong, EditBoxDivShort = box.divShort;
  LabelBoxLong = box.longLabel, UpDownBoxDivLong = box.upLong, UpDownBoxDivShort = box.upShort;

  TSized plane = sized(TabPlane, "Plane", false);
  EditPlaneX = plane.x, EditPlaneZ = plane.z;
  EditPlaneDivLong = plane.divLong, EditPlaneDivShort = plane.divShort;
  LabelPlaneLong = plane.longLabel, UpDownPlaneDivLong = plane.upLong;
  UpDownPlaneDivShort = plane.upShort;
  LabelPlaneLongValue = PageLabel(TabPlane, "LabelPlaneLongValue", "", 156, 58, 76);
  LabelPlaneShortValue = PageLabel(TabPlane, "LabelPlaneShortValue", "", 156, 86, 76);
  ComboBoxPlaneTemplate = Place(new QComboBox(TabPlane), "ComboBoxPlaneTemplate", 8, 116, 120, 22);
  for (const char* t : {"四畳半", "六畳", "八畳", "4x4m", "16x16m"})
    ComboBoxPlaneTemplate->addItem(Utf8(t));
  // activated comes only for a choice of the user, so resetting the box to -1 in ShowObjectParams
  // applies no template.
  connect(ComboBoxPlaneTemplate, qOverload<int>(&QComboBox::activated), this, [this](int index) {
    if (!editor_.ApplyPlaneTemplate(index)) return;
    ShowObjectParams();
    Redraw();
  });

  TSized roof = sized(TabRoof, "Roof", true);
  EditRoofX = roof.x, EditRoofY = roof.y, EditRoofZ = roof.z;
  EditRoofDivLong = roof.divLong, EditRoofDivShort = roof.divShort;
  LabelRoofLong = roof.longLabel, UpDownRoofDivLong = roof.upLong;
  UpDownRoofDivShort = roof.upShort;
  PageLabel(TabRoof, "LabelRoofCenter", "棟の位置", 8, 118, 60);
  TrackBarRoofCenter =
      Place(new QSlider(Qt::Horizontal, TabRoof), "TrackBarRoofCenter", 70, 116, 110, 22);
  // The slider counts hundredths: 50 stands for 0.5, the middle.
  TrackBarRoofCenter->setRange(0, 100);
  TrackBarRoofCenter->setValue(50);
  LabelRoofCenterValue = PageLabel(TabRoof, "LabelRoofCenterValue", "0.5", 184, 118, 40);
  // true keeps the page from being refilled while the user drags the slider.
  connect(TrackBarRoofCenter, &QSlider::valueChanged, this, [this] {
    if (!Filling()) ApplyRoofParams(true);
  });

  TSized stair = sized(TabStairway, "Stairway", true);
  EditStairwayX = stair.x, EditStairwayY = stair.y, EditStairwayZ = stair.z;
  EditStairwayDivLong = stair.divLong, EditStairwayDivShort = stair.divShort;
  LabelStairwayLong = stair.longLabel, UpDownStairwayDivLong = stair.upLong;
  UpDownStairwayDivShort = stair.upShort;
  PageLabel(TabStairway, "LabelStairwayStep", "段数", 8, 118, 80);
  EditStairwayStep = PageEdit(TabStairway, "EditStairwayStep", 90, 116, 44);
  UpDownStairwayStep = AddUpDown(TabStairway, "UpDownStairwayStep", EditStairwayStep, 134, 116);

  PageLabel(TabObj, "LabelObjSize", "サイズ/XYZ (cm)", 8, 6, 200);
  EditObjX = PageEdit(TabObj, "EditObjX", 8, 26);
  EditObjY = PageEdit(TabObj, "EditObjY", 72, 26);
  EditObjZ = PageEdit(TabObj, "EditObjZ", 136, 26);
  CheckBoxObjAspect =
      Place(new QCheckBox(Utf8("比率を固定する"), TabObj), "CheckBoxObjAspect", 8, 56, 200, 20);
  CheckBoxObjAspect->setChecked(true);
}

// The editor sets the placement first, as the viewport is taken from it. The tool stays the one
// last chosen, while LoadFromVector goes back to selecting.
void TFormObject3D::NewScene() {
  editor_.NewScene();
  view_->SetViewport(NRECT(0, 0, editor_.placement.width, editor_.placement.height));
  ShowObjectParams();
  UpdateLayout();
}

void TFormObject3D::LoadFromVector(CMangaVector& object) {
  // Stands in for an object without a 3D list, which then opens as a scene without objects. It is
  // static, so the reference passed to Load stays valid.
  static const CObjects3DList kEmpty;
  const CObjects3DList* objects = object.GetObjects3D();
  editor_.Load(objects ? *objects : kEmpty, object.GetCamera3D(), object.GetRect());
  view_->SetViewport(NRECT(0, 0, editor_.placement.width, editor_.placement.height));
  view_->SetMode(CScene3DView::kModeSelect);
  ShowObjectParams();
  UpdateLayout();
}

void TFormObject3D::StoreToVector(CMangaVector& object) {
  // Only a 3D scene object has a list to take the scene.
  if (object.GetObjects3D() == nullptr) return;
  editor_.Store(*object.GetObjects3D(), object.GetCamera3D());
}

// Splits the client into the view on the left and a side column of fixed width, then places strip,
// pages, list and OK panel from top to bottom. Sizes are held at 1 or more, so a tiny window never
// asks for an empty picture. It must run again after a change of window size, number of objects or
// overlay.
void TFormObject3D::UpdateLayout() {
  if (Client == nullptr) return;
  viewWidth_ = std::max(Client->width() - kPageControlWidth, 1);
  viewHeight_ = std::max(Client->height(), 1);
  ViewSurface->setGeometry(0, 0, viewWidth_, viewHeight_);
  SideSurface->setGeometry(viewWidth_, 0, kPageControlWidth, viewHeight_);
  const NRECT& p = editor_.placement;
  // The overlay is made for the current size of the view and so is built anew with each layout,
  // before the view is resized. Without an active document overlay_ keeps its last content.
  if (SceneOverlayItem->isChecked() && p.width > 0 && p.height > 0) {
    const CMangaEngine* doc = activeDocument ? activeDocument() : nullptr;
    if (doc) {
      CWaitCursorScope wait;
      CObject3DEditor::BuildOverlay(*doc, p, viewWidth_, viewHeight_, overlay_);
    }
  }
  view_->Resize(*viewWindow_, viewWidth_, viewHeight_);
  const int listTop = kPageControlHeight + kStripHeight;
  // The list takes the height that strip, pages and panel leave over.
  const int listH = std::max(viewHeight_ - kPageControlHeight - kPanelHeight - kStripHeight, 1);
  const int listW = kPageControlWidth - kScrollWidth;
  ScrollBar->setGeometry(listW, listTop, kScrollWidth, listH);
  Panel->setGeometry(0, viewHeight_ - kPanelHeight, kPageControlWidth, kPanelHeight);
  list_.Resize(sideWindow_, listW, listH);
  DrawPanels();
}

// Calls before the window is shown do nothing, which lets commands and loading use it freely;
// showEvent draws once the window is visible.
void TFormObject3D::Redraw() {
  if (!isVisible()) return;
  view_->Draw(*viewWindow_);
  DrawPanels();
}

// Presents the view's picture without calling its Draw; after a change of the scene Redraw has to
// be used instead.
void TFormObject3D::DrawPanels() {
  view_->Present(*viewWindow_);
  list_.Draw(sideWindow_);
  // The tool strip: the current tool bright, the others washed dark.
  FillCheckerCells(toolStrip_, NRECT(0, 0, toolStrip_.Width(), toolStrip_.Height()), 0xFFFFFFFF,
                   0xFFE8E8E8, 5);
  // Pixels in the key colour are skipped, so the checkerboard shows through around the ink of the
  // icons.
  TBltParam32 key;
  key.kind = BltKind::kColorKey;
  key.key = kKey;
  for (int i = 0; i < 3; ++i) {
    toolStrip_.BlitImage(key, i * kToolWidth, 0, toolIcons_[size_t(i)]);
    if (i != view_->GetMode())
      toolStrip_.BlendRect(i * kToolWidth, 0, kToolWidth, kStripHeight, 0xFF000000, 64);
  }
  toolStrip_.DrawToWindowAt(*sideWindow_, 0, 0);
}

// The old text stays when there is no current object, when the pointer is over the side column or
// when the editor has nothing to say.
void TFormObject3D::UpdateStatus() {
  if (editor_.Current() == nullptr || mouseX_ >= viewWidth_) return;
  const std::string text = editor_.StatusText(IsKeyDown(VK_MENU), hover_, view_->GetMode());
  if (!text.empty()) StatusText->setText(Q(text));
}

// Works from the last recorded pointer position, so the timer can call it without a mouse event.
void TFormObject3D::UpdateCursor() {
  const int32_t c = editor_.CursorFor(InView(mouseX_), IsKeyDown(VK_MENU), view_->GetMode());
  ViewSurface->setCursor(QCursor(Qt::CursorShape(CursorShape(c))));
}

// x counts across both surfaces, with the side column starting at viewWidth_. A press in the view
// ends early; one in the side column goes on to the strip and the list.
void TFormObject3D::FormMouseDown(int x, int y, int button) {
  button_ = button;
  CObjects3DList& objects = editor_.Objects();
  // A press can change the selection in the view or in the list. Comparing the active index before
  // and after refills the page only when it did.
  const int32_t before = objects.GetActiveIndex();
  if (InView(x)) {
    view_->MouseDown(*viewWindow_, x, y, button);
    if (objects.GetActiveIndex() != before) {
      ShowObjectParams();
      list_.Draw(sideWindow_);
    }
    return;
  }
  const int sx = x - viewWidth_;
  if (y < kStripHeight) {
    // Each tool is 24 pixels wide: sx = 50 gives tool 2, and from 72 on there is no tool, so the
    // mode stays.
    const int mode = sx / kToolWidth;
    if (mode >= 0 && mode <= 2) {
      view_->SetMode(mode);
      StatusText->setText(Utf8(CObject3DEditor::ToolText(mode)));
    }
  }
  // The list sees presses on the strip as well, with y counted from the top of the side column;
  // the last argument is true for the right and middle buttons.
  list_.MouseDown(sideWindow_, sx, y, button != 0);
  if (objects.GetActiveIndex() != before) ShowObjectParams();
  CWaitCursorScope wait;
  Redraw();
}

void TFormObject3D::FormMouseMove(int x, int y) {
  // Stored first, because UpdateCursor and UpdateStatus below read the position from here.
  mouseX_ = x;
  mouseY_ = y;
  UpdateCursor();
  // The view also gets moves over the side column, so that a drag begun in the view can go on when
  // the pointer leaves it.
  const int32_t r = view_->MouseMove(*viewWindow_, x, y);
  // Results other than turned and refused, plain hovering included, count as moving the camera for
  // the status text.
  hover_ = r == CScene3DView::kTurned    ? CObject3DEditor::kHoverTurn
           : r == CScene3DView::kRefused ? CObject3DEditor::kHoverRefused
                                         : CObject3DEditor::kHoverCamera;
  UpdateStatus();
  if (!InView(x)) {
    list_.MouseMove(x - viewWidth_, y);
    list_.Draw(sideWindow_);
  }
}

void TFormObject3D::FormMouseUp(int x, int) {
  // Told wherever the button is released, because a drag begun in the view may end over the side
  // column.
  view_->MouseUp();
  if (!InView(x)) {
    list_.MouseUp(sideWindow_);
    Redraw();
  }
  UpdateCameraButton();
  // A turn may have ended as refused; the release puts the hint for turning back.
  if (view_->GetMode() == CScene3DView::kModeRotate) {
    hover_ = CObject3DEditor::kHoverTurn;
    UpdateStatus();
  }
}

// The wheel turned towards the user zooms in. Zooming changes the point of view, so the update
// button of a saved camera is checked again.
void TFormObject3D::FormMouseWheel(bool down) {
  if (down)
    view_->ZoomIn(*viewWindow_);
  else
    view_->ZoomOut(*viewWindow_);
  UpdateStatus();
  UpdateCameraButton();
}

// The view sees the key first, then 1, 2 and 3 of the main row or keypad choose the tool: '2'
// gives mode 1. A digit that is still held counts as well when another key arrives, and the lowest
// one wins.
void TFormObject3D::FormKeyDown(int virtualKey) {
  view_->KeyDown(*viewWindow_, virtualKey);
  for (int mode = 0; mode < 3; ++mode) {
    const int main = '1' + mode, pad = VK_NUMPAD0 + 1 + mode;
    if (virtualKey == main || virtualKey == pad || IsKeyDown(main) || IsKeyDown(pad)) {
      view_->SetMode(mode);
      StatusText->setText(Utf8(CObject3DEditor::ToolText(mode)));
      Redraw();
      break;
    }
  }
}

void TFormObject3D::FormDblClick(int x, int) {
  if (InView(x)) return;
  // A negative row means the double click hit no object.
  const int row = list_.DoubleClick(sideWindow_);
  if (row >= 0) EditObjectProperties(row);
}

void TFormObject3D::EditObjectProperties(int32_t index) {
  CObject3D* o = editor_.Objects().GetObject3DAt(index);
  if (o == nullptr || FormObject3DProperty == nullptr) return;
  // The dialog writes a picked colour straight into the object, so the old state is kept here for
  // Cancel.
  const uint32_t colour = o->GetColor();
  const CVector3D position = o->position;
  TFormObject3DProperty& dialog = *FormObject3DProperty;
  dialog.ShowObject(o);
  // The texts as filled in, to tell later which edits the user really changed.
  const QString shown[3] = {dialog.EditBoxX->text(), dialog.EditBoxY->text(),
                            dialog.EditBoxZ->text()};
  dialog.BitBtnOk->setEnabled(!dialog.EditName->text().isEmpty());
  dialog.BitBtnCancel->setEnabled(true);
  // The callback holds this form while the dialog object lives on after the call, so it is cleared
  // again below on both ways out.
  dialog.onPicked = [this] { Redraw(); };
  if (dialog.ShowModal() == mrOk) {
    o->name = Utf8ToSjis(dialog.EditName->text().toStdString());
    // A camera has no colour to take for later objects.
    if (dialog.LabelColor->isEnabled()) editor_.newColor = dialog.Color();
    // Edits left as shown keep the exact position (they show it rounded); an
    // emptied edit is no number, not 0.
    QLineEdit* edits[3] = {dialog.EditBoxX, dialog.EditBoxY, dialog.EditBoxZ};
    // Starts from the exact values: a position of 12.34 shown as "12.3" stays 12.34 if untouched,
    // and typing 12.5 replaces it. Disabled edits mean the object cannot be moved.
    double v[3] = {position.x, position.y, position.z};
    bool ok = dialog.EditBoxX->isEnabled();
    for (int i = 0; i < 3 && ok; ++i)
      if (edits[i]->text() != shown[i])
        ok = !edits[i]->text().isEmpty() && TryParseDouble(edits[i]->text().toStdString(), v[i]);
    // All three or nothing: one edit that is no number leaves the whole position unchanged.
    if (ok) o->position = CVector3D(v[0], v[1], v[2]);
  } else {
    o->SetColor(colour);
    o->position = position;
  }
  dialog.onPicked = nullptr;
  Redraw();
}

// setText makes no key release, so the handler is called by hand. The key code 0 does no harm,
// since count edits apply without looking at the key.
void TFormObject3D::StepCount(QLineEdit* edit, int delta) {
  edit->setText(QString::number(CObject3DEditor::StepCount(Text(edit), delta)));
  PageEditKeyUp(edit, 0);
}

// Size edits wait for a key that AppliesOnKeyUp accepts, while counts apply on each key release.
// Then the edit decides which object kind is written.
void TFormObject3D::PageEditKeyUp(QLineEdit* edit, int virtualKey) {
  if (Filling()) return;
  const bool size = edit == EditBoxX || edit == EditBoxY || edit == EditBoxZ ||
                    edit == EditPlaneX || edit == EditPlaneZ || edit == EditRoofX ||
                    edit == EditRoofY || edit == EditRoofZ || edit == EditStairwayX ||
                    edit == EditStairwayY || edit == EditStairwayZ || edit == EditObjX ||
                    edit == EditObjY || edit == EditObjZ;
  if (size && !CObject3DEditor::AppliesOnKeyUp(virtualKey)) return;
  if (edit == EditObjX || edit == EditObjY || edit == EditObjZ) {
    const int axis = edit == EditObjX ? 0 : edit == EditObjY ? 1 : 2;
    if (CheckBoxObjAspect->isChecked()) {
      std::string shown[3];
      // With the ratio fixed, the typed size gives the other two. Only those are overwritten, so
      // the edit in use keeps its text at this step, and an empty first result means there is
      // nothing to show.
      if (editor_.EditMeshSize(axis, Text(edit), true, shown) && !shown[0].empty()) {
        QLineEdit* edits[3] = {EditObjX, EditObjY, EditObjZ};
        Quietly([&] {
          for (int i = 0; i < 3; ++i)
            if (i != axis) edits[i]->setText(Q(shown[i]));
        });
      }
    }
    // Runs after the other two edits are filled, because it reads all three.
    ApplyMeshSize();
    return;
  }
  // The page is recognised as the direct parent of the edit, so an edit placed inside a further
  // container would apply nothing.
  if (edit->parentWidget() == TabBox)
    ApplyBoxParams();
  else if (edit->parentWidget() == TabPlane)
    ApplyPlaneParams();
  else if (edit->parentWidget() == TabRoof)
    ApplyRoofParams();
  else if (edit->parentWidget() == TabStairway)
    ApplyStairwayParams();
}

// When the editor refuses the texts they stay as typed. After a success the page is filled again
// and shows the values as the editor holds them.
void TFormObject3D::ApplyBoxParams() {
  if (!editor_.ApplyBox(Text(EditBoxX), Text(EditBoxY), Text(EditBoxZ), Text(EditBoxDivLong),
                        Text(EditBoxDivShort)))
    return;
  ShowObjectParams();
  Redraw();
}

void TFormObject3D::ApplyPlaneParams() {
  if (!editor_.ApplyPlane(Text(EditPlaneX), Text(EditPlaneZ), Text(EditPlaneDivLong),
                          Text(EditPlaneDivShort)))
    return;
  ShowObjectParams();
  Redraw();
}

// The slider passes fromTrackBar, and then only its label is renewed; refilling would set the
// slider again in the middle of a drag. The label shows hundredths as a fraction: 35 becomes 0.35.
void TFormObject3D::ApplyRoofParams(bool fromTrackBar) {
  if (!editor_.ApplyRoof(Text(EditRoofX), Text(EditRoofY), Text(EditRoofZ),
                         TrackBarRoofCenter->value(), Text(EditRoofDivLong),
                         Text(EditRoofDivShort)))
    return;
  LabelRoofCenterValue->setText(Q(RealToFixedString(TrackBarRoofCenter->value() * 0.01, 2)));
  if (!fromTrackBar) ShowObjectParams();
  Redraw();
}

void TFormObject3D::ApplyStairwayParams() {
  if (!editor_.ApplyStairway(Text(EditStairwayX), Text(EditStairwayY), Text(EditStairwayZ),
                             Text(EditStairwayStep), Text(EditStairwayDivLong),
                             Text(EditStairwayDivShort)))
    return;
  ShowObjectParams();
  Redraw();
}

void TFormObject3D::ApplyMeshSize() {
  if (!editor_.ApplyMeshSize(Text(EditObjX), Text(EditObjY), Text(EditObjZ))) return;
  ShowObjectParams();
  Redraw();
}

// Renews the two labels itself and leaves the page alone, since it mostly runs while a slider is
// being dragged.
void TFormObject3D::ApplyCameraParams() {
  if (!editor_.ApplyCamera(TrackBarCameraAngle->value(), TrackBarCameraRot->value(),
                           CheckBoxDefaultCamera->isChecked()))
    return;
  LabelCameraAngleValue->setText(QString::number(TrackBarCameraAngle->value()) + " deg");
  LabelCameraRotValue->setText(QString::number(TrackBarCameraRot->value()) + " deg");
  Redraw();
}

// The button sits on the camera page, so its state matters only while a camera is the current
// object.
void TFormObject3D::UpdateCameraButton() {
  const CObject3D* o = editor_.Current();
  if (o == nullptr || o->GetType() != CObject3D::kCamera) return;
  ButtonCameraUpdate->setEnabled(editor_.CameraButtonEnabled());
}

void TFormObject3D::ShowObjectParams() {
  // The shortcuts act through the menu items: their enabling follows every
  // change of the list and the selection, not only the menus' opening.
  ObjectItemClick();
  CameraItemClick();
  if (editor_.Current() == nullptr) return;
  CWaitCursorScope wait;
  // One snapshot of the current object's values, so the page is filled from a single state.
  const CObject3DEditor::TParams p = editor_.Params();
  Quietly([&] {
    // Leaves just the tab of the current object's kind; a page number below 0 hides them all, and
    // no tab is selected further down.
    for (int i = 0; i < PageControl->count(); ++i) PageControl->setTabVisible(i, i == p.page);
    // Label, edit and step box of the long side are switched together, so a disabled count cannot
    // be changed by its buttons. The short side stays usable.
    const auto counts = [&p](QLineEdit* divLong, QLineEdit* divShort, QLabel* label,
                             QWidget* upDown) {
      divLong->setText(QString::number(p.divLong));
      divShort->setText(QString::number(p.divShort));
      for (QWidget* w : {static_cast<QWidget*>(label), static_cast<QWidget*>(divLong), upDown})
        w->setEnabled(p.longEnabled);
    };
    switch (p.page) {
      case CObject3DEditor::kPageCamera:
        CheckBoxDefaultCamera->setChecked(p.defaultCamera);
        CheckBoxDefaultCamera->setEnabled(p.defaultEnabled);
        TrackBarCameraAngle->setValue(p.cameraAngle);
        TrackBarCameraRot->setValue(p.cameraRoll);
        // Read back from the slider, which holds the value within its range: an angle of 140 would
        // be shown as 130.
        LabelCameraAngleValue->setText(QString::number(TrackBarCameraAngle->value()) + " deg");
        LabelCameraRotValue->setText(QString::number(TrackBarCameraRot->value()) + " deg");
        break;
      case CObject3DEditor::kPageBox:
        EditBoxX->setText(Q(p.x));
        EditBoxY->setText(Q(p.y));
        EditBoxZ->setText(Q(p.z));
        counts(EditBoxDivLong, EditBoxDivShort, LabelBoxLong, UpDownBoxDivLong);
        break;
      case CObject3DEditor::kPagePlane:
        // A template is a command, not a property of the plane. With no entry selected the box
        // claims no match.
        ComboBoxPlaneTemplate->setCurrentIndex(-1);
        EditPlaneX->setText(Q(p.x));
        EditPlaneZ->setText(Q(p.z));
        counts(EditPlaneDivLong, EditPlaneDivShort, LabelPlaneLong, UpDownPlaneDivLong);
        LabelPlaneLongValue->setText(Q(p.planeLong));
        LabelPlaneShortValue->setText(Q(p.planeShort));
        break;
      case CObject3DEditor::kPageRoof:
        EditRoofX->setText(Q(p.x));
        EditRoofY->setText(Q(p.y));
        EditRoofZ->setText(Q(p.z));
        TrackBarRoofCenter->setValue(p.roofCenter);
        LabelRoofCenterValue->setText(Q(p.roofCenterText));
        counts(EditRoofDivLong, EditRoofDivShort, LabelRoofLong, UpDownRoofDivLong);
        break;
      case CObject3DEditor::kPageStairway:
        EditStairwayX->setText(Q(p.x));
        EditStairwayY->setText(Q(p.y));
        EditStairwayZ->setText(Q(p.z));
        counts(EditStairwayDivLong, EditStairwayDivShort, LabelStairwayLong, UpDownStairwayDivLong);
        EditStairwayStep->setText(QString::number(p.steps));
        break;
      case CObject3DEditor::kPageObj:
        EditObjX->setText(Q(p.x));
        EditObjY->setText(Q(p.y));
        EditObjZ->setText(Q(p.z));
        break;
      default:
        break;
    }
    if (p.page >= 0) PageControl->setCurrentIndex(p.page);
  });
  if (p.page == CObject3DEditor::kPageCamera) UpdateCameraButton();
}

// A new object adds a row and becomes visible on its page, so both the parameters and the layout
// are renewed; a refused addition changes nothing.
void TFormObject3D::AfterAdd(bool added) {
  if (!added) return;
  ShowObjectParams();
  UpdateLayout();
}

// For changes that keep the number of rows, where a redraw is enough.
void TFormObject3D::AfterChange(bool changed, bool showParams) {
  if (!changed) return;
  if (showParams) ShowObjectParams();
  Redraw();
}

// Sets the entries from one answer of the editor. It runs when the menu opens and also from
// ShowObjectParams, because a disabled entry blocks its shortcut too.
void TFormObject3D::ObjectItemClick() {
  const CObject3DEditor::TObjectMenu m = editor_.ObjectMenu();
  for (QAction* a :
       {ObjectAddBoxItem, ObjectAddPlaneItem, ObjectAddRoofItem, ObjectAddStairwayItem})
    a->setEnabled(m.add);
  ObjectAddFileItem->setEnabled(m.addFile);
  ObjectConvertItem->setEnabled(m.convert);
  ObjectDeleteItem->setEnabled(m.remove);
  ObjectGroundItem->setEnabled(m.ground);
  ObjectDupItem->setEnabled(m.duplicate);
  ObjectBillboardItem->setEnabled(m.billboard);
  ObjectBillboardItem->setChecked(m.billboardChecked);
  ObjectConvertBoxItem->setEnabled(m.toBox);
  ObjectConvertPlaneItem->setEnabled(m.toPlane);
  ObjectConvertRoofItem->setEnabled(m.toRoof);
  for (QAction* a : {ObjectConvertNormalItem, ObjectConvertXItem, ObjectConvertYItem,
                     ObjectConvertZItem, ObjectRotXItem, ObjectRotYItem, ObjectRotZItem})
    a->setEnabled(m.meshOnly);
  ObjectPropItem->setEnabled(m.properties);
}

void TFormObject3D::CameraItemClick() {
  const CObject3DEditor::TCameraMenu m = editor_.CameraMenu();
  CameraDefaultItem->setEnabled(m.useDefault);
  CameraAddItem->setEnabled(m.save);
}

// The overlay entry is missing here on purpose of its design: its check mark is itself the state
// that UpdateLayout reads.
void TFormObject3D::SceneItemClick() {
  SceneCullingItem->setChecked(editor_.Scene().GetCulling());
  SceneShadowingItem->setChecked(editor_.Scene().GetShadowing());
}

void TFormObject3D::ObjectAddFileItemClick() {
  const QString filter = Utf8("3D-Model (*.obj *.mqo);;obj (*.obj);;mqo (*.mqo)");
  // When chooseFile is set it is asked instead of the system's file dialog. An empty path means
  // the choice was cancelled.
  const std::string path =
      chooseFile ? chooseFile(filter)
                 : QFileDialog::getOpenFileName(this, QString(), QString(), filter).toStdString();
  if (path.empty()) return;
  {
    CWaitCursorScope wait;
    // The page and the layout are renewed after an unsupported file as well; the message only
    // informs the user.
    if (editor_.ImportModel(path) == CObject3DEditor::kImportUnsupported)
      ShowMessageBox(this, Utf8ToSjis("非対応のフォーマットです"), 2, 0);
    ShowObjectParams();
    UpdateLayout();
  }
}

// Key releases of the edits are acted on and still passed on to the base class. Mouse events of
// the two surfaces are used up here, so the widgets do not handle them again.
bool TFormObject3D::eventFilter(QObject* watched, QEvent* event) {
  const QEvent::Type type = event->type();
  if (auto* edit = qobject_cast<QLineEdit*>(watched)) {
    if (type == QEvent::KeyRelease) {
      auto* key = static_cast<QKeyEvent*>(event);
      PageEditKeyUp(edit, VirtualKeyOf(*key));
    }
    return TDialogForm::eventFilter(watched, event);
  }
  if (watched != ViewSurface && watched != SideSurface)
    return TDialogForm::eventFilter(watched, event);
  if (type != QEvent::MouseButtonPress && type != QEvent::MouseMove &&
      type != QEvent::MouseButtonRelease && type != QEvent::MouseButtonDblClick)
    return TDialogForm::eventFilter(watched, event);
  const auto* mouse = static_cast<QMouseEvent*>(event);
  // Shifts the side surface into the common coordinates: with a view 700 wide, x = 10 in the side
  // column becomes 710.
  const int dx = watched == SideSurface ? viewWidth_ : 0;
  const int x = int(mouse->position().x()) + dx, y = int(mouse->position().y());
  // 1 is the right and 2 the middle button; the left one and moves, which carry no button, give 0.
  const int button = mouse->button() == Qt::RightButton    ? 1
                     : mouse->button() == Qt::MiddleButton ? 2
                                                           : 0;
  switch (type) {
    case QEvent::MouseButtonPress:
      FormMouseDown(x, y, button);
      break;
    case QEvent::MouseButtonDblClick:
      // Qt sends a double click in place of the second press, so it is passed on as a press too.
      // The property dialog opened by a list row has closed by then.
      FormDblClick(x, y);
      FormMouseDown(x, y, button);
      break;
    case QEvent::MouseMove:
      FormMouseMove(x, y);
      break;
    default:
      FormMouseUp(x, y);
      break;
  }
  return true;
}

// The base class comes first, then the layout, so that Redraw finds the view and the list at their
// final size.
void TFormObject3D::showEvent(QShowEvent* event) {
  TDialogForm::showEvent(event);
  UpdateLayout();
  Redraw();
  Timer->start();
}

void TFormObject3D::hideEvent(QHideEvent* event) {
  // Stopped before the base class hides the window, so no cursor check runs for a window that is
  // out of sight.
  Timer->stop();
  TDialogForm::hideEvent(event);
}

void TFormObject3D::keyPressEvent(QKeyEvent* event) {
  // Keys the editor has no code for go to the base class; the others end here.
  if (const int vk = VirtualKeyOf(*event)) {
    FormKeyDown(vk);
    return;
  }
  TDialogForm::keyPressEvent(event);
}

void TFormObject3D::wheelEvent(QWheelEvent* event) {
  const int d = event->angleDelta().y();
  // A purely horizontal turn gives 0 and must not count as a zoom. The event is accepted all the
  // same, so it does not travel on to a parent.
  if (d != 0) FormMouseWheel(d < 0);
  event->accept();
}

}  // namespace gesk
