#pragma once

#include <QMainWindow>

#include <string>

namespace gesk {

// The main window of the program. It grows into the shell that owns the
// settings, the panels and the document windows.
class TMainForm : public QMainWindow {
  Q_OBJECT

 public:
  explicit TMainForm(QWidget* parent = nullptr);
  ~TMainForm() override;

  void FormCreate();

  // Opens a document file (a Shift_JIS path) in a new document window; with
  // recent set the file joins the recent lists. True when a window opened.
  // Documents cannot be opened yet: the call is recorded and answers false.
  bool OpenFile(const std::string& path, bool recent);
};

}  // namespace gesk
