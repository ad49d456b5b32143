#include <QApplication>
#include <QLockFile>
#include <QTimer>

#include <string>

#include "app/Application.h"
#include "app/Forms.h"
#include "app/ProgressWin.h"
#include "app/QtPlatform.h"
#include "app/SaveAsDialog.h"
#include "app/SingleInstance.h"
#include "app/main.h"
#include "ui/dialogs/ModalSeam.h"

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

  gesk::TApplication app(argc, argv);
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

  // The pen's messages, each packet with its own, reach the main window's
  // input hook; Qt's tablet events go on to the widgets as well.
  platform.Tablet().SetMessageSink(
      [&form](uint32_t message, uintptr_t wParam, intptr_t lParam, const gesk::TPenPacket* packet) {
        form.ApplicationMessage(message, wParam, lParam, packet);
      });
  // Long editing operations the canvas starts report to the progress window.
  gesk::CMainProgressWindow progressWindow;
  gesk::SetProgressWindow(&progressWindow);
  gesk::SetSaveAsRunner(gesk::RunQtSaveAsDialog);
  // The main window is on the screen before the panels: a window manager
  // keeps a tool window above its owner only when it finds the owner there
  // as the tool window comes up, and the panels take the size of its frame
  // as theirs while they are placed. Until they exist, an activation of the
  // main window opens nothing.
  form.firstActivation = false;
  form.show();
  gesk::WaitUntilExposed(form, 2000);
  gesk::CreateForms();
  // The dialogs whose work is done show for real.
  gesk::SetModalExec(true);
  // The command-line file opens on the first activation, when it exists.
  form.startupFile = path;
  form.firstActivation = true;
  QTimer::singleShot(0, &form, [&form] { form.FormActivate(); });
  const int result = QApplication::exec();
  platform.Tablet().SetMessageSink(nullptr);
  gesk::SetProgressWindow(nullptr);
  gesk::SetSaveAsRunner(nullptr);
  gesk::DestroyForms();
  (void)result;
  return 0;
}
