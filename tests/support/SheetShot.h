#pragma once

// With KV_SHEET_DIR set, a test can leave a picture of a form as it shows
// it, to look at by eye.

#include <QWidget>

#include <cstdlib>
#include <string>

inline void SaveSheetShot(QWidget& widget, const char* name) {
  const char* dir = std::getenv("KV_SHEET_DIR");
  if (dir == nullptr || *dir == 0) return;
  widget.adjustSize();
  widget.grab().save(QString::fromUtf8(dir) + "/" + name + ".png");
}
