#pragma once

// Device contexts and windows on Qt: drawing through a painter, reading what
// a widget or the screen shows, and a window drawn through its own backing
// store.

#include <QtGui/qwindowdefs.h>
#include <QBackingStore>
#include <QPainter>
#include <memory>
#include <optional>

#include "image/DeviceContext.h"

class QScreen;
class QWidget;
class QWindow;

namespace gesk {

// Draws through a painter that is active on a picture (QImage), a printer
// (QPrinter) or, inside its paint event, a widget. It cannot be read.
class CPainterDC final : public IDeviceContext {
 public:
  explicit CPainterDC(QPainter& painter) : painter_(painter) {}

  bool CopyIn(int x, int y, const CImage32& source, int sx, int sy, int w, int h) override;
  bool CopyOut(int x, int y, int w, int h, CImage32& target) const override;

 private:
  QPainter& painter_;
};

// Reads what a widget shows, rendered by the widget itself, so a hidden
// widget can be read too. It cannot be drawn.
class CWidgetDC final : public IDeviceContext {
 public:
  explicit CWidgetDC(QWidget& widget) : widget_(widget) {}

  bool CopyIn(int x, int y, const CImage32& source, int sx, int sy, int w, int h) override;
  bool CopyOut(int x, int y, int w, int h, CImage32& target) const override;

 private:
  QWidget& widget_;
};

// Reads the screen: the area of one window (coordinates relative to it), or
// of the whole screen when the window is 0. It cannot be drawn.
class CScreenDC final : public IDeviceContext {
 public:
  explicit CScreenDC(QScreen& screen, WId window = 0) : screen_(screen), window_(window) {}

  bool CopyIn(int x, int y, const CImage32& source, int sx, int sy, int w, int h) override;
  bool CopyOut(int x, int y, int w, int h, CImage32& target) const override;

 private:
  QScreen& screen_;
  WId window_;
};

// A QWindow drawn at any time through a backing store of its own: GetDC
// paints into the store, ReleaseDC shows the store in the window. One device
// context is lent at a time. Not for the windows of widgets, whose store
// belongs to the widgets.
class CBackingStoreWindow final : public IWindow {
 public:
  explicit CBackingStoreWindow(QWindow& window);
  ~CBackingStoreWindow() override;

  IDeviceContext* GetDC() override;
  void ReleaseDC(IDeviceContext* dc) override;

 private:
  QWindow& window_;
  QBackingStore store_;
  std::unique_ptr<QPainter> painter_;
  std::optional<CPainterDC> dc_;
};

}  // namespace gesk
