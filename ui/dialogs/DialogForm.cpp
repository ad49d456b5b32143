/*
 * Gives dialogs their common behaviour: named controls stacked in one vertical layout, OK and
 * Cancel, and change handlers that stay quiet while the form fills its own controls. The
 * constructor installs the layout first, because the Add helpers and ArrangeRows reach it through
 * layout(). A form's constructor adds its controls, then the buttons, and may regroup controls
 * into a grid. The filling_ flag is shared by Quietly, OnEdited and OnSelected.
 */
#include "ui/dialogs/DialogForm.h"

#include <QGridLayout>
#include <QVBoxLayout>

#include "ui/dialogs/ModalSeam.h"

namespace gesk {

namespace {

// Returns the control with its own type, so a caller can set ranges or items on it without a cast.
// Needs the form's layout to exist already.
template <class T>
T* Named(T* control, const char* name, QWidget* form) {
  control->setObjectName(name);
  form->layout()->addWidget(control);
  return control;
}

}  // namespace

TDialogForm::TDialogForm(const char* formClass, const char* caption) {
  // Skips the first character, whatever it is: "TFormDither" gives the object name "FormDither".
  setObjectName(QString::fromUtf8(formClass + 1));
  setWindowTitle(QString::fromUtf8(caption));
  setLayout(new QVBoxLayout);
}

int TDialogForm::ShowModal() {
  FormActivate();
  return ShowModalForm(*this);
}

void TDialogForm::Quietly(const std::function<void()>& fill) {
  // Restoring the former value, not false, lets calls nest: an inner call ends with the outer one
  // still quiet.
  const bool was = filling_;
  filling_ = true;
  fill();
  filling_ = was;
}

void TDialogForm::OnEdited(QLineEdit* edit, std::function<void()> handler) {
  QObject::connect(edit, &QLineEdit::textChanged, this, [this, handler = std::move(handler)] {
    // The handler itself runs inside Quietly, so one that rewrites this or another watched control
    // does not set off further handlers.
    if (!filling_) Quietly(handler);
  });
}

void TDialogForm::OnSelected(QComboBox* box, std::function<void()> handler) {
  QObject::connect(box, &QComboBox::currentIndexChanged, this,
                   [this, handler = std::move(handler)] {
                     if (!filling_) Quietly(handler);
                   });
}

QDialogButtonBox* TDialogForm::AddButtons() {
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  buttons->setObjectName("ButtonBox");
  BitBtnOk = buttons->button(QDialogButtonBox::Ok);
  BitBtnOk->setObjectName("BitBtnOk");
  BitBtnCancel = buttons->button(QDialogButtonBox::Cancel);
  BitBtnCancel->setObjectName("BitBtnCancel");
  BitBtnCancel->setText(QString::fromUtf8("キャンセル"));
  QObject::connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  QObject::connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  layout()->addWidget(buttons);
  return buttons;
}

// Controls not listed keep their place in the vertical layout, below the grid. A second call puts
// its grid above the first.
void TDialogForm::ArrangeRows(std::initializer_list<std::initializer_list<QWidget*>> rows) {
  auto* grid = new QGridLayout;
  int row = 0;
  for (const auto& cells : rows) {
    int column = 0;
    for (QWidget* cell : cells) {
      if (cell) {
        layout()->removeWidget(cell);
        grid->addWidget(cell, row, column);
      }
      // Counts empty cells too: {a, null, b} puts a in column 0 and b in column 2.
      ++column;
    }
    ++row;
  }
  static_cast<QVBoxLayout*>(layout())->insertLayout(0, grid);
}

QLineEdit* TDialogForm::AddNumberEdit(const char* name, const char* text) {
  QLineEdit* edit = AddEdit(name, text);
  edit->setAttribute(Qt::WA_InputMethodEnabled, false);
  return edit;
}

QLineEdit* TDialogForm::AddEdit(const char* name, const char* text) {
  return Named(new QLineEdit(QString::fromUtf8(text), this), name, this);
}

QSpinBox* TDialogForm::AddUpDown(const char* name, int minimum, int maximum, int position) {
  auto* box = Named(new QSpinBox(this), name, this);
  // The range comes first, since a new spin box stops at 99 and would cut a position of 200 down
  // to that.
  box->setRange(minimum, maximum);
  box->setValue(position);
  return box;
}

QCheckBox* TDialogForm::AddCheckBox(const char* name, const char* text, bool checked) {
  auto* box = Named(new QCheckBox(QString::fromUtf8(text), this), name, this);
  box->setChecked(checked);
  return box;
}

QComboBox* TDialogForm::AddComboBox(const char* name, std::initializer_list<const char*> items,
                                    int index, bool editable) {
  auto* box = Named(new QComboBox(this), name, this);
  box->setEditable(editable);
  for (const char* item : items) box->addItem(QString::fromUtf8(item));
  box->setCurrentIndex(index);
  return box;
}

QSlider* TDialogForm::AddTrackBar(const char* name, int minimum, int maximum, int position) {
  auto* bar = Named(new QSlider(Qt::Horizontal, this), name, this);
  bar->setRange(minimum, maximum);
  bar->setValue(position);
  return bar;
}

QLabel* TDialogForm::AddLabel(const char* name, const char* text) {
  return Named(new QLabel(QString::fromUtf8(text), this), name, this);
}

}  // namespace gesk
