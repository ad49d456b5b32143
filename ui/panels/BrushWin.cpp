/*
 * Drives a panel whose two pages share one list area and one scroll bar: page 0 lists the brushes
 * of a group, page 1 the pattern files of a folder. The tool picks the page, and LayOut and
 * DrawViews serve the page that is showing. A chosen brush goes through ApplySelectedBrush to the
 * control and the neighbouring panels, which hold a pointer into the group's vector, so edits to a
 * group must end there too. Patterns are files on disk, and pasting one loads it into the paste
 * dialog, previews it on the canvas and commits it on OK.
 */
#include "ui/panels/BrushWin.h"

#include <QCursor>
#include <QDesktopServices>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QMimeData>
#include <QMouseEvent>
#include <QResizeEvent>
#include <QUrl>

#include <filesystem>
#include <map>
#include <optional>
#include <system_error>

#include "base/ConfigFile.h"
#include "base/MessageText.h"
#include "base/PathHelpers.h"
#include "base/ProgressWindow.h"
#include "base/ScrollBarSetup.h"
#include "base/SysHelpers.h"
#include "base/TextConvert.h"
#include "base/TextHelpers.h"
#include "brush/BrushCommands.h"
#include "brush/MangaBrush.h"
#include "brush/ScriptHost.h"
#include "document/MangaControl.h"
#include "document/MangaEngine.h"
#include "document/MangaSystem.h"
#include "document/ToolState.h"
#include "fileio/ImageImport.h"
#include "fileio/PatternLibrary.h"
#include "fileio/SideFiles.h"
#include "image/Image32.h"
#include "image/Image8.h"
#include "input/PatternPaste.h"
#include "input/WaitCursor.h"
#include "ui/dialogs/ModalSeam.h"
#include "ui/dialogs/MoveItemWin.h"
#include "ui/dialogs/TextureNameWin.h"
#include "ui/dialogs/TexturePropertyWin.h"
#include "ui/panels/PanelHost.h"
#include "ui/panels/PanelLinks.h"
#include "ui/panels/PanelSurface.h"
#include "view/MangaView.h"
#include "view/qt/QtScrollBar.h"

namespace gesk {

TFormBrush* FormBrush = nullptr;

namespace {

// Shift_JIS of the panel's questions and warnings.
const std::string& Text(const char* utf8) {
  // Keyed by the address and not by the letters, so callers must pass string literals, never a
  // buffer that is reused. Map entries do not move, which keeps the returned reference valid.
  static std::map<const char*, std::string> texts;
  auto it = texts.find(utf8);
  if (it == texts.end()) it = texts.emplace(utf8, Utf8ToSjis(utf8)).first;
  return it->second;
}

std::string FileNameOf(const std::string& path) {
  return std::filesystem::path(path).filename().string();
}

// A separator marks a file outside the library. Files inside it are stored by bare name and looked
// up in the library's folder.
bool IsFullPath(const std::string& name) {
  return name.find('/') != std::string::npos || name.find('\\') != std::string::npos;
}

}  // namespace

namespace {

// Both heights include the 24 pixel row with the group box and the name, so an open preview is 80
// - 24 = 56 high.
constexpr int kPreviewHeight = 80, kBareHeight = 24;

QString FromSjis(const std::string& sjis) { return QString::fromStdString(SjisToUtf8(sjis)); }

void MakeFolder(const std::string& path) {
  // The error is dropped, as a folder that is already there is the normal case.
  std::error_code error;
  std::filesystem::create_directories(path, error);
}

// Shift_JIS: "ブラシセットを読み込めませんでした。終了時に .bak として残します。"
const char kRefusedText[] =
    "\x83\x75\x83\x89\x83\x56\x83\x5a\x83\x62\x83\x67\x82\xf0\x93\xc7\x82\xdd\x8d\x9e\x82\xdf"
    "\x82\xdc\x82\xb9\x82\xf1\x82\xc5\x82\xb5\x82\xbd\x81\x42\x8f\x49\x97\xb9\x8e\x9e\x82\xc9"
    " .bak \x82\xc6\x82\xb5\x82\xc4\x8e\x63\x82\xb5\x82\xdc\x82\xb7\x81\x42";
// Shift_JIS: "ブラシセットを保存できませんでした。"
const char kUnsavedText[] =
    "\x83\x75\x83\x89\x83\x56\x83\x5a\x83\x62\x83\x67\x82\xf0\x95\xdb\x91\xb6\x82\xc5\x82\xab"
    "\x82\xdc\x82\xb9\x82\xf1\x82\xc5\x82\xb5\x82\xbd\x81\x42";

}  // namespace

TFormBrush::TFormBrush() : TPanelForm("TFormBrush", "ブラシ", "BrushWindow") {
  resize(183, 440);
  MainMenuBrush = new QMenuBar(this);
  // Keeps the menus inside the panel on platforms that would move them to the system's menu bar.
  MainMenuBrush->setNativeMenuBar(false);
  BrushItem = MainMenuBrush->addMenu("ブラシ(&B)");
  TextureItem = MainMenuBrush->addMenu("パターン(&P)");
  ViewBrushItem = MainMenuBrush->addMenu("表示(&V)");
  ViewPatternItem = MainMenuBrush->addMenu("表示(&H)");
  BrushAddItem = BrushItem->addAction("追加(&A)...");
  BrushCopyItem = BrushItem->addAction("複製(&C)");
  BrushMoveItem = BrushItem->addMenu("移動(&M)");
  for (int g = 0; g < kBrushGroupCount; ++g) {
    BrushMoveItems[size_t(g)] = BrushMoveItem->addAction(BrushGroupKey(g));
    // g is captured by value, so each entry keeps its own group number after the loop.
    connect(BrushMoveItems[size_t(g)], &QAction::triggered, this,
            [this, g] { MoveBrushToGroup(g); });
  }
  BrushDeleteItem = BrushItem->addAction("削除(&D)...");
  BrushPropertyItem = BrushItem->addAction("プロパティ(&P)...");
  // The entries are enabled when the menu opens, so code that changes the selection need not
  // update them.
  connect(BrushItem, &QMenu::aboutToShow, this, [this] { BrushItemClick(); });
  connect(BrushAddItem, &QAction::triggered, this, [this] { BrushAddItemClick(); });
  connect(BrushCopyItem, &QAction::triggered, this, [this] { BrushCopyItemClick(); });
  connect(BrushDeleteItem, &QAction::triggered, this, [this] { BrushDeleteItemClick(); });
  connect(BrushPropertyItem, &QAction::triggered, this, [this] { BrushPropertyItemClick(); });
  setAcceptDrops(true);
  TextureAddFileItem = TextureItem->addAction("ファイルから追加(&F)...");
  TextureAddDocumentItem = TextureItem->addAction("編集中のファイルを追加(&C)");
  TextureMoveItem = TextureItem->addAction("移動(&M)...");
  TextureNameItem = TextureItem->addAction("名前の変更(&N)...");
  TextureFolderItem = TextureItem->addAction("フォルダを開く(&O)...");
  TextureDeleteItem = TextureItem->addAction("削除(&D)...");
  connect(TextureItem, &QMenu::aboutToShow, this, [this] { TextureItemClick(); });
  connect(TextureAddDocumentItem, &QAction::triggered, this,
          [this] { TextureAddDocumentItemClick(); });
  connect(TextureMoveItem, &QAction::triggered, this, [this] { TextureMoveItemClick(); });
  connect(TextureNameItem, &QAction::triggered, this, [this] { TextureNameItemClick(); });
  connect(TextureAddFileItem, &QAction::triggered, this, [this] { AddPatternFromFile(); });
  connect(TextureFolderItem, &QAction::triggered, this, [this] { TextureFolderItemClick(); });
  connect(TextureDeleteItem, &QAction::triggered, this, [this] { TextureDeleteItemClick(); });
  // Held as a function so that the file dialog can be swapped for another source of a path.
  choosePatternFile = [this] {
    const std::string filter =
        SjisToUtf8(GetMessageText(19)) + " (*.bmp *.png *.tga *.jpg *.jpeg *.psd)";
    return QFileDialog::getOpenFileName(this, QString(), QString(), QString::fromStdString(filter))
        .toStdString();
  };
  ViewBrushNormalItem = ViewBrushItem->addAction("通常表示");
  ViewBrushListItem = ViewBrushItem->addAction("リスト表示");
  ViewBrushItem->addSeparator();
  ViewBrushPreviewItem = ViewBrushItem->addAction("プレビュー");
  for (QAction* a : {ViewBrushNormalItem, ViewBrushListItem, ViewBrushPreviewItem})
    a->setCheckable(true);
  // A checkable action flips its own mark when triggered. Setting the marks from the real state at
  // each opening keeps them right, also when the mode already in use is chosen.
  connect(ViewBrushItem, &QMenu::aboutToShow, this, [this] {
    ViewBrushNormalItem->setChecked(brushView_->GetMode() == 0);
    ViewBrushListItem->setChecked(brushView_->GetMode() == 1);
    ViewBrushPreviewItem->setChecked(brushPreview);
  });
  connect(ViewBrushNormalItem, &QAction::triggered, this, [this] { ViewBrushNormalItemClick(); });
  connect(ViewBrushListItem, &QAction::triggered, this, [this] { ViewBrushListItemClick(); });
  connect(ViewBrushPreviewItem, &QAction::triggered, this, [this] { ViewBrushPreviewItemClick(); });
  ViewPatternNormalItem = ViewPatternItem->addAction("通常表示");
  ViewPatternListItem = ViewPatternItem->addAction("リスト表示");
  ViewPatternCatalogueItem = ViewPatternItem->addAction("カタログ表示");
  ViewPatternItem->addSeparator();
  ViewPatternPreviewItem = ViewPatternItem->addAction("プレビュー");
  for (QAction* a : {ViewPatternNormalItem, ViewPatternListItem, ViewPatternCatalogueItem,
                     ViewPatternPreviewItem})
    a->setCheckable(true);
  connect(ViewPatternItem, &QMenu::aboutToShow, this, [this] {
    ViewPatternNormalItem->setChecked(textureView_->GetMode() == 0);
    ViewPatternListItem->setChecked(textureView_->GetMode() == 1);
    ViewPatternCatalogueItem->setChecked(textureView_->GetMode() == 2);
    ViewPatternPreviewItem->setChecked(patternPreview);
  });
  connect(ViewPatternPreviewItem, &QAction::triggered, this, [this] {
    patternPreview = !patternPreview;
    ApplyPatternPreview();
  });
  connect(ViewPatternNormalItem, &QAction::triggered, this, [this] { SetPatternMode(0); });
  connect(ViewPatternListItem, &QAction::triggered, this, [this] { SetPatternMode(1); });
  connect(ViewPatternCatalogueItem, &QAction::triggered, this, [this] { SetPatternMode(2); });

  Client = MakeClient(this, true);
  StatusBar = MakeStatusBar();
  ScrollBarY = new QScrollBar(Qt::Vertical, this);
  ScrollBarY->setEnabled(false);
  scrollBar_ = std::make_unique<CQtScrollBar>(*ScrollBarY);
  // Code that moves the bar gets its repaint from here too.
  connect(ScrollBarY, &QScrollBar::valueChanged, this, [this] { PaintViews(); });
  connect(ScrollBarY, &QScrollBar::actionTriggered, this, [this] {
    if (page == 0) RememberBrushPosition();
  });

  PanelBrush = new QWidget(this);
  PanelBrush->setAutoFillBackground(true);
  ComboBoxBrush = new QComboBox(PanelBrush);
  ComboBoxBrush->setGeometry(2, 1, 60, 22);
  LabelBrushName = new QLabel(PanelBrush);
  LabelBrushName->setGeometry(66, 1, 110, 22);
  PaintBoxBrush = new CPanelSurface(PanelBrush);
  PaintBoxBrush->setObjectName("PaintBoxBrush");
  PaintBoxBrush->setMouseTracking(true);
  PaintBoxBrush->installEventFilter(this);
  // activated reports a choice by the user and not setCurrentIndex, so filling the boxes in
  // FormCreate starts no loading.
  connect(ComboBoxBrush, qOverload<int>(&QComboBox::activated), this,
          [this](int) { ComboBoxBrushSelect(); });
  PanelTexture = new QWidget(this);
  PanelTexture->setAutoFillBackground(true);
  ComboBoxTexture = new QComboBox(PanelTexture);
  ComboBoxTexture->setGeometry(2, 1, 60, 22);
  LabelTextureName = new QLabel(PanelTexture);
  LabelTextureName->setObjectName("LabelTextureName");
  LabelTextureName->setGeometry(66, 1, 110, 22);
  PaintBoxTexture = new CPanelSurface(PanelTexture);
  PaintBoxTexture->setObjectName("PaintBoxTexture");
  PaintBoxTexture->setMouseTracking(true);
  PaintBoxTexture->installEventFilter(this);
  connect(ComboBoxTexture, qOverload<int>(&QComboBox::activated), this,
          [this](int) { ComboBoxTextureSelect(); });
  // Comes last because it uses the widgets, the menus and the scroll bar adapter made above.
  FormCreate();
}

TFormBrush::~TFormBrush() {
  // The views hold plain pointers to the scroll bar adapter and the lists, so they go before those
  // members do.
  brushView_.reset();
  textureView_.reset();
}

std::string TFormBrush::GetBrushFolder() const {
  // Without a host the path is relative to the working folder. FormCreate makes no folders in that
  // case.
  return (PanelHost() ? PanelHost()->SettingsFolder() : std::string()) + "brush/";
}
std::string TFormBrush::GetScriptFolder() const {
  return (PanelHost() ? PanelHost()->SettingsFolder() : std::string()) + "brush_script/";
}
std::string TFormBrush::GetBitmapFolder() const {
  return (PanelHost() ? PanelHost()->SettingsFolder() : std::string()) + "brush_bitmap/";
}
std::string TFormBrush::GetBrushSetPath(int group) const {
  return BrushSetFileName(GetBrushFolder(), group);
}

// Sets up the first state in an order that matters: the brush view before the settings that change
// it, the folders before the files in them, and the texture view before LoadPatterns, which
// selects in it.
void TFormBrush::FormCreate() {
  page = 0;
  switching_ = rebuilding_ = false;
  brushPreview = patternPreview = true;
  PanelTexture->hide();
  TextureItem->menuAction()->setVisible(false);
  ViewPatternItem->menuAction()->setVisible(false);

  brushView_ = std::make_unique<CMangaBrushListView>();
  brushView_->Attach(scrollBar_.get(), kPreviewHeight, &brushGroups[0]);
  brushView_->SetMode(1);

  CConfigFile* c = PanelHost() ? PanelHost()->Config() : nullptr;
  if (!PanelHost()) {
    // Standing alone: no settings, hidden.
  } else if (ReadPlacement(true)) {
    // Holds the list mode when the settings have no entry.
    int32_t mode = 1;
    if (c->GetNum(Section(), "BrushViewMode", mode)) brushView_->SetMode(mode);
    c->GetNum(Section(), "PatternViewMode", patternViewMode_);
    bool flag = true;
    if (c->GetBool(Section(), "BrushPreview", flag)) {
      brushPreview = flag;
      ApplyBrushPreview();
    }
    // Only stored, as the texture view does not exist yet. It gets its height from this flag
    // further down.
    if (c->GetBool(Section(), "PatternPreview", flag)) patternPreview = flag;
  } else {
    SetDefaultPlacement();
  }
  brushPositions = {};

  if (PanelHost()) {
    MakeFolder(GetBrushFolder());
    MakeFolder(GetScriptFolder());
    MakeFolder(GetBitmapFolder());
    SetBrushScriptFolder(GetScriptFolder());
    // The starter set goes into the first group when LoadBrushSets reports false.
    if (!LoadBrushSets()) AddDefaultBrushes(brushGroups[0]);
    MakeFolder(GetPatternRoot());
  }
  textureView_ = std::make_unique<CMangaTextureView>();
  textureView_->Setup(scrollBar_.get(), patternPreview ? kPreviewHeight : kBareHeight, &textures);
  textureView_->SetMode(patternViewMode_);
  brushView_->Select(0);

  for (int g = 0; g < kBrushGroupCount; ++g) ComboBoxBrush->addItem(BrushGroupKey(g));
  if (PanelHost()) LoadPatternGroups(true);
  ComboBoxTexture->setCurrentIndex(0);
  if (PanelHost()) LoadPatterns(0);
  ComboBoxBrush->setCurrentIndex(0);
  HookControl(comboHooks_[0], ComboBoxTexture);
  HookControl(comboHooks_[1], ComboBoxBrush);
  // Lays the panel out again now that both views and both group boxes are filled.
  ApplyBrushPreview();
}

bool TFormBrush::LoadBrushSets() {
  const bool first = LoadBrushSetFiles(GetBrushFolder(), brushGroups, brushFiles);
  std::string names;
  // Refused files are gathered first, so the user gets one message with a path on each line
  // instead of one box per group.
  for (int g = 0; g < kBrushGroupCount; ++g)
    if (brushFiles.refused[g]) names += "\n" + Utf8ToSjis(GetBrushSetPath(g));
  if (!names.empty()) ShowMessageBox(nullptr, std::string(kRefusedText) + names, 2, 0);
  return first;
}

void TFormBrush::AddDefaultBrushes(std::vector<CBrushInfo>& list) { AddDefaultBrushSet(list); }

bool TFormBrush::SaveBrushSets() {
  // False also means that nothing was tried, as without a host there is no settings folder to
  // write to.
  if (!PanelHost()) return false;
  std::vector<int> failed;
  if (SaveBrushSetFiles(GetBrushFolder(), brushGroups, brushFiles, failed)) return true;
  std::string names;
  for (int g : failed) names.append("\n").append(Utf8ToSjis(GetBrushSetPath(g)));
  ShowMessageBox(nullptr, std::string(kUnsavedText) + names, 2, 0);
  return false;
}

void TFormBrush::SaveSettings() {
  CConfigFile* c = PanelHost() ? PanelHost()->Config() : nullptr;
  if (c == nullptr) return;
  WritePlacement(true);
  c->SetNum(Section(), "BrushViewMode", brushView_->GetMode());
  c->SetNum(Section(), "PatternViewMode", patternViewMode_);
  c->SetBool(Section(), "BrushPreview", brushPreview);
  c->SetBool(Section(), "PatternPreview", patternPreview);
}

void TFormBrush::SetDefaultPlacement() {
  resize(212, 220);
  MoveBeside(PanelLinks().Panel(IPanelLinks::kObject), ESide::kAbove, 0);
  ShowShown();
}

// Select and stamp tools need patterns and draw tools need brushes. Quick mask is painted with
// brushes, so it wins over a select tool. With any other tool the page stays as it is.
void TFormBrush::UpdatePageForTool() {
  const TToolState& tool = GetToolState();
  const bool s = tool.IsSelectTool() || tool.IsStampTool();
  const bool d = tool.IsDrawTool();
  const bool q = PanelHost() && PanelHost()->System() && PanelHost()->System()->IsQuickMask();
  if (s && !q)
    SetPage(1);
  else if (d || q)
    SetPage(0);
}

void TFormBrush::SetPage(int p) {
  if (p != page) {
    // Showing and hiding the parts can set off paints while page still has its old value.
    // DrawViews returns early as long as this flag is up.
    switching_ = true;
    PanelTexture->setVisible(p == 1);
    PanelBrush->setVisible(p == 0);
    TextureItem->menuAction()->setVisible(p == 1);
    ViewPatternItem->menuAction()->setVisible(p == 1);
    BrushItem->menuAction()->setVisible(p == 0);
    ViewBrushItem->menuAction()->setVisible(p == 0);
    switching_ = false;
    page = p;
    setWindowTitle(FromSjis(GetMessageText(p == 0 ? 47 : 68)));
    SetStatus({});
  }
  // Runs even when the page did not change, so a call also refreshes the layout and the drawing.
  LayOut();
}

void TFormBrush::RefreshGroupNames() {
  // Changing the items can call back into the layout. The flag holds off LayOut and DrawViews
  // until the names and the index are whole again.
  rebuilding_ = true;
  const int index = ComboBoxBrush->currentIndex();
  for (int g = 0; g < kBrushGroupCount; ++g) {
    std::string name = PanelHost() ? PanelHost()->BrushGroupName(g) : std::string();
    // A group without a name of its own shows its key, so no entry is blank.
    if (name.empty()) name = BrushGroupKey(g);
    ComboBoxBrush->setItemText(g, FromSjis(name));
  }
  ComboBoxBrush->setCurrentIndex(index);
  rebuilding_ = false;
}

// isHidden tells whether the header itself was hidden, and not whether the panel is on screen. The
// height is therefore right before the first show as well. On the pattern page the result is 0.
int TFormBrush::ListTop() const { return PanelBrush->isHidden() ? 0 : PanelBrush->height(); }

void TFormBrush::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  LayOut();
}

void TFormBrush::FormResize() { LayOut(); }

void TFormBrush::LayOut() {
  // Resizing in the constructor comes before the view exists, and a rebuild of the names is not
  // yet ready to be measured.
  if (!brushView_ || rebuilding_) return;
  const int menuH = MainMenuBrush->sizeHint().height();
  const int sbW = ScrollBarY->sizeHint().width();
  const int w = width();
  MainMenuBrush->setGeometry(0, 0, w, menuH);
  const int panelH = brushPreview ? kPreviewHeight : kBareHeight;
  PanelBrush->setGeometry(0, menuH, w, panelH);
  const int textureH = patternPreview ? kPreviewHeight : kBareHeight;
  PanelTexture->setGeometry(0, menuH, w, textureH);
  PaintBoxTexture->setGeometry(0, kBareHeight, w, textureH - kBareHeight);
  PaintBoxTexture->setVisible(patternPreview);
  PaintBoxBrush->setGeometry(0, kBareHeight, w, panelH - kBareHeight);
  PaintBoxBrush->setVisible(brushPreview);
  // The client surface starts right under the menu and the header covers its upper part, so the
  // list begins top pixels down.
  const int top = page == 0 ? panelH : textureH;
  const int clientH = LayOutClient(Client, StatusBar, menuH, w - sbW);
  // The bar stands beside the list alone: with a client height of 300 and a header of 80 it is 220
  // tall. The maximum keeps a very low panel from giving a negative height.
  ScrollBarY->setGeometry(w - sbW, menuH + top, sbW, std::max(0, clientH - top));
  if (page != 0) {
    // Repeated at each layout because the top of the list moves when the preview is switched.
    textureView_->Setup(scrollBar_.get(), top, &textures);
    textureView_->Resize(Client->ClientWidth(), std::max(0, Client->ClientHeight() - top),
                         std::max(1, w), std::max(1, textureH - kBareHeight));
    DrawViews();
    return;
  }
  const TSize pv = PaintBoxBrush->ClientSize();
  brushView_->Resize(Client->ClientWidth(), std::max(0, Client->ClientHeight() - top),
                     std::max(1, pv.width), std::max(1, pv.height));
  // Skipped while hidden, since the stroke preview would be rendered for nobody.
  if (brushPreview) brushView_->RenderPreview();
  DrawViews();
  // Follows the resize, because the range depends on how much of the list now fits.
  brushView_->UpdateScrollBar();
}

void TFormBrush::PaintViews() { DrawViews(); }

void TFormBrush::DrawViews() {
  // The view may be missing, half switched or under rebuild. The call that raised a flag draws
  // when it is done.
  if (!brushView_ || switching_ || rebuilding_) return;
  if (page == 0) {
    const TToolState& tool = GetToolState();
    // Passed on to the view for brush tools 1 to 3, while the list itself stays usable.
    const bool veil = tool.kind == TToolState::kBrushKind &&
                      (tool.brushTool == 1 || tool.brushTool == 2 || tool.brushTool == 3);
    brushView_->Draw(*Client, veil);
    if (brushPreview) {
      const CImageView& p = brushView_->Preview();
      PaintBoxBrush->Present(p, NRECT(0, 0, p.Width(), p.Height()), 0, 0);
    }
  } else if (textureView_) {
    textureView_->Draw(*Client);
    if (patternPreview) {
      const CImageView& p = textureView_->Preview();
      PaintBoxTexture->Present(p, NRECT(0, 0, p.Width(), p.Height()), 0, 0);
    }
  }
  // The name and the hover text come from the state just drawn, so each repaint keeps them in
  // step.
  UpdateNameAndStatus();
}

void TFormBrush::SetStatus(const std::string& sjis) {
  status_ = sjis;
  StatusBar->showMessage(FromSjis(sjis));
}

void TFormBrush::UpdateNameAndStatus() {
  if (!brushView_) return;
  if (page != 0) {
    if (!textureView_) return;
    // Pattern names are their file names, in the file system's UTF-8.
    const auto nameAt = [this](int i) {
      // An index of -1, meaning no entry, gives an empty name and so clears the text.
      return i >= 0 && i < int(textures.size()) ? textures[size_t(i)].name : std::string();
    };
    LabelTextureName->setText(QString::fromStdString(nameAt(textureView_->GetSelectedIndex())));
    // The label takes the UTF-8 name as it is, but SetStatus expects Shift_JIS. In mode 1 the
    // status text is left alone.
    if (textureView_->GetMode() != 1) SetStatus(Utf8ToSjis(nameAt(textureView_->GetHoverIndex())));
    return;
  }
  const int g = CurrentGroup();
  // With no group or an empty one, the last brush's name must not stay on show.
  if (g < 0 || brushGroups[g].empty()) {
    LabelBrushName->clear();
    SetStatus({});
    return;
  }
  const CBrushInfo* selected = GetSelectedBrush();
  LabelBrushName->setText(selected ? FromSjis(selected->name) : QString());
  if (brushView_->GetMode() == 0) {
    const int h = brushView_->GetHover();
    const auto& list = brushGroups[g];
    SetStatus(h >= 0 && h < int(list.size()) ? list[size_t(h)].name : std::string());
  }
}

// The pointer leads into the group's vector and is good only until brushes are added to or removed
// from it. Code that does so must fetch it again, which AfterGroupEdit does through
// ApplySelectedBrush.
CBrushInfo* TFormBrush::GetSelectedBrush() {
  const int g = CurrentGroup();
  if (g < 0 || !brushView_) return nullptr;
  const int s = brushView_->GetSelected();
  if (s < 0 || s >= int(brushGroups[g].size())) return nullptr;
  return &brushGroups[g][size_t(s)];
}

void TFormBrush::ApplySelectedBrush() {
  const int g = CurrentGroup();
  if (g < 0) return;
  CMangaControl* control = PanelHost() ? PanelHost()->Control() : nullptr;
  if (CBrushInfo* brush = GetSelectedBrush()) {
    // The control keeps this pointer, so this call also renews one that a change of the vector has
    // made stale.
    if (control) control->SetCurrentBrush(brush);
    if (brush->kind == kBrushBitmap) {
      // The one tip holds the selected bitmap brush's image.
      brush->bitmap = &brushBitmap;
      // A bare name is looked up in the library folder and a name with a separator is used as it
      // stands. A brush with no file leaves the tip as it was.
      const std::string file = SjisToUtf8(brush->bitmapFile);
      if (!file.empty()) LoadBitmapBrushImage(IsFullPath(file) ? file : GetBitmapFolder() + file);
    }
    CMangaBrush::RefreshScriptParams(*brush, false);
  } else if (control) {
    // With nothing selected the control falls back to its own brush, so it is not left with a
    // pointer into an emptied list.
    control->SetCurrentBrush(control->GetDefaultBrush());
  }
  // The sync puts the brush into the stroke, and the redraw after it shows that brush.
  PanelLinks().BrushControlSyncToTool();
  PanelLinks().BrushControlRedraw();
  PanelLinks().AlignResetPoints();
  if (PanelHost()) PanelHost()->RedrawActiveView();
  PanelLinks().ControlUpdateOptions();
}

void TFormBrush::SelectNextBrush() {
  const int g = CurrentGroup();
  if (g < 0) return;
  const int count = int(brushGroups[g].size());
  // Stops at the end instead of wrapping: with 5 brushes and the last selected, min(4 + 1, 4)
  // stays at 4. An empty group gives -1, no selection.
  brushView_->Select(std::min(brushView_->GetSelected() + 1, count - 1));
  RememberBrushPosition();
  ApplySelectedBrush();
  PaintViews();
}

void TFormBrush::SelectPreviousBrush() {
  const int g = CurrentGroup();
  if (g < 0) return;
  // Stops at the first brush in the same way.
  brushView_->Select(std::max(brushView_->GetSelected() - 1, 0));
  RememberBrushPosition();
  ApplySelectedBrush();
  PaintViews();
}

void TFormBrush::RememberBrushPosition() {
  const int g = CurrentGroup();
  // The scroll bar serves both pages, so on the pattern page its position says nothing about
  // brushes.
  if (page != 0 || g < 0 || g >= kBrushGroupCount) return;
  brushPositions[g] = {brushView_->GetSelected(), scrollBar_->Position()};
}

void TFormBrush::ApplyBrushPreview() {
  const int h = brushPreview ? kPreviewHeight : kBareHeight;
  // Resized before the layout because ListTop reads this height. The view is given the same value,
  // so hit tests and drawing agree.
  PanelBrush->resize(PanelBrush->width(), h);
  brushView_->SetTop(h);
  brushView_->SetPreviewEnabled(brushPreview);
  LayOut();
}

void TFormBrush::ViewBrushPreviewItemClick() {
  brushPreview = !brushPreview;
  ApplyBrushPreview();
}

void TFormBrush::SetBrushMode(int mode) {
  brushView_->SetMode(mode);
  LayOut();
}

void TFormBrush::ComboBoxBrushSelect() {
  const int g = CurrentGroup();
  if (g < 0) return;
  // Points the view at the other vector before selecting, since the index belongs to the new
  // group.
  brushView_->Attach(scrollBar_.get(), ListTop(), &brushGroups[g]);
  brushView_->Select(brushPositions[g].selected);
  ApplySelectedBrush();
  UpdateNameAndStatus();
  LayOut();
  // Restored after LayOut, which gives the bar the range of the new list. With a maximum of 500
  // and a page of 200 a stored 350 is cut to 300, so a list that has become shorter still shows
  // its end.
  SetScrollBarPosition(
      *scrollBar_,
      std::min(brushPositions[g].scroll, std::max(0, scrollBar_->Maximum() - scrollBar_->Page())));
}

void TFormBrush::FormMouseDown(int x, int y, bool right) {
  // A transform in progress has to be finished first. If that fails the press is dropped and the
  // selection stays.
  if (PanelHost() && !PanelHost()->FinishTransform()) return;
  if (!brushView_) return;
  // Move and release events arrive without the button, so it is kept for them here.
  rightButton = right;
  // A right press on the pattern page does nothing: it skips this block and leaves at the page
  // test below.
  if (page == 1 && textureView_ && !right) {
    const TTextureResult r = textureView_->MouseDown(x, y, false);
    // Action 1 means that a pattern was selected, and action 2 asks for the paste.
    if (r.action == 1) {
      selectedPattern = textureView_->GetSelectedIndex();
      {
        CWaitCursorScope wait;
        textureView_->DrawPreview();
      }
      PaintViews();
      RememberPatternPosition();
    } else if (r.action == 2) {
      PastePattern();
    }
    return;
  }
  if (page != 0) return;
  CWaitCursorScope wait;
  const TBrushListResult r = brushView_->MouseDown(x, y, right ? 1 : 0);
  if (r.changed) {
    ApplySelectedBrush();
    PaintViews();
    UpdateNameAndStatus();
  }
  // Stored even when the selection is the same, as the list may have been scrolled since.
  RememberBrushPosition();
}

void TFormBrush::FormMouseMove(int x, int y) {
  if (!brushView_) return;
  if (page == 1) {
    if (textureView_) textureView_->MouseMove(x, y);
    PaintViews();
    return;
  }
  if (page != 0) return;
  brushView_->MouseMove(x, y, rightButton ? 1 : 0);
  PaintViews();
  UpdateNameAndStatus();
}

void TFormBrush::FormMouseUp(int x, int y) {
  if (!brushView_ || page != 0) return;
  // The view can report a change on release as well, and the brush is then applied again just as
  // after a press.
  const TBrushListResult r = brushView_->MouseUp(x, y, rightButton ? 1 : 0);
  if (r.changed) {
    ApplySelectedBrush();
    PaintViews();
    UpdateNameAndStatus();
    RememberBrushPosition();
  }
  PaintViews();
}

// Looks the cursor up on the screen, since leaving the list sends no move event to it. The hover
// mark is cleared once, on the step from inside to outside, so repeated calls cause no repaints.
void TFormBrush::CheckPointerLeft() {
  if (!brushView_) return;
  const QPoint p = Client->mapFromGlobal(QCursor::pos());
  const int top = ListTop();
  const bool inside = p.x() >= 0 && p.y() >= top && p.x() < brushView_->Surface().Width() &&
                      p.y() < top + brushView_->Surface().Height();
  if (hoverInside && !inside) {
    brushView_->SetHover(-1);
    if (textureView_) textureView_->SetHover(-1);
    SetStatus({});
    PaintViews();
  }
  hoverInside = inside;
}

void TFormBrush::ApplyPatternPreview() { LayOut(); }

bool TFormBrush::eventFilter(QObject* watched, QEvent* event) {
  if (watched == PaintBoxTexture) {
    // Checked against the list's size too, so a stale index cannot start a paste.
    const bool selected = textureView_ && textureView_->GetSelectedIndex() >= 0 &&
                          textureView_->GetSelectedIndex() < int(textures.size());
    if (event->type() == QEvent::MouseMove)
      PaintBoxTexture->setCursor(selected ? Qt::PointingHandCursor : Qt::ForbiddenCursor);
    if (event->type() == QEvent::MouseButtonPress && selected) {
      PastePattern();
      return true;
    }
  }
  // A press on the brush preview edits the selected brush in the designer.
  if (watched == PaintBoxBrush && event->type() == QEvent::MouseMove)
    PaintBoxBrush->setCursor(GetSelectedBrush() ? Qt::PointingHandCursor : Qt::ForbiddenCursor);
  // Without a selected brush the press goes on to the base class.
  if (watched == PaintBoxBrush && event->type() == QEvent::MouseButtonPress && GetSelectedBrush()) {
    EditSelectedBrush();
    return true;
  }
  return TPanelForm::eventFilter(watched, event);
}

// --- The Brush menu ------------------------------------------------------

void TFormBrush::BrushItemClick() {
  const int g = CurrentGroup();
  const int s = brushView_ ? brushView_->GetSelected() : -1;
  const int n = g >= 0 ? int(brushGroups[size_t(g)].size()) : 0;
  const bool inside = g >= 0 && s >= 0 && s < n;
  // Deleting and moving take a brush out of the group, so they need an index that lies in it.
  BrushDeleteItem->setEnabled(inside);
  BrushMoveItem->setEnabled(inside);
  BrushCopyItem->setEnabled(s != -1);
  BrushPropertyItem->setEnabled(s != -1);
  UpdateMoveMenu();
}

void TFormBrush::UpdateMoveMenu() {
  const int g = CurrentGroup();
  for (int t = 0; t < kBrushGroupCount; ++t) {
    QAction* a = BrushMoveItems[size_t(t)];
    // The current group is greyed out, matching MoveBrushToGroup, which ignores a move onto
    // itself.
    a->setEnabled(t != g);
    a->setText(FromSjis(PanelHost() ? PanelHost()->BrushGroupName(t) : std::string()));
  }
}

// Lets the designer edit b, or without one accepts b as it is once its file is in the library.
// False means that b must not be stored.
bool TFormBrush::RunDesigner(CBrushInfo& b) {
  if (designBrush) return designBrush(b);
  return CopyBrushFileIntoLibrary(b);
}

// Copies the script or tip file of b into the library and shortens the stored path to the bare
// name. The brush then keeps working when the source file is moved or deleted.
bool TFormBrush::CopyBrushFileIntoLibrary(CBrushInfo& b) {
  std::string* file = nullptr;
  std::string folder;
  if (b.kind == kBrushProgram) {
    file = &b.scriptFile;
    folder = GetScriptFolder();
  } else if (b.kind == kBrushBitmap) {
    file = &b.bitmapFile;
    folder = GetBitmapFolder();
    b.bitmap = &brushBitmap;
  }
  // Nothing to copy for a brush without a file or with one already in the library, which counts as
  // success.
  if (file == nullptr || !IsFullPath(*file)) return true;
  // Brushes store their file names in Shift_JIS while the file system gets UTF-8, hence the
  // conversion here and back below.
  const std::string from = SjisToUtf8(*file);
  const std::string name = FileNameOf(from);
  if (!CopyFileReplacing(from, folder + name)) {
    ShowMessageBox(nullptr, Text("ファイルをコピーできませんでした\n\n") + Utf8ToSjis(name), 2, 0);
    return false;
  }
  *file = Utf8ToSjis(name);
  return true;
}

// The common end of each change to a group. The selection is set first because ApplySelectedBrush
// reads it, and applying replaces the control's pointer, which the change may have left dangling.
// The layout then fits the scroll bar to the new count.
void TFormBrush::AfterGroupEdit(int selected, bool preview) {
  brushView_->Select(selected);
  ApplySelectedBrush();
  if (preview && brushPreview) brushView_->RenderPreview();
  FormResize();
  RememberBrushPosition();
}

// Takes the brush by value, so a cancelled design leaves the group untouched.
void TFormBrush::AddBrushWithDesigner(CBrushInfo b) {
  const int g = CurrentGroup();
  if (g < 0 || g >= kBrushGroupCount) return;  // no group: nothing to add to
  if (!RunDesigner(b)) {
    // Installing a bitmap brush has already loaded its image into the shared tip. Applying the
    // selected brush again brings back that brush's own tip.
    ApplySelectedBrush();
    return;
  }
  auto& list = brushGroups[size_t(g)];
  list.push_back(b);
  AfterGroupEdit(int(list.size()) - 1, true);
}

void TFormBrush::BrushAddItemClick() { AddBrushWithDesigner(CBrushInfo()); }

bool TFormBrush::EditSelectedBrush() {
  const int g = CurrentGroup();
  if (g < 0 || brushGroups[size_t(g)].empty()) return false;
  CBrushInfo* selected = GetSelectedBrush();
  if (selected == nullptr) return false;
  brushView_->ResetSeed();
  // The designer works on a copy, written back only on success. The pointer is held meanwhile, so
  // the group must not gain or lose brushes while the designer runs.
  CBrushInfo b = *selected;
  if (!RunDesigner(b)) {
    ApplySelectedBrush();
    return false;
  }
  *selected = b;
  ApplySelectedBrush();
  if (brushPreview) brushView_->RenderPreview();
  PaintViews();
  return true;
}

void TFormBrush::BrushCopyItemClick() {
  const int g = CurrentGroup();
  if (g < 0) return;
  // A negative result means that nothing was copied, and the selection is then left alone.
  const int selected = CopyBrushInGroup(brushGroups[size_t(g)], brushView_->GetSelected());
  if (selected >= 0) AfterGroupEdit(selected, false);
}

void TFormBrush::BrushDeleteItemClick() {
  const int g = CurrentGroup();
  const CBrushInfo* b = GetSelectedBrush();
  if (g < 0 || b == nullptr) return;
  // Answer 1 confirms. The name is read here because b no longer points to this brush after the
  // deletion.
  if (ShowMessageBox(nullptr, Text("ブラシを削除しますか？\n\n") + b->name, 1, 1) != 1) return;
  const int selected = DeleteBrushInGroup(brushGroups[size_t(g)], brushView_->GetSelected());
  AfterGroupEdit(selected, false);
}

void TFormBrush::MoveBrushToGroup(int target) {
  const int g = CurrentGroup();
  if (g < 0 || target < 0 || target >= kBrushGroupCount || target == g) return;
  if (GetSelectedBrush() == nullptr) return;
  const int selected = MoveBrushToList(brushGroups[size_t(g)], brushView_->GetSelected(),
                                       brushGroups[size_t(target)]);
  // The returned index belongs to the group the brush has left. The panel stays on that group and
  // does not follow the brush.
  AfterGroupEdit(selected, true);
}

// Gives dropped files the meaning of the page: patterns on page 1, otherwise a brush made from the
// first file alone, with the rest ignored.
void TFormBrush::OnDropFiles(const std::vector<std::string>& paths) {
  if (paths.empty()) return;
  if (page == 1) {
    // Every file, in drop order.
    {
      CWaitCursorScope wait;
      for (const std::string& path : paths) {
        CImage32 image;
        int dpi = 0;
        std::string extension = GetFileExtension(path);
        ToLowerInPlace(extension);
        // A file that cannot be read as an image is passed over and the others are still added.
        if (LoadImageFile(image, path, extension, dpi)) AddPatternFile(image, path);
      }
    }
    // Drawn once after the loop, for the pattern added last.
    if (textureView_) textureView_->DrawPreview();
    LayOut();
    return;
  }
  // The file is taken as a script if it passes this test, and as a tip image otherwise.
  if (IsBrushScriptFile(paths[0]))
    InstallScriptBrush(paths[0]);
  else
    InstallBitmapBrush(paths[0]);
}

// Asks before a library file of the same name is replaced. If the folder cannot be examined,
// exists gives false and the answer is yes without a question.
bool TFormBrush::MayReplace(const std::string& folder, const std::string& name) {
  std::error_code error;
  if (!std::filesystem::exists(folder + name, error)) return true;
  return ShowMessageBox(nullptr, Text("上書きしますか？\n\n") + Utf8ToSjis(name), 1, 1) == 1;
}

// Asks and tests before anything is written: the script is tried at its source path and copied
// only once the design is accepted.
void TFormBrush::InstallScriptBrush(const std::string& path) {
  const std::string name = FileNameOf(path);
  if (!MayReplace(GetScriptFolder(), name)) return;
  if (!TestBrushScript(path)) {
    ShowMessageBox(nullptr, Text("正しく動作しないスクリプトです\n\n") + Utf8ToSjis(name), 2, 0);
    return;
  }
  // Made with the full path, which is how CopyBrushFileIntoLibrary knows that there is a file to
  // copy.
  AddBrushWithDesigner(MakeScriptBrush(path));
}

void TFormBrush::InstallBitmapBrush(const std::string& path) {
  const std::string name = FileNameOf(path);
  if (!MayReplace(GetBitmapFolder(), name)) return;
  // Fills the shared tip first, so the designer already works with the new image.
  if (!LoadBitmapBrushImage(path)) return;
  AddBrushWithDesigner(MakeBitmapBrush(path, &brushBitmap));
}

bool TFormBrush::LoadBitmapBrushImage(const std::string& path) {
  CWaitCursorScope wait;
  CImage32 image;
  CImage8 density;
  int dpi = 600;
  // Lowercased before the format is chosen, so ".PNG" and ".png" load alike.
  std::string extension = GetFileExtension(path);
  ToLowerInPlace(extension);
  // Each step runs only if the one before it succeeded, so a file that cannot be read or converted
  // leaves the present tip in place.
  return LoadImageFile(image, path, extension, dpi) && MakeBrushDensity(image, density) &&
         brushBitmap.SetImage(density);
}

void TFormBrush::dragEnterEvent(QDragEnterEvent* event) {
  // Accepts whatever carries URLs. The drop itself then picks out the local files.
  if (event->mimeData()->hasUrls()) event->acceptProposedAction();
}

void TFormBrush::dropEvent(QDropEvent* event) {
  std::vector<std::string> paths;
  for (const QUrl& url : event->mimeData()->urls())
    if (url.isLocalFile()) paths.push_back(url.toLocalFile().toStdString());
  event->acceptProposedAction();
  OnDropFiles(paths);
}

}  // namespace gesk

namespace gesk {

// --- The pattern page -----------------------------------------------------

std::string TFormBrush::GetPatternRoot() const {
  return (PanelHost() ? PanelHost()->SettingsFolder() : std::string()) + "pattern/";
}

std::string TFormBrush::GetPatternGroupFolder(int group) const {
  // No choice in the group box gives -1 and so an empty path. Callers test for it, which keeps
  // them from working in the pattern root.
  if (group < 0 || group >= int(patternGroups.size())) return {};
  return GetPatternRoot() + patternGroups[size_t(group)] + "/";
}

void TFormBrush::LoadPatternGroups(bool defaultsAllowed) {
  patternGroups = LoadPatternGroupNames(GetPatternRoot(), defaultsAllowed);
  // One place per group, so a group's index fits both vectors. Places remembered earlier are
  // dropped.
  patternPositions.assign(patternGroups.size(), TPosition{});
  ComboBoxTexture->clear();
  for (const std::string& name : patternGroups)
    ComboBoxTexture->addItem(QString::fromStdString(name));
}

// Replaces the list with the files of a group's folder and selects the first one. The vector is
// emptied and refilled in place because the texture view keeps its address.
void TFormBrush::LoadPatterns(int group) {
  const std::string folder = GetPatternGroupFolder(group);
  if (folder.empty()) return;
  const std::vector<std::string> names = ListPatternFiles(folder);
  CWaitCursorScope wait;
  textures.clear();
  // Room is made at once, so growing does not copy the entries along with the images they hold.
  textures.reserve(names.size());
  for (const std::string& name : names) {
    textures.emplace_back();
    LoadPatternEntry(folder, name, textures.back());
    MakeTextureThumbnails(textures.back());
  }
  if (page == 1) SetStatus({});
  // An empty folder gives -1, no selection.
  textureView_->Select(textures.empty() ? -1 : 0);
  selectedPattern = textureView_->GetSelectedIndex();
}

void TFormBrush::ComboBoxTextureSelect() {
  const int g = ComboBoxTexture->currentIndex();
  if (g < 0) return;
  // Selects the first pattern, which the remembered one below then replaces.
  LoadPatterns(g);
  const bool kept = g < int(patternPositions.size());
  if (kept) textureView_->Select(patternPositions[size_t(g)].selected);
  selectedPattern = textureView_->GetSelectedIndex();
  LayOut();
  if (kept)
    SetScrollBarPosition(*scrollBar_,
                         std::min(patternPositions[size_t(g)].scroll,
                                  std::max(0, scrollBar_->Maximum() - scrollBar_->Page())));
}

void TFormBrush::RememberPatternPosition() {
  const int g = ComboBoxTexture->currentIndex();
  // On the brush page the shared bar holds the brush list's position, which must not be stored for
  // a pattern group.
  if (page != 1 || g < 0 || g >= int(patternPositions.size())) return;
  patternPositions[size_t(g)] = {textureView_->GetSelectedIndex(), scrollBar_->Position()};
}

void TFormBrush::TextureItemClick() {
  const bool any = !textures.empty();
  TextureDeleteItem->setEnabled(any);
  TextureNameItem->setEnabled(any);
  TextureMoveItem->setEnabled(any);
  CMangaView* view = PanelHost() ? PanelHost()->ActiveView() : nullptr;
  const CMangaEngine* doc = view ? view->GetEngine() : nullptr;
  // A document still called "Untitled" has no saved file to take the pattern from.
  TextureAddDocumentItem->setEnabled(doc != nullptr && doc->GetName() != "Untitled");
}

void TFormBrush::SetPatternMode(int mode) {
  // Kept apart from the view, since the settings are read before the view is made and are saved
  // from here.
  patternViewMode_ = mode;
  textureView_->SetMode(mode);
  LayOut();
}

// Adds the image to the chosen group's folder and list, and selects it. False when there is no
// group, a duplicate, which the user is told of, or a failed write.
bool TFormBrush::AddPatternFile(const CImage32& image, const std::string& source) {
  const std::string folder = GetPatternGroupFolder(ComboBoxTexture->currentIndex());
  if (folder.empty()) return false;
  CTextureInfo entry;
  const TPatternAdd added = AddPatternToGroup(image, source, folder, entry);
  if (added == TPatternAdd::kDuplicate) {
    ShowMessageBox(nullptr, GetMessageText(23) + "\n\n" + Utf8ToSjis(GetFileName(source)), 1, 0);
    return false;
  }
  if (added != TPatternAdd::kAdded) return false;
  // Made before the entry is copied into the list, so the copy has them too.
  MakeTextureThumbnails(entry);
  textures.push_back(entry);
  textureView_->Select(int(textures.size()) - 1);
  selectedPattern = textureView_->GetSelectedIndex();
  // The next paste loads the pattern again, even when its path is the same.
  if (FormTextureProperty) FormTextureProperty->pattern.loadedPath.clear();
  return true;
}

void TFormBrush::AddPatternFromFile() {
  // Empty when the user cancels or no chooser is set.
  const std::string path = choosePatternFile ? choosePatternFile() : std::string();
  if (path.empty()) return;
  CImage32 image;
  int dpi = 0;
  std::string extension = GetFileExtension(path);
  ToLowerInPlace(extension);
  const bool loaded = WithWaitCursor([&] { return LoadImageFile(image, path, extension, dpi); });
  if (loaded) AddPatternFile(image, path);
  textureView_->DrawPreview();
  LayOut();
  RememberPatternPosition();
}

void TFormBrush::TextureDeleteItemClick() {
  const int g = ComboBoxTexture->currentIndex();
  const int s = textureView_->GetSelectedIndex();
  if (g < 0 || s < 0 || s >= int(textures.size())) return;
  // Copied, because the entry is gone by the time the files and the list have been handled.
  const std::string name = textures[size_t(s)].name;
  if (ShowMessageBox(nullptr, GetMessageText(21) + "\n\n" + Utf8ToSjis(name), 1, 1) != 1) return;
  DeletePatternFiles(GetPatternGroupFolder(g), name);
  // Entries hold images that are copied, not assigned: the list is rebuilt.
  std::vector<CTextureInfo> rest;
  rest.reserve(textures.size() - 1);
  for (size_t i = 0; i < textures.size(); ++i)
    if (int(i) != s) rest.push_back(textures[i]);
  textures.swap(rest);
  // The next pattern moves into the freed index: after deleting 2 of 0 to 4, index 2 is the old 3.
  // Deleting the last one goes back to 0, and an emptied list to -1.
  textureView_->Select(s < int(textures.size()) ? s : (textures.empty() ? -1 : 0));
  selectedPattern = textureView_->GetSelectedIndex();
  LayOut();
  RememberPatternPosition();
}

void TFormBrush::MovePatternToGroup(int target) {
  const int g = ComboBoxTexture->currentIndex();
  const int s = textureView_->GetSelectedIndex();
  const std::string to = GetPatternGroupFolder(target);
  // An unknown target gives an empty folder and is refused here together with a move onto the same
  // group.
  if (g < 0 || target == g || to.empty() || s < 0 || s >= int(textures.size())) return;
  const std::string name = textures[size_t(s)].name;
  std::error_code error;
  // Tested first because rename may silently replace a file of that name.
  if (std::filesystem::exists(to + name, error)) {
    ShowMessageBox(nullptr, Text("移動先に同名のファイルが存在しています"), 2, 0);
    return;
  }
  const std::string from = GetPatternGroupFolder(g);
  std::filesystem::rename(from + name, to + name, error);
  if (!error) {
    // The thumb and loop pictures belong to the old place, so they are removed there. Their errors
    // are ignored, as either may not exist.
    const std::string derived = GetPatternThumbName(name);
    std::filesystem::remove(from + "thumb/" + derived, error);
    std::filesystem::remove(from + "loop/" + derived, error);
    // The moved file may take the place of a loaded pattern deleted there.
    if (FormTextureProperty) FormTextureProperty->pattern.loadedPath.clear();
  }
  // Runs after a failed move as well, so the list shows what is really on disk.
  ReloadPatterns();
  LayOut();
  RememberPatternPosition();
}

void TFormBrush::TextureFolderItemClick() {
  const std::string folder = GetPatternGroupFolder(ComboBoxTexture->currentIndex());
  if (!folder.empty())
    QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(folder)));
}

}  // namespace gesk

namespace gesk {

// --- Pattern commands with dialogs and the paste --------------------------

void TFormBrush::TextureAddDocumentItemClick() {
  // Looked up again, as the menu's own check may be out of date by now.
  CMangaView* view = PanelHost() ? PanelHost()->ActiveView() : nullptr;
  const CMangaEngine* doc = view ? view->GetEngine() : nullptr;
  if (doc == nullptr) return;
  // The saved file, not the document in memory.
  const std::string path = doc->GetName();
  CImage32 image;
  int dpi = 0;
  std::string extension = GetFileExtension(path);
  ToLowerInPlace(extension);
  const bool loaded = WithWaitCursor([&] { return LoadImageFile(image, path, extension, dpi); });
  if (loaded) {
    AddPatternFile(image, path);
  } else {
    ShowMessageBox(nullptr, GetMessageText(22) + "\n\n" + Utf8ToSjis(GetFileName(path)), 2, 0);
  }
  textureView_->DrawPreview();
  LayOut();
  RememberPatternPosition();
}

void TFormBrush::TextureNameItemClick() {
  const int g = ComboBoxTexture->currentIndex();
  const int s = textureView_->GetSelectedIndex();
  if (FormTextureName == nullptr || g < 0 || s < 0 || s >= int(textures.size())) return;
  const std::string folder = GetPatternGroupFolder(g);
  const std::string name = textures[size_t(s)].name;
  const std::filesystem::path file(name);
  const std::string extension = file.extension().string();
  // Cuts the extension off the end: "dots.png" less the 4 letters of ".png" leaves "dots".
  const std::string stem = name.substr(0, name.size() - extension.size());
  TFormTextureName& form = *FormTextureName;
  // The folder and both parts of the name are in place before Validate judges them.
  form.folder = folder;
  form.LabelExt->setText(QString::fromStdString(extension));
  form.EditName->setText(QString::fromStdString(stem));
  form.Validate();
  if (form.ShowModal() != mrOk) return;
  const std::string target = form.NewFileName();
  std::error_code error;
  // The form has checked its text, but the folder is asked once more right before the rename,
  // which could overwrite another pattern.
  if (std::filesystem::exists(folder + target, error)) {
    ShowMessageBox(nullptr, Text("ファイル名が重複しています"), 2, 0);
    return;
  }
  std::filesystem::rename(folder + name, folder + target, error);
  if (!error) {
    const std::string from = GetPatternThumbName(name), to = GetPatternThumbName(target);
    // The derived pictures carry the pattern's name and must follow it. An error is ignored, since
    // one of them may not exist.
    for (const char* sub : {"thumb/", "loop/"})
      std::filesystem::rename(folder + sub + from, folder + sub + to, error);
    // Another pattern may come to carry the name the loaded one had.
    if (FormTextureProperty) FormTextureProperty->pattern.loadedPath.clear();
  }
  ReloadPatterns();
  LayOut();
}

void TFormBrush::TextureMoveItemClick() {
  const int g = ComboBoxTexture->currentIndex();
  if (FormMoveItem == nullptr || g < 0 || textureView_->GetSelectedIndex() < 0) return;
  TFormMoveItem& form = *FormMoveItem;
  form.currentGroup = g;
  form.ComboBox->clear();
  // Filled in group order with no group left out, so the chosen index is the group number.
  // MovePatternToGroup turns down the current one.
  for (const std::string& name : patternGroups)
    form.ComboBox->addItem(QString::fromStdString(name));
  form.ComboBox->setCurrentIndex(0);
  form.UpdateOk();
  if (form.ShowModal() != mrOk) return;
  MovePatternToGroup(form.ComboBox->currentIndex());
}

// Brings the selected pattern into the paste dialog's store, which the stamp's pattern mode reads
// as well.
void TFormBrush::LoadPatternForPaste() {
  const int s = textureView_ ? textureView_->GetSelectedIndex() : -1;
  if (FormTextureProperty == nullptr || s < 0 || s >= int(textures.size())) return;
  TFormTextureProperty& form = *FormTextureProperty;
  const std::string& path = textures[size_t(s)].path;
  // The path serves as the key of a cache of one. A repeated paste keeps the image and the user's
  // settings, so code that puts another picture under the same path has to clear loadedPath.
  if (path == form.pattern.loadedPath) return;
  CWaitCursorScope wait;
  LoadPastePattern(form.pattern, path);
  form.ResetForNewPattern();
  form.PaintDialog();
}

void TFormBrush::PreviewPatternPaste(bool fast) {
  CMangaView* view = PanelHost() ? PanelHost()->ActiveView() : nullptr;
  if (view == nullptr || FormTextureProperty == nullptr) return;
  const TFormTextureProperty& form = *FormTextureProperty;
  const TPasteSettings settings = form.Settings();
  // A hue shift of a large colour pattern is done pixel by pixel: slow.
  const bool slow = form.pattern.kind == 32 && settings.hue != 0 &&
                    int64_t(form.pattern.tiles32.Width()) * form.pattern.tiles32.Height() > 65535;
  {
    // Optional, so the wait cursor appears only for a slow preview and does not flicker during a
    // drag.
    std::optional<CWaitCursorScope> wait;
    if (slow) wait.emplace();
    CMangaSystem* system = PanelHost()->System();
    const CDitherRef dither = system ? CDitherRef(system->GetDither()) : CDitherRef();
    // The namespace is spelled out because the plain name would find this method and not the free
    // function.
    gesk::PreviewPatternPaste(*view, form.pattern, settings, fast, dither);
  }
  PanelHost()->RedrawActiveView();
}

// Runs the whole paste: load, preview, dialog, a question for large areas, and the paste with
// progress. Returns at once if no pattern is selected.
void TFormBrush::PastePattern() {
  const int s = textureView_ ? textureView_->GetSelectedIndex() : -1;
  if (FormTextureProperty == nullptr || s < 0 || s >= int(textures.size())) return;
  LoadPatternForPaste();
  TFormTextureProperty& form = *FormTextureProperty;
  // These look up the active view at each call instead of holding a pointer from before the
  // dialog.
  form.documentOpen = [] { return PanelHost() && PanelHost()->ActiveView() != nullptr; };
  form.canvasZoom = [] {
    CMangaView* view = PanelHost() ? PanelHost()->ActiveView() : nullptr;
    return view ? view->GetViewInfo().GetScale() : 1.0;
  };
  form.refreshPreview = [this](bool fast) { PreviewPatternPaste(fast); };

  CMangaView* view = PanelHost() ? PanelHost()->ActiveView() : nullptr;
  CMangaEngine* doc = view ? view->GetEngine() : nullptr;
  {
    CWaitCursorScope wait;
    // The first preview is up before the dialog opens. OK stays disabled if the document cannot
    // take a paste.
    PreviewPatternPaste(false);
    form.BitBtnOk->setEnabled(CanPastePattern(doc));
    // The hue applies to 32-bit colour patterns.
    form.LabelHue->setEnabled(form.pattern.kind == 32);
    form.StatusBar->showMessage(QString::fromStdString(PatternStatusText(form.pattern)));
    form.UpdateLabels();
  }
  const int answer = form.ShowModal();
  // Fetched again, since the pointers from before the modal dialog may no longer be the active
  // ones.
  view = PanelHost() ? PanelHost()->ActiveView() : nullptr;
  doc = view ? view->GetEngine() : nullptr;
  if (answer == mrOk && doc != nullptr && CanPastePattern(doc)) {
    const TSize area = PastePatternArea(*doc);
    bool go = true;
    // Refusing here skips the paste but still runs the clean-up below.
    if (IsLargePaste(area)) {
      const std::string question = Text("広範囲に貼り付けますが、よろしいですか？\n\n") +
                                   std::to_string(area.width) + " * " +
                                   std::to_string(area.height) + " pixel";
      go = ShowMessageBox(nullptr, question, 1, 1) == 1;
    }
    if (go) {
      CProgressScope progress(false);
      CProgressWindow* window = GetProgressWindow();
      PastePatternInto(PanelHost()->ActiveEditHost(), nullptr, form.pattern, form.Settings(),
                       window ? window->GetProgressCallback() : nullptr);
      // The paste can alter the document, so its window and the navigator are brought up to date.
      PanelHost()->ResizeActiveWindow();
      PanelLinks().NaviResize();
    }
  }
  // Done after OK, cancel and refusal alike, or the preview would stay on the canvas.
  if (view) {
    view->EndPreview();
    PanelHost()->RedrawActiveView();
  }
  PaintViews();
}

// Gives the stamp the loaded pattern. The image pointers are borrowed from the paste dialog and
// are good until it loads another pattern. The one that matches the kind is set, so readers must
// go by depth.
TStampPattern LoadPatternForPaste() {
  TStampPattern out;
  if (FormBrush) FormBrush->LoadPatternForPaste();
  if (FormTextureProperty == nullptr) return out;
  TPastePattern& p = FormTextureProperty->pattern;
  out.depth = p.kind;
  if (p.kind == 32) out.image32 = &p.image32;
  if (p.kind == 8) out.image8 = &p.image8;
  if (p.kind == 1) out.image1 = &p.image1;
  return out;
}

void AddPatternFromFile() {
  if (FormBrush) FormBrush->AddPatternFromFile();
}

bool IsPatternPathEmpty() {
  // Without a paste dialog there is no store, which counts as empty.
  return FormTextureProperty == nullptr || FormTextureProperty->pattern.loadedPath.empty();
}

}  // namespace gesk
