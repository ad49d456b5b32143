#include <QApplication>
#include <QLockFile>
#include <QTimer>

#include <string>

#include "app/Forms.h"
#include "app/ProgressWin.h"
#include "app/QtPlatform.h"
#include "app/SingleInstance.h"
#include "app/main.h"

int main(int argc, char** argv) {
  // The file named on the command line, made absolute while the working
  // folder is still the caller's.
  const std::string path = gesk::AbsoluteArgument(argc > 1 ? argv[1] : "");
  const std::string socketPath = gesk::InstanceSocketPath();
  QLockFile lock(QString::fromStdString(socketPath.empty() ? std::string() : socketPath + ".lock"));
  switch (gesk::ClaimInstance(socketPath, gesk::EncodeHandOff(path), lock)) {
    case gesk::TInstanceRole::kHandedOff:
    case gesk::TInstanceRole::kUnanswered:
      return 0;
    case gesk::TInstanceRole::kFirst:
      break;
  }

  QApplication app(argc, argv);
  QApplication::setApplicationName("kelvor+");
  gesk::CQtPlatform platform(app);
  gesk::TMainForm form;
  gesk::CInstanceServer server([&form](const std::string& received) {
    if (form.isMinimized()) form.showNormal();
    form.raise();
    form.activateWindow();
    if (!received.empty()) form.WMCopyData(gesk::kHandOffMarker, received);
  });
  server.isBusy = [] { return gesk::FormProgress != nullptr && gesk::FormProgress->isVisible(); };
  server.Listen(socketPath);
  lock.unlock();

  gesk::CreateForms();
  form.show();
  // The command-line file opens once the window is up.
  if (!path.empty()) QTimer::singleShot(0, &form, [&form, path] { form.OpenFile(path, true); });
  const int result = QApplication::exec();
  gesk::DestroyForms();
  (void)result;
  return 0;
}
