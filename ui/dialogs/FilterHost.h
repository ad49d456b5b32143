#pragma once

// What the filter dialogs need of the main window, which implements this
// (the dialogs never see the application's own classes): the active
// document window's view, input controller and window, its repaint, and the
// panels' refresh. Tests install their own. Without a host, or without an
// active document window, every dialog's entry point does nothing.

#include <cstdint>
#include <functional>

namespace gesk {

class CEditHost;
class CMangaView;
class IWindow;

class IFilterHost {
 public:
  virtual ~IFilterHost() = default;
  // Null while no document window is active (or it shows no document).
  virtual CMangaView* FilterView() = 0;
  virtual CEditHost* FilterController() = 0;
  // The window the undo step is recorded for (passed through).
  virtual IWindow* FilterWindow() = 0;
  // Repaints the active document window from its view.
  virtual void RedrawFilterView() = 0;
  virtual void RefreshPanels(uint32_t flags) = 0;
  // Runs a command on the active document as one piece: when memory runs
  // out part way it is taken back and the user told (the main window's
  // RunCommand). False then.
  virtual bool RunCommand(const std::function<void()>& command) {
    command();
    return true;
  }
};

IFilterHost* FilterHost();
void SetFilterHost(IFilterHost* host);

}  // namespace gesk
