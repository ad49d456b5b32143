#pragma once

#include <QMainWindow>

namespace gesk {

// The main window of the program. It grows into the shell that owns the
// settings, the panels and the document windows.
class TMainForm : public QMainWindow {
  Q_OBJECT

 public:
  explicit TMainForm(QWidget* parent = nullptr);
  ~TMainForm() override;

  void FormCreate();
};

}  // namespace gesk
