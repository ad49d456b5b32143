// The event loop's last guard: memory that runs out in an event handler is
// the out-of-memory warning, and the program goes on with its documents. Qt's
// own words are Japanese from the start.

#include "app/Application.h"

#include <gtest/gtest.h>
#include <QAbstractButton>
#include <QApplication>
#include <QDialogButtonBox>
#include <QEvent>
#include <QFileDialog>
#include <QLabel>
#include <QMdiArea>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <new>
#include <string>
#include <vector>

#include "app/HeadlessMainWindow.h"
#include "app/QtPlatform.h"
#include "app/childwin.h"
#include "base/SysHelpers.h"
#include "document/MangaEngine.h"
#include "platform/MessageBoxHost.h"

namespace gesk {
namespace {

// A widget whose handler of the user event type runs out of memory.
class CThrowingWidget : public QWidget {
 public:
  int handled = 0;

 protected:
  bool event(QEvent* e) override {
    if (e->type() != QEvent::User) return QWidget::event(e);
    ++handled;
    throw std::bad_alloc();
  }
};

using Application = HeadlessMainWindow;

TEST_F(Application, MemoryRunningOutInAHandlerIsOneWarning) {
  TMDIChild* child = form->NewDocument(300, 200, 600, 2, false, 0, -1);
  ASSERT_NE(child, nullptr);
  CThrowingWidget widget;
  const auto warnings = [this] {
    size_t n = 0;
    for (const auto& call : headless.messageBox.Calls())
      n += call.text == "Not enough memory\n\n0 MB";
    return n;
  };

  // Sent straight to the handler and posted through the loop alike.
  QEvent sent(QEvent::User);
  EXPECT_FALSE(QApplication::sendEvent(&widget, &sent));
  QApplication::postEvent(&widget, new QEvent(QEvent::User));
  QApplication::processEvents();
  EXPECT_EQ(widget.handled, 2);
  EXPECT_EQ(headless.messageBox.Calls().size(), 2u);
  EXPECT_EQ(warnings(), 2u);

  // The program goes on: the page is still open and takes events.
  EXPECT_EQ(form->MdiArea->subWindowList().size(), 1);
  EXPECT_EQ(form->GetActiveChild(), child);
  EXPECT_EQ(child->GetEngine()->GetWidth(), 300);
  QEvent other(QEvent::UpdateRequest);
  QApplication::sendEvent(&widget, &other);
  EXPECT_EQ(headless.messageBox.Calls().size(), 2u);
}

// The words are those of Qt's Japanese catalogue, each under the context Qt
// asks it by: a word looked up under a context the catalogue lacks stays
// English.
TEST_F(Application, QtsOwnWordsAreJapanese) {
  EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel").toStdString(), "キャンセル");
  EXPECT_EQ(
      QCoreApplication::translate("QFileDialog", "%1 already exists.\nDo you want to replace it?")
          .toStdString(),
      "%1 は既に存在します。\n置き換えますか?");

  // The program's own message box: Yes, No and Cancel.
  CQtMessageBox qtBox;
  TPlatform platform = headless.Services();
  platform.messageBox = &qtBox;
  CPlatformScope qtScope(platform);
  std::vector<std::string> buttons;
  QTimer::singleShot(0, [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    ASSERT_NE(box, nullptr);
    for (QAbstractButton* button : box->buttons()) buttons.push_back(button->text().toStdString());
    box->button(QMessageBox::Cancel)->click();
  });
  EXPECT_EQ(ShowMessageBox(nullptr, "?", kMessageIconQuestion, kMessageButtonsYesNoCancel),
            kMessageAnswerCancel);
  std::sort(buttons.begin(), buttons.end());
  EXPECT_EQ(buttons, (std::vector<std::string>{"いいえ(&N)", "はい(&Y)", "キャンセル"}));

  // The file dialog the program opens files with.
  QFileDialog dialog;
  dialog.setOption(QFileDialog::DontUseNativeDialog, true);
  dialog.setFileMode(QFileDialog::ExistingFiles);
  const auto label = [&dialog](const char* name) {
    const auto* found = dialog.findChild<QLabel*>(name);
    return found ? found->text().toStdString() : std::string();
  };
  EXPECT_EQ(label("lookInLabel"), "アドレス:");
  EXPECT_EQ(label("fileNameLabel"), "ファイル名(&N):");
  EXPECT_EQ(label("fileTypeLabel"), "ファイルの種類:");
  const auto* box = dialog.findChild<QDialogButtonBox*>("buttonBox");
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->button(QDialogButtonBox::Cancel)->text().toStdString(), "キャンセル");
}

}  // namespace
}  // namespace gesk
