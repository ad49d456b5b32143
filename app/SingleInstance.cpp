/*
 * Passes the file path of a later program start to the instance already running, over a local
 * socket. ClaimInstance is the client side: it connects, sends the message and waits for one
 * answering byte, and when no one listens the caller goes on as the first. CInstanceServer is the
 * other end: it collects bytes per connection until ParseHandOff finds the message whole, answers,
 * and queues the path. DeliverPending empties that queue into the receiver once the program is not
 * busy.
 */
#include "app/SingleInstance.h"

#include <QApplication>
#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QTimer>
#include <QWidget>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

namespace gesk {

namespace {

// Writes the low byte first whatever the machine's own order: 0x48064806 goes out as 06 48 06 48.
void PutU32(std::string& out, uint32_t value) {
  for (int i = 0; i < 4; ++i) out.push_back(char((value >> (8 * i)) & 0xFF));
}

uint32_t GetU32(const char* data) {
  uint32_t value = 0;
  // The cast to uint8_t matters where char is signed: a byte FF would otherwise widen to FFFFFFFF
  // and spoil the higher bytes.
  for (int i = 0; i < 4; ++i) value |= uint32_t(uint8_t(data[i])) << (8 * i);
  return value;
}

// A connection that never completes its message is dropped after this.
constexpr int kReceiveTimeoutMs = 5000;

}  // namespace

std::string InstanceSocketPath() {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (runtime != nullptr && *runtime == '/') return std::string(runtime) + "/kvx_app";
  // The temporary folder is shared: the socket and its lock go into a folder
  // of the user's own, so no one else can take the name or read the paths.
  const std::string own = QDir::tempPath().toStdString() + "/kvx-" + std::to_string(getuid());
  ::mkdir(own.c_str(), 0700);
  struct stat info {};
  // mkdir also fails when the folder already exists, so the check decides. lstat does not follow a
  // link, so a link is refused, and so is a mode such as 0755, where 0755 & 077 leaves 055.
  if (::lstat(own.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != getuid() ||
      (info.st_mode & 077) != 0)
    return {};
  return own + "/kvx_app";
}

std::string EncodeHandOff(const std::string& path, uint32_t marker) {
  std::string out;
  PutU32(out, marker);
  PutU32(out, uint32_t(path.size()));
  return out + path;
}

THandOffParse ParseHandOff(const char* data, std::size_t size, std::string& path) {
  if (size < 4) return THandOffParse::kIncomplete;
  // Judged as soon as four bytes are there, so a foreign message is dropped without waiting for
  // more.
  if (GetU32(data) != kHandOffMarker) return THandOffParse::kInvalid;
  if (size < 8) return THandOffParse::kIncomplete;
  const uint32_t length = GetU32(data + 4);
  if (length > kHandOffMaxPath) return THandOffParse::kInvalid;
  // With a length of 6 the whole message is 14 bytes: 13 are incomplete, 15 are invalid.
  if (size < 8 + std::size_t(length)) return THandOffParse::kIncomplete;
  if (size > 8 + std::size_t(length)) return THandOffParse::kInvalid;
  path.assign(data + 8, length);
  return THandOffParse::kComplete;
}

CInstanceServer::CInstanceServer(TReceiver receiver, QObject* parent)
    : QObject(parent), receiver_(std::move(receiver)) {}

CInstanceServer::~CInstanceServer() = default;

bool CInstanceServer::Listen(const std::string& socketPath) {
  if (socketPath.empty()) return false;
  delete server_;
  server_ = new QLocalServer(this);
  server_->setSocketOptions(QLocalServer::UserAccessOption);
  connect(server_, &QLocalServer::newConnection, this, &CInstanceServer::OnNewConnection);
  const QString name = QString::fromStdString(socketPath);
  if (server_->listen(name)) return true;
  // A socket left by a run that ended without closing it.
  QLocalServer::removeServer(name);
  return server_->listen(name);
}

void CInstanceServer::OnNewConnection() {
  // One signal can stand for several waiting connections, so all are taken.
  while (QLocalSocket* socket = server_->nextPendingConnection()) {
    connect(socket, &QLocalSocket::disconnected, this, [this, socket] {
      buffers_.erase(socket);
      socket->deleteLater();
    });
    connect(socket, &QLocalSocket::readyRead, this, [this, socket] { OnReadyRead(socket); });
    // The socket is the timer's context, so the timer dies with it.
    QTimer::singleShot(kReceiveTimeoutMs, socket, [socket] { socket->abort(); });
  }
}

void CInstanceServer::OnReadyRead(QLocalSocket* socket) {
  QByteArray& buffer = buffers_[socket];
  // Never read more than the longest whole message, plus one byte to notice
  // a message that runs on.
  const qint64 room = qint64(8 + kHandOffMaxPath + 1) - buffer.size();
  if (room > 0) buffer += socket->read(room);
  std::string path;
  const THandOffParse parse = ParseHandOff(buffer.constData(), std::size_t(buffer.size()), path);
  if (parse == THandOffParse::kIncomplete) return;
  // This ends the life of buffer, which must not be used below.
  buffers_.erase(socket);
  if (parse == THandOffParse::kInvalid) {
    socket->abort();
    return;
  }
  // Answered before delivery, so an open dialog here does not hold up the sender.
  socket->write("\1", 1);
  socket->flush();
  socket->disconnectFromServer();
  pending_.push_back(path);
  QTimer::singleShot(0, this, &CInstanceServer::DeliverPending);
}

void CInstanceServer::DeliverPending() {
  // Several timers may be waiting; the first successful one takes all paths and the others find
  // nothing.
  if (pending_.empty()) return;
  const bool busy = (isBusy && isBusy()) || QApplication::activeModalWidget() != nullptr;
  if (busy) {
    QTimer::singleShot(100, this, &CInstanceServer::DeliverPending);
    return;
  }
  std::vector<std::string> paths;
  // Emptied before the calls, so paths that arrive while a receiver runs do not disturb the loop.
  paths.swap(pending_);
  for (const std::string& path : paths) receiver_(path);
}

TInstanceRole ClaimInstance(const std::string& socketPath, const std::string& message,
                            QLockFile& lock) {
  if (socketPath.empty()) return TInstanceRole::kFirst;
  // A start that cannot get the lock in time goes on as the first: the
  // listening step then decides.
  lock.tryLock(kHandOffRetryMs);
  QLocalSocket socket;
  socket.connectToServer(QString::fromStdString(socketPath));
  if (!socket.waitForConnected(1000)) return TInstanceRole::kFirst;
  const QByteArray bytes(message.data(), qsizetype(message.size()));
  socket.write(bytes);
  if (!socket.waitForBytesWritten(kHandOffRetryMs)) return TInstanceRole::kUnanswered;
  while (socket.bytesAvailable() < 1) {
    if (!socket.waitForReadyRead(kHandOffRetryMs)) return TInstanceRole::kUnanswered;
  }
  return TInstanceRole::kHandedOff;
}

// The running instance may have another current folder, so a relative path must be resolved before
// it is sent. On an error the argument is returned as given.
std::string AbsoluteArgument(const std::string& argument) {
  if (argument.empty()) return argument;
  std::error_code error;
  const std::filesystem::path absolute = std::filesystem::absolute(argument, error);
  if (error) return argument;
  return absolute.string();
}

}  // namespace gesk
