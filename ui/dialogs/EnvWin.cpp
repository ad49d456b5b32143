/*
 * Builds the environment settings dialog page by page and moves its values between the widgets and
 * a TEnvSettings. ShowEnvDialog drives the round trip: Load fills the controls, the form runs
 * modally, and Store writes back only after OK. Shortcut keys are the exception: they change in
 * the program's live table while the dialog is open, so a copy is taken beforehand and put back on
 * Cancel. Strings are Shift_JIS in the settings and Unicode in the widgets, and are converted at
 * that border. The OK button is switched by the folder name checks and by the shortcut conflict
 * list.
 */
#include "ui/dialogs/EnvWin.h"

#include <QFormLayout>
#include <QGridLayout>
#include <QVBoxLayout>

#include "base/PathHelpers.h"
#include "base/SysHelpers.h"
#include "base/TextConvert.h"
#include "input/Shortcuts.h"
#include "platform/MessageBoxHost.h"
#include "ui/dialogs/ModalSeam.h"

namespace gesk {

// Stays null until a form is assigned; ShowEnvDialog then returns false and leaves the settings as
// they are.
TFormEnv* FormEnv = nullptr;

namespace {

// Command ids run from 0 to 52, and the row of an action in ComboBoxAction is its id.
constexpr int kCommandCount = 53;
// Serves both as the row captions of the label page and as the texts that ButtonLabelInitClick
// writes back.
const char* const kLabelDefaults[6] = {"--", "A", "B", "C", "D", "E"};

// These two are the crossing between settings text and widget text. Both go through UTF-8, since
// that is what the converters and QString have in common.
QString FromSjis(const std::string& text) { return QString::fromStdString(SjisToUtf8(text)); }
std::string ToSjis(const QString& text) { return Utf8ToSjis(text.toStdString()); }

// Hands back the pointer with its own type, so a control can be made, named and assigned to its
// member in one expression.
template <class T>
T* Named(T* control, const char* name) {
  control->setObjectName(name);
  return control;
}

QLineEdit* Edit(const std::string& name) {
  auto* edit = new QLineEdit;
  edit->setObjectName(QString::fromStdString(name));
  return edit;
}

}  // namespace

TFormEnv::TFormEnv() : TDialogForm("TFormEnv", "環境設定") {
  PageControl = Named(new QTabWidget(this), "PageControl");
  // Automatic saving.
  auto* autoPage = new QWidget;
  auto* autoForm = new QFormLayout(autoPage);
  CheckBoxThumb =
      Named(new QCheckBox(QString::fromUtf8("サムネイルを自動生成する")), "CheckBoxThumb");
  CheckBoxThumbFolder =
      Named(new QCheckBox(QString::fromUtf8("フォルダを作成し保存")), "CheckBoxThumbFolder");
  CheckBoxThumbFolder->setChecked(true);
  EditFolderThumb = Edit("EditFolderThumb");
  EditFolderThumb->setText("_thumb_");
  ComboBoxLong = Named(new QComboBox, "ComboBoxLong");
  // The list only offers common sizes. Any text can be typed, which is why Store has to parse and
  // limit it.
  ComboBoxLong->setEditable(true);
  ComboBoxLong->addItems({"1024", "512", "256", "128"});
  ComboBoxLong->setEditText("256");
  CheckBoxText =
      Named(new QCheckBox(QString::fromUtf8("テキストオブジェクトの文字列をファイル保存")),
            "CheckBoxText");
  CheckBoxBackup =
      Named(new QCheckBox(QString::fromUtf8("上書き前にバックアップを作る")), "CheckBoxBackup");
  EditFolderBackup = Edit("EditFolderBackup");
  EditFolderBackup->setText("_backup_");
  autoForm->addRow(CheckBoxThumb);
  autoForm->addRow(CheckBoxThumbFolder);
  autoForm->addRow(QString::fromUtf8("フォルダ名"), EditFolderThumb);
  autoForm->addRow(QString::fromUtf8("長辺 (pixel)"), ComboBoxLong);
  autoForm->addRow(CheckBoxText);
  autoForm->addRow(CheckBoxBackup);
  autoForm->addRow(QString::fromUtf8("フォルダ名"), EditFolderBackup);
  PageControl->addTab(autoPage, QString::fromUtf8("自動保存"));
  // Shortcuts.
  auto* keyPage = new QWidget;
  auto* keyForm = new QFormLayout(keyPage);
  ComboBoxAction = Named(new QComboBox, "ComboBoxAction");
  // Rows are added in id order with no gaps, because currentIndex() is later passed to the
  // shortcut functions as the command id.
  for (int id = 0; id < kCommandCount; ++id)
    ComboBoxAction->addItem(FromSjis(ShortcutCommandNameJa(id)));
  ComboBoxKey = Named(new QComboBox, "ComboBoxKey");
  ComboBoxKey->addItem(QString::fromUtf8("未設定 (None)"));
  // Row 0 is already taken by the "None" entry, so counting starts at 1 and row i holds the key of
  // choice i.
  for (int i = 1; i < kShortcutChoiceCount; ++i)
    ComboBoxKey->addItem(QString::fromStdString(ShortcutKeyTextOf(ShortcutChoiceKey(i), false)));
  CheckBoxShift = Named(new QCheckBox("Shift"), "CheckBoxShift");
  MemoContend = Named(new QPlainTextEdit, "MemoContend");
  MemoContend->setReadOnly(true);
  ButtonShortcutInit =
      Named(new QPushButton(QString::fromUtf8("全ての設定を初期化")), "ButtonShortcutInit");
  keyForm->addRow(QString::fromUtf8("動作"), ComboBoxAction);
  keyForm->addRow(QString::fromUtf8("キー設定"), ComboBoxKey);
  keyForm->addRow(CheckBoxShift);
  keyForm->addRow(QString::fromUtf8("競合設定"), MemoContend);
  keyForm->addRow(ButtonShortcutInit);
  PageControl->addTab(keyPage, QString::fromUtf8("ショートカット"));
  // Labels.
  auto* labelPage = new QWidget;
  auto* labelGrid = new QGridLayout(labelPage);
  labelGrid->addWidget(new QLabel(QString::fromUtf8("ブラシ")), 0, 1);
  labelGrid->addWidget(new QLabel(QString::fromUtf8("パレット")), 0, 2);
  // Parts of object names, not captions: the first row is shown as "--" but its edits are called
  // EditBrush__ and EditPalette__.
  const char* rows[6] = {"__", "A", "B", "C", "D", "E"};
  for (int i = 0; i < 6; ++i) {
    labelGrid->addWidget(new QLabel(kLabelDefaults[i]), i + 1, 0);
    EditBrush[size_t(i)] = Edit(std::string("EditBrush") + rows[i]);
    EditPalette[size_t(i)] = Edit(std::string("EditPalette") + rows[i]);
    labelGrid->addWidget(EditBrush[size_t(i)], i + 1, 1);
    labelGrid->addWidget(EditPalette[size_t(i)], i + 1, 2);
  }
  ButtonLabelInit = Named(new QPushButton(QString::fromUtf8("初期化")), "ButtonLabelInit");
  labelGrid->addWidget(ButtonLabelInit, 7, 2);
  PageControl->addTab(labelPage, QString::fromUtf8("ラベル"));
  // Layer names.
  auto* layerPage = new QWidget;
  auto* layerGrid = new QGridLayout(layerPage);
  for (int i = 0; i < 14; ++i) {
    EditLayer[size_t(i)] = Edit("EditLayer" + std::to_string(i + 1));
    // Fills two columns of seven, going down first: i = 9 lands in row 2, column 1, and carries
    // the name EditLayer10.
    layerGrid->addWidget(EditLayer[size_t(i)], i % 7, i / 7);
  }
  PageControl->addTab(layerPage, QString::fromUtf8("レイヤー"));
  // Other.
  auto* otherPage = new QWidget;
  auto* otherForm = new QFormLayout(otherPage);
  UpDownFrameMarginX = Named(new QSpinBox, "UpDownFrameMarginX");
  UpDownFrameMarginY = Named(new QSpinBox, "UpDownFrameMarginY");
  for (QSpinBox* box : {UpDownFrameMarginX, UpDownFrameMarginY}) box->setRange(0, 100);
  UpDownFrameMarginX->setValue(2);
  UpDownFrameMarginY->setValue(6);
  ComboBoxFrameMarginUnit = Named(new QComboBox, "ComboBoxFrameMarginUnit");
  ComboBoxFrameMarginUnit->addItems({"mm", "pixel"});
  CheckBoxSkipGrid =
      Named(new QCheckBox(QString::fromUtf8("ブラシスナップ中はグリッドを表示しない")),
            "CheckBoxSkipGrid");
  CheckBoxNavi = Named(new QCheckBox(QString::fromUtf8("ナビゲータを常に高品質表示 (高負荷)")),
                       "CheckBoxNavi");
  CheckBoxLock =
      Named(new QCheckBox(QString::fromUtf8("ファイルのロック機構を有効にする")), "CheckBoxLock");
  LabelLockUser = Named(new QLabel(QString::fromUtf8("ロックユーザー名")), "LabelLockUser");
  EditLockUser = Edit("EditLockUser");
  otherForm->addRow(QString::fromUtf8("左右"), UpDownFrameMarginX);
  otherForm->addRow(QString::fromUtf8("上下"), UpDownFrameMarginY);
  otherForm->addRow(QString::fromUtf8("単位"), ComboBoxFrameMarginUnit);
  otherForm->addRow(CheckBoxSkipGrid);
  otherForm->addRow(CheckBoxNavi);
  otherForm->addRow(CheckBoxLock);
  otherForm->addRow(LabelLockUser, EditLockUser);
  PageControl->addTab(otherPage, QString::fromUtf8("その他"));
  // Pen.
  auto* penPage = new QWidget;
  auto* penForm = new QFormLayout(penPage);
  ComboBoxTail = Named(new QComboBox, "ComboBoxTail");
  ComboBoxTail->addItems({QString::fromUtf8("現在のブラシ設定のまま消しゴムモード"),
                          QString::fromUtf8("一時的に消しゴムツールに切り替える")});
  ComboBoxRotDeg = Named(new QComboBox, "ComboBoxRotDeg");
  // The order of these rows is fixed by Load and Store, which turn degrees into a row number and
  // back.
  ComboBoxRotDeg->addItems({"90", "45", "30", "15"});
  penForm->addRow(QString::fromUtf8("テールスイッチ"), ComboBoxTail);
  penForm->addRow(QString::fromUtf8("表示の回転角度 (度)"), ComboBoxRotDeg);
  PageControl->addTab(penPage, QString::fromUtf8("その他 2"));
  layout()->addWidget(PageControl);
  AddButtons();
  StatusBar = Named(new QStatusBar(this), "StatusBar");
  StatusBar->setSizeGripEnabled(false);
  layout()->addWidget(StatusBar);

  // The signals used here (clicked, textEdited, activated) come from user actions only. Setting a
  // control from code does not raise them, so Load and the reset handlers must call the update
  // methods themselves.
  QObject::connect(CheckBoxThumb, &QCheckBox::clicked, this, [this] { UpdateControls(); });
  QObject::connect(CheckBoxBackup, &QCheckBox::clicked, this, [this] { UpdateControls(); });
  QObject::connect(CheckBoxThumbFolder, &QCheckBox::clicked, this,
                   [this] { CheckBoxThumbFolderClick(); });
  QObject::connect(EditFolderThumb, &QLineEdit::textEdited, this, [this] { UpdateControls(); });
  QObject::connect(EditFolderBackup, &QLineEdit::textEdited, this, [this] { UpdateControls(); });
  QObject::connect(ComboBoxAction, &QComboBox::activated, this, [this] { ComboBoxActionSelect(); });
  QObject::connect(ComboBoxKey, &QComboBox::activated, this, [this] { ApplyKeyChoice(); });
  QObject::connect(CheckBoxShift, &QCheckBox::clicked, this, [this] { ApplyKeyChoice(); });
  QObject::connect(ButtonShortcutInit, &QPushButton::clicked, this,
                   [this] { ButtonShortcutInitClick(); });
  QObject::connect(ButtonLabelInit, &QPushButton::clicked, this,
                   [this] { ButtonLabelInitClick(); });
}

// Enables the controls that depend on the two check boxes and decides whether OK is allowed. It
// reads only widget state, so it can be called again after any change.
void TFormEnv::UpdateControls() {
  const bool thumb = CheckBoxThumb->isChecked();
  CheckBoxThumbFolder->setEnabled(thumb);
  ComboBoxLong->setEnabled(thumb);
  EditFolderThumb->setEnabled(thumb && CheckBoxThumbFolder->isChecked());
  if (CheckBoxThumbFolder->isChecked()) {
    // The name is tested in Shift_JIS, the form in which Store will save it.
    const bool valid = IsValidFileName(ToSjis(EditFolderThumb->text()));
    BitBtnOk->setEnabled(valid);
    if (valid)
      StatusBar->clearMessage();
    else
      StatusBar->showMessage("Bad Folder Name");
  } else {
    StatusBar->clearMessage();
    BitBtnOk->setEnabled(true);
  }
  if (CheckBoxBackup->isChecked()) {
    EditFolderBackup->setEnabled(true);
    // The backup name may only take OK away, never give it back. With a bad thumbnail folder name
    // and a good backup name, OK stays disabled because the first check has already turned it off.
    if (BitBtnOk->isEnabled())
      BitBtnOk->setEnabled(IsValidFileName(ToSjis(EditFolderBackup->text())));
  } else {
    EditFolderBackup->setEnabled(false);
  }
}

void TFormEnv::CheckBoxThumbFolderClick() {
  UpdateControls();
  StatusBar->showMessage(CheckBoxThumbFolder->isChecked()
                             ? QString::fromUtf8("フォルダを作成し、そこに保存します")
                             : QString::fromUtf8("ファイル名_t.png として保存します"));
}

// Shows the key of the chosen action. ShortcutToComboIndex returns the row for ComboBoxKey and
// reports through its second argument whether Shift belongs to the key.
void TFormEnv::ComboBoxActionSelect() {
  bool shift = false;
  const int index = ShortcutToComboIndex(ComboBoxAction->currentIndex(), shift);
  // The clamp keeps the row inside the list: a result of -1 would select row 0, "None", instead of
  // leaving the box blank.
  ComboBoxKey->setCurrentIndex(std::clamp(index, 0, ComboBoxKey->count() - 1));
  CheckBoxShift->setChecked(shift);
  // Shift means nothing without a key, so it can be ticked only when a row other than "None" is
  // selected.
  CheckBoxShift->setEnabled(ComboBoxKey->currentIndex() > 0);
  ShowConflicts();
}

// Writes the chosen key and Shift state straight into the live shortcut table, without waiting for
// OK. The conflict list is rebuilt afterwards so that it reflects the new assignment.
void TFormEnv::ApplyKeyChoice() {
  ShortcutFromComboIndex(ComboBoxAction->currentIndex(), ComboBoxKey->currentIndex(),
                         CheckBoxShift->isChecked());
  CheckBoxShift->setEnabled(ComboBoxKey->currentIndex() > 0);
  ShowConflicts();
}

// Rebuilds the list from nothing on each call. Every conflict is one line of Shift_JIS text, and
// an empty list is what allows OK as far as shortcuts are concerned.
void TFormEnv::ShowConflicts() {
  std::vector<std::string> lines;
  ListShortcutConflicts(lines);
  MemoContend->clear();
  for (const std::string& line : lines) MemoContend->appendPlainText(FromSjis(line));
  BitBtnOk->setEnabled(lines.empty());
}

// Resets the live table after a confirmation. Cancelling the whole dialog afterwards still brings
// the old keys back, because ShowEnvDialog holds a copy from before the form was shown.
void TFormEnv::ButtonShortcutInitClick() {
  if (ShowMessageBox(this, Utf8ToSjis("本当に初期化しますか？"), kMessageIconInformation,
                     kMessageButtonsOkCancel) != kMessageAnswerOk)
    return;
  ResetShortcuts();
  ComboBoxAction->setCurrentIndex(0);
  // Needed because setCurrentIndex does not raise activated; without this call the key box would
  // go on showing the key from before the reset.
  ComboBoxActionSelect();
}

// Changes the edit fields only; the settings receive the default names when Store runs.
void TFormEnv::ButtonLabelInitClick() {
  for (size_t i = 0; i < 6; ++i) {
    EditBrush[i]->setText(kLabelDefaults[i]);
    EditPalette[i]->setText(kLabelDefaults[i]);
  }
}

void TFormEnv::FormActivate() {
  // A disabled button cannot take the focus, so the focus is left alone while OK is off.
  if (BitBtnOk->isEnabled()) BitBtnOk->setFocus();
}

// Copies the settings into the widgets and then brings the dependent state up to date. Values that
// select a row are clamped or mapped, so a number out of range in the settings still selects a
// valid row.
void TFormEnv::Load(const TEnvSettings& s, bool documentOpen) {
  CheckBoxThumb->setChecked(s.thumbSave);
  CheckBoxThumbFolder->setChecked(s.thumbFolder);
  EditFolderThumb->setText(FromSjis(s.thumbFolderName));
  ComboBoxLong->setEditText(QString::number(s.thumbWidth));
  UpdateControls();
  CheckBoxText->setChecked(s.textSave);
  CheckBoxBackup->setChecked(s.autoBackup);
  EditFolderBackup->setText(FromSjis(s.autoBackupFolderName));
  // The backup box and its folder name have been set since the previous call, so the enabled
  // states and OK are worked out again.
  UpdateControls();
  ComboBoxTail->setCurrentIndex(std::clamp(s.tailMode, 0, 1));
  UpDownFrameMarginX->setValue(s.frameMarginX);
  UpDownFrameMarginY->setValue(s.frameMarginY);
  ComboBoxFrameMarginUnit->setCurrentIndex(std::clamp(s.frameMarginUnit, 0, 1));
  CheckBoxSkipGrid->setChecked(s.skipGrid);
  CheckBoxLock->setChecked(s.fileLock);
  EditLockUser->setText(FromSjis(s.fileLockUser));
  CheckBoxNavi->setChecked(s.naviHQ);
  for (size_t i = 0; i < 6; ++i) {
    EditBrush[i]->setText(FromSjis(s.brushGroupNames[i]));
    EditPalette[i]->setText(FromSjis(s.paletteNames[i]));
  }
  for (size_t i = 0; i < 14; ++i) EditLayer[i]->setText(FromSjis(s.layerNames[i]));
  // Finds the row for the rotation step: 30 gives row 2, and a value that is not in the list, such
  // as 60, falls back to row 0, which is 90 degrees.
  ComboBoxRotDeg->setCurrentIndex(s.viewRotDeg == 45   ? 1
                                  : s.viewRotDeg == 30 ? 2
                                  : s.viewRotDeg == 15 ? 3
                                                       : 0);
  // The lock settings cannot be edited while a document is open. Store still reads these controls,
  // and gets back the values loaded above.
  for (QWidget* w : std::initializer_list<QWidget*>{CheckBoxLock, EditLockUser, LabelLockUser})
    w->setEnabled(!documentOpen);
  bool shift = false;
  const int index = ShortcutToComboIndex(ComboBoxAction->currentIndex(), shift);
  ComboBoxKey->setCurrentIndex(std::clamp(index, 0, ComboBoxKey->count() - 1));
  CheckBoxShift->setChecked(shift);
  CheckBoxShift->setEnabled(index > 0);
  // A conflict disables OK; otherwise the folder checks above hold.
  const bool folderOk = BitBtnOk->isEnabled();
  // ShowConflicts sets OK from the conflict list alone, which is why its earlier state had to be
  // read first. The two results are then joined, and OK needs both.
  ShowConflicts();
  BitBtnOk->setEnabled(BitBtnOk->isEnabled() && folderOk);
}

// The reverse of Load, except for the shortcut keys, which are already in the live table by now.
void TFormEnv::Store(TEnvSettings& s) const {
  s.thumbSave = CheckBoxThumb->isChecked();
  s.thumbFolder = CheckBoxThumbFolder->isChecked();
  s.thumbFolderName = ToSjis(EditFolderThumb->text());
  bool ok = false;
  const int width = ComboBoxLong->currentText().trimmed().toInt(&ok);
  // Text that is not a whole number leaves the old width in place. Numbers are limited to 1..2048,
  // so "0" becomes 1 and "4000" becomes 2048.
  if (ok) s.thumbWidth = std::clamp(width, 1, 2048);
  s.textSave = CheckBoxText->isChecked();
  s.autoBackup = CheckBoxBackup->isChecked();
  s.autoBackupFolderName = ToSjis(EditFolderBackup->text());
  s.tailMode = ComboBoxTail->currentIndex();
  s.frameMarginX = UpDownFrameMarginX->value();
  s.frameMarginY = UpDownFrameMarginY->value();
  s.frameMarginUnit = ComboBoxFrameMarginUnit->currentIndex();
  s.skipGrid = CheckBoxSkipGrid->isChecked();
  s.fileLock = CheckBoxLock->isChecked();
  s.fileLockUser = ToSjis(EditLockUser->text());
  s.naviHQ = CheckBoxNavi->isChecked();
  for (size_t i = 0; i < 6; ++i) {
    s.brushGroupNames[i] = ToSjis(EditBrush[i]->text());
    s.paletteNames[i] = ToSjis(EditPalette[i]->text());
  }
  for (size_t i = 0; i < 14; ++i) s.layerNames[i] = ToSjis(EditLayer[i]->text());
  // Must list the degrees in the same order as the rows of ComboBoxRotDeg. The clamp turns an
  // index of -1, meaning no selection, into 90 degrees.
  const int steps[4] = {90, 45, 30, 15};
  s.viewRotDeg = steps[std::clamp(ComboBoxRotDeg->currentIndex(), 0, 3)];
}

bool ShowEnvDialog(TEnvSettings& settings, bool documentOpen) {
  if (FormEnv == nullptr) return false;
  FormEnv->Load(settings, documentOpen);
  TShortcutTable saved;
  // The copy has to be made before the form opens, since ApplyKeyChoice and the shortcut reset
  // change the live table at once.
  CopyShortcutsTo(saved);
  if (FormEnv->ShowModal() != mrOk) {
    CopyShortcutsFrom(saved);
    return false;
  }
  FormEnv->Store(settings);
  return true;
}

}  // namespace gesk
