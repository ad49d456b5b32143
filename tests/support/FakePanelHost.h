#pragma once

// A stand-in main window for the tool panels: its own settings folder and
// store, tool state and, when given, one document with its history.

#include <QKeyEvent>
#include <QWheelEvent>

#include <memory>
#include <string>
#include <vector>

#include "base/ConfigFile.h"
#include "document/MangaControl.h"
#include "document/MangaUndo.h"
#include "support/ViewDocument.h"
#include "ui/panels/PanelHost.h"

namespace gesk {

class CFakePanelHost : public IPanelHost {
 public:
  QWidget* Window() override { return nullptr; }
  std::string SettingsFolder() override { return folder; }
  CConfigFile* Config() override { return &config; }
  CMangaControl* Control() override { return &control; }
  CMangaSystem* System() override { return &system; }
  std::string BrushGroupName(int) override { return {}; }
  void ForwardKey(QKeyEvent* event, bool down) override {
    keys.push_back((down ? "down " : "up ") + std::to_string(event->key()));
  }
  void ForwardWheel(QWheelEvent*) override { keys.push_back("wheel"); }
  bool FinishTransform() override { return true; }
  CMangaView* ActiveView() override { return doc ? &doc->view : nullptr; }
  CWindowSurface* ActiveCanvas() override { return nullptr; }
  CMangaUndo* ActiveUndo() override { return doc ? &undo : nullptr; }
  void RedrawActiveView() override {}
  void ViewCommand(TViewCommand command) override { commands.push_back(command); }
  bool CanUndoNow() override { return true; }
  bool CanRedoNow() override { return false; }
  INaviController* ActiveNaviController() override { return doc ? navi : nullptr; }
  void UpdateDocumentStatus() override {}
  bool NaviHQ() override { return true; }
  int ClampPanelTop(int top) override { return top; }

  std::string folder;
  CConfigFile config;
  CMangaControl control;
  CMangaSystem system;
  CMangaUndo undo;
  std::unique_ptr<TViewDocument> doc;
  // The document's controller as the navigator's drags use it, when set.
  INaviController* navi = nullptr;
  std::vector<std::string> keys;
  std::vector<TViewCommand> commands;
};

}  // namespace gesk
