/*
 * Tests how a second start hands its file path to the instance already running, at three levels:
 * message parsing on plain bytes, a CInstanceServer inside the test fed over a local socket, and
 * the real program run as a child process. The fixture supplies the application object and a
 * temporary runtime folder, and child processes meet the test at the same socket because
 * XDG_RUNTIME_DIR points to that folder. Sockets and callbacks advance while WaitFor turns the
 * event loop, so the tests wait through it rather than sleep.
 */
#include "app/SingleInstance.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLocalSocket>
#include <QLockFile>
#include <QProcess>
#include <QTemporaryDir>

#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/PrivateSettings.h"
#include "app/main.h"
#include "platform/Platform.h"

namespace gesk {
namespace {

class SingleInstance : public ::testing::Test {
 protected:
  // These stay ahead of app: QApplication keeps a reference to argc and uses argv for its whole
  // life, so both must be built before it and destroyed after it.
  int argc = 1;
  char name[8] = "kelvor";
  char* argv[2] = {name, nullptr};
  QApplication app{argc, argv};
  CPrivateSettings settings;
  QTemporaryDir runtime;
  // Built from runtime, so it must be declared after it. The file name has to match the one the
  // program uses under XDG_RUNTIME_DIR.
  std::string socketPath = runtime.path().toStdString() + "/kvx_app";

  // Runs the event loop until done() or the time runs out.
  template <class F>
  bool WaitFor(F done, int ms = 5000) {
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < ms) QApplication::processEvents(QEventLoop::AllEvents, 20);
    // Asked once more, so a condition met in the last pass still counts. With a done that is
    // always false, the call is a pause that keeps events flowing.
    return done();
  }

  // Sends raw bytes on a fresh connection; answers whether a reply came.
  bool SendRaw(const std::string& bytes, bool closeEarly = false) {
    QLocalSocket socket;
    socket.connectToServer(QString::fromStdString(socketPath));
    if (!WaitFor([&] { return socket.state() == QLocalSocket::ConnectedState; })) return false;
    socket.write(bytes.data(), qint64(bytes.size()));
    socket.flush();
    if (closeEarly) {
      socket.disconnectFromServer();
      // Gives the server time to notice the cut connection before the next message is sent.
      WaitFor([] { return false; }, 100);
      return false;
    }
    // A dropped connection ends the wait early, and the second test then tells it from a reply. A
    // timeout also gives false.
    return WaitFor([&] {
             return socket.bytesAvailable() > 0 || socket.state() == QLocalSocket::UnconnectedState;
           }) &&
           socket.bytesAvailable() > 0;
  }
};

TEST(HandOff, ParseAcceptsOnlyAWholeMessageWithTheMarker) {
  const std::string good = EncodeHandOff("/tmp/a b.kv");
  const std::string tooLong = EncodeHandOff(std::string(kHandOffMaxPath + 1, 'x'));
  // The first 8 bytes of good are merely incomplete, while the first 8 of tooLong are already
  // invalid: an oversized length is refused before any of the path is awaited. A path of exactly
  // kHandOffMaxPath bytes still passes.
  struct Case {
    std::string bytes;
    THandOffParse expected;
  } cases[] = {
      {good, THandOffParse::kComplete},
      {good.substr(0, 3), THandOffParse::kIncomplete},
      {good.substr(0, 8), THandOffParse::kIncomplete},
      {good.substr(0, good.size() - 1), THandOffParse::kIncomplete},
      {good + "x", THandOffParse::kInvalid},
      {EncodeHandOff("/tmp/a", 0), THandOffParse::kInvalid},
      {tooLong.substr(0, 8), THandOffParse::kInvalid},
      {EncodeHandOff(std::string(kHandOffMaxPath, 'y')), THandOffParse::kComplete},
      {EncodeHandOff(""), THandOffParse::kComplete},
  };
  for (const Case& c : cases) {
    std::string path;
    EXPECT_EQ(ParseHandOff(c.bytes.data(), c.bytes.size(), path), c.expected) << c.bytes.size();
  }
  std::string path;
  ASSERT_EQ(ParseHandOff(good.data(), good.size(), path), THandOffParse::kComplete);
  EXPECT_EQ(path, "/tmp/a b.kv");
}

TEST_F(SingleInstance, TheServerIgnoresBadMessagesAndKeepsServing) {
  std::vector<std::string> received;
  CInstanceServer server([&](const std::string& path) { received.push_back(path); });
  ASSERT_TRUE(server.Listen(socketPath));
  // Masks out the owner's bits, so any read or write right for group or others fails the test.
  EXPECT_EQ(QFile::permissions(QString::fromStdString(socketPath)) &
                (QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther),
            QFile::Permissions());

  // The three bad messages go first, so the final comparison shows both that none reached the
  // callback and that the server outlived them.
  EXPECT_FALSE(SendRaw(EncodeHandOff("/marker/zero", 0)));
  EXPECT_FALSE(SendRaw(EncodeHandOff(std::string(kHandOffMaxPath + 1, 'z'))));
  EXPECT_FALSE(SendRaw(EncodeHandOff("/cut/short").substr(0, 12), true));
  const std::string whole = "/" + std::string(3000, 'p');
  EXPECT_TRUE(SendRaw(EncodeHandOff(whole)));
  // The reply and the callback are separate events, so a reply alone does not prove delivery.
  ASSERT_TRUE(WaitFor([&] { return !received.empty(); }));
  EXPECT_EQ(received, std::vector<std::string>{whole});
}

TEST_F(SingleInstance, AHandOffWaitsUntilTheBusyWindowHasClosed) {
  std::vector<std::string> received;
  bool busy = true;
  CInstanceServer server([&](const std::string& path) { received.push_back(path); });
  server.isBusy = [&] { return busy; };
  ASSERT_TRUE(server.Listen(socketPath));
  EXPECT_TRUE(SendRaw(EncodeHandOff("/later")));  // answered at once
  // Leaves time for a premature delivery to show up.
  WaitFor([] { return false; }, 300);
  EXPECT_TRUE(received.empty());
  // Only the flag changes and nothing is sent, so the server has to ask isBusy again by itself.
  busy = false;
  ASSERT_TRUE(WaitFor([&] { return !received.empty(); }));
  EXPECT_EQ(received[0], "/later");
}

// The program as a second start: its relative path arrives whole and absolute
// in the running instance, and it exits 0 without a display.
TEST_F(SingleInstance, ASecondStartHandsItsWholeAbsolutePathToTheFirst) {
  CHeadlessPlatform headless;
  // Must be in place before the form exists, so that the form's message box is recorded instead of
  // shown.
  CPlatformScope scope(headless.Services());
  TMainForm form(nullptr, runtime.path().toStdString());
  CInstanceServer server([&](const std::string& path) { form.WMCopyData(kHandOffMarker, path); });
  ASSERT_TRUE(server.Listen(socketPath));

  QTemporaryDir work;
  // About 1,000 bytes of folders with Japanese names and spaces.
  std::string relative;
  while (relative.size() < 1000) relative += "原稿 フォルダ 第一話/";
  // Each folder takes 30 bytes in UTF-8, so the loop stops after 34 rounds at 1,020, and this name
  // adds 14 for 1,034.
  relative += "ページ 1.kv";
  QProcess second;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("XDG_RUNTIME_DIR", runtime.path());
  env.remove("QT_QPA_PLATFORM");  // touching the display would fail
  env.remove("DISPLAY");
  env.remove("WAYLAND_DISPLAY");
  second.setProcessEnvironment(env);
  // Differs from the test's own folder, so the path comes out right only if the child resolves it
  // before sending.
  second.setWorkingDirectory(work.path());
  second.start(KV_PROGRAM, {QString::fromStdString(relative)});
  ASSERT_TRUE(second.waitForStarted());
  // A blocking wait would stall the server in this process, which has to answer the child before
  // it can finish.
  ASSERT_TRUE(WaitFor([&] { return second.state() == QProcess::NotRunning; }, 20000));
  EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(second.exitCode(), 0);

  // The file does not exist: the open names it in its message.
  ASSERT_TRUE(WaitFor([&] { return !headless.messageBox.Calls().empty(); }));
  const std::string text = headless.messageBox.Calls()[0].text;
  // If there is no line break, find gives npos and the whole text is taken.
  const std::string path = text.substr(0, text.find('\n'));
  EXPECT_EQ(path, work.path().toStdString() + "/" + relative);
  EXPECT_GT(path.size(), 1000u);
}

// A first instance killed outright leaves its socket; the next start becomes
// the first.
TEST_F(SingleInstance, AfterTheFirstIsKilledTheNextStartBecomesTheFirst) {
  QProcess first;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("XDG_RUNTIME_DIR", runtime.path());
  env.insert("QT_QPA_PLATFORM", "offscreen");
  env.insert("XDG_CONFIG_HOME", settings.home.path());
  first.setProcessEnvironment(env);
  first.start(KV_PROGRAM, {});
  ASSERT_TRUE(first.waitForStarted());
  // The socket's appearance shows that the child has got far enough; killed sooner, it would leave
  // nothing behind to test.
  ASSERT_TRUE(WaitFor([&] { return QFile::exists(QString::fromStdString(socketPath)); }, 20000));
  ::kill(pid_t(first.processId()), SIGKILL);
  first.waitForFinished();
  // SIGKILL allows no cleanup, so the stale socket is confirmed here as the starting point.
  ASSERT_TRUE(QFile::exists(QString::fromStdString(socketPath)));

  QLockFile lock(QString::fromStdString(socketPath + ".lock"));
  // The role must be kFirst although the socket file exists, so its presence alone cannot count as
  // a running instance.
  EXPECT_EQ(ClaimInstance(socketPath, EncodeHandOff(""), lock), TInstanceRole::kFirst);
  CInstanceServer server([](const std::string&) {});
  EXPECT_TRUE(server.Listen(socketPath));
  lock.unlock();
}

TEST(HandOff, ARelativeArgumentIsMadeAbsolute) {
  const std::string cwd = QDir::currentPath().toStdString();
  EXPECT_EQ(AbsoluteArgument("a b/c.kv"), cwd + "/a b/c.kv");
  EXPECT_EQ(AbsoluteArgument("/x/y.kv"), "/x/y.kv");
  // Stays empty rather than becoming the current folder, so a start without a file remains one.
  EXPECT_EQ(AbsoluteArgument(""), "");
}

TEST(HandOff, WithoutARuntimeFolderTheSocketLivesInAFolderOnlyTheUserOwns) {
  QTemporaryDir temp;
  // Copied into strings because setenv and unsetenv may invalidate what getenv returned. The
  // environment belongs to the whole process, so later tests would see the changes if they were
  // not undone.
  const std::string oldRuntime =
      std::getenv("XDG_RUNTIME_DIR") ? std::getenv("XDG_RUNTIME_DIR") : "";
  const std::string oldTemp = std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "";
  unsetenv("XDG_RUNTIME_DIR");
  setenv("TMPDIR", temp.path().toUtf8().constData(), 1);
  const std::string own = temp.path().toStdString() + "/kvx-" + std::to_string(getuid());
  const std::string path = InstanceSocketPath();
  EXPECT_EQ(path, own + "/kvx_app");
  struct stat info {};
  // lstat does not follow links, so this describes the entry itself.
  ASSERT_EQ(::lstat(own.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0700u);
  // A folder of that name that others may write to (a squatter's, in a
  // shared temporary folder) is not used: there is no single instance then.
  ASSERT_EQ(::chmod(own.c_str(), 0777), 0);
  EXPECT_EQ(InstanceSocketPath(), "");
  // rmdir succeeds only on an empty folder, so asking for the path must not have created the
  // socket.
  ASSERT_EQ(::rmdir(own.c_str()), 0);
  // The link leads to a folder the user really owns, so a check that followed it would accept it;
  // the link itself must be refused.
  ASSERT_EQ(::symlink(temp.path().toUtf8().constData(), own.c_str()), 0);
  EXPECT_EQ(InstanceSocketPath(), "");
  if (oldRuntime.empty())
    unsetenv("XDG_RUNTIME_DIR");
  else
    setenv("XDG_RUNTIME_DIR", oldRuntime.c_str(), 1);
  if (oldTemp.empty())
    unsetenv("TMPDIR");
  else
    setenv("TMPDIR", oldTemp.c_str(), 1);
}

}  // namespace
}  // namespace gesk
