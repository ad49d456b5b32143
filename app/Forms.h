#pragma once

// Every tool panel and dialog of the program, created once at start-up after
// the main window and hidden until used, and destroyed at exit.

#include <QWidget>

namespace gesk {

void CreateForms();
void DestroyForms();
// The brush panel opens the brush designer for its Add and Properties.
void ConnectBrushDesigner();

// The last form made at start-up, never shown: its creation finishes the
// start once every panel exists.
class TFormLast : public QWidget {
 public:
  TFormLast();
  void FormCreate();
};

extern TFormLast* FormLast;

// Whether the point lies on one of the monitors (left <= x < left + width,
// likewise for y); true when no monitor could be listed.
bool IsOnSomeMonitor(int x, int y);

// The main window as the tool panels reach it (app/PanelHost.cpp).
class IPanelHost;
IPanelHost* MainPanelHost();
// The main window as the filter dialogs reach it.
class IFilterHost;
IFilterHost* MainFilterHost();

}  // namespace gesk
