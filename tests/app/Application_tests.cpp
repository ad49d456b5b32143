// The event loop's last guard: memory that runs out in an event handler is
// the out-of-memory warning, and the program goes on with its documents.

#include "app/Application.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QEvent>
#include <QMdiArea>
#include <QWidget>

#include <new>

#include "app/HeadlessMainWindow.h"
#include "app/childwin.h"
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

}  // namespace
}  // namespace gesk
