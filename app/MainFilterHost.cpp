// The main window as the filter dialogs see it (ui/dialogs/FilterHost.h).

#include "ui/dialogs/FilterHost.h"

#include "app/Forms.h"
#include "app/childwin.h"
#include "app/main.h"

namespace gesk {

namespace {

// Answers the filter dialogs by looking up the main window's active child afresh on each call and
// passing the request on. No child pointer is kept, so the answers follow the user to another
// document. The accessors return null when there is no main window, no active child or no engine
// in it, and callers must expect that.
class CMainFilterHost : public IFilterHost {
 public:
  CMangaView* FilterView() override {
    TMDIChild* child = Child();
    return child ? child->GetView() : nullptr;
  }
  CEditHost* FilterController() override {
    TMDIChild* child = Child();
    return child ? child->GetEvent() : nullptr;
  }
  IWindow* FilterWindow() override {
    TMDIChild* child = Child();
    return child ? reinterpret_cast<IWindow*>(child->Handle()) : nullptr;
  }
  void RedrawFilterView() override {
    if (TMDIChild* child = Child()) child->RedrawView();
  }
  void RefreshPanels(uint32_t flags) override {
    if (MainForm) MainForm->RefreshPanels(flags);
  }
  bool RunCommand(const std::function<void()>& command) override {
    // Without a main window the command runs directly and counts as done.
    if (MainForm == nullptr) {
      command();
      return true;
    }
    return MainForm->RunCommand(command);
  }

 private:
  // The active document window, when it shows a document.
  TMDIChild* Child() {
    TMDIChild* child = MainForm ? MainForm->GetActiveChild() : nullptr;
    return child && child->GetEngine() ? child : nullptr;
  }
};

CMainFilterHost mainFilterHost;

}  // namespace

IFilterHost* MainFilterHost() { return &mainFilterHost; }

}  // namespace gesk
