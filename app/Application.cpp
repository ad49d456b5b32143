#include "app/Application.h"

#include <QLibraryInfo>
#include <QLocale>

#include <new>

#include "app/childwin.h"
#include "app/main.h"
#include "base/SysHelpers.h"
#include "document/MangaEngine.h"

namespace gesk {

TApplication::TApplication(int& argc, char** argv) : QApplication(argc, argv) {
  // Where the translations are not installed, Qt's words stay English.
  if (qtWords_.load(QLocale(QLocale::Japanese, QLocale::Japan), "qtbase", "_",
                    QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
    installTranslator(&qtWords_);
}

bool TApplication::notify(QObject* receiver, QEvent* event) {
  try {
    return QApplication::notify(receiver, event);
  } catch (const std::bad_alloc&) {
  }
  // The event is dropped; what the windows show is brought level with the
  // documents before the user is told.
  int64_t bytes = 0;
  try {
    if (MainForm != nullptr) {
      if (TMDIChild* child = MainForm->GetActiveChild(); child && child->GetEngine())
        bytes = int64_t(child->GetEngine()->GetWidth()) * child->GetEngine()->GetHeight() * 4;
      MainForm->RefreshAfterRefusal();
    }
    ShowNotEnoughMemory(bytes);
  } catch (const std::bad_alloc&) {
  }
  return false;
}

}  // namespace gesk
