#pragma once

// One running program per user: the first start listens on a local socket
// "kvx_app" in the user's runtime folder, and a later start hands its file to
// it and exits. A hand-off is the marker kHandOffMarker, the path's length in
// bytes and the UTF-8 path, each number 4 bytes little-endian; the receiver
// answers one byte as soon as the message is whole.

#include <QByteArray>
#include <QObject>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

class QLocalServer;
class QLockFile;
class QLocalSocket;

namespace gesk {

inline constexpr uint32_t kHandOffMarker = 0x48064806;
// A path is at most PATH_MAX bytes; a message claiming more than 16 KiB is
// refused before anything of that size is read.
inline constexpr uint32_t kHandOffMaxPath = 16 * 1024;
// How long a second start tries to reach a first one that is still starting.
inline constexpr int kHandOffRetryMs = 5000;

// The socket's full path: $XDG_RUNTIME_DIR/kvx_app, or kvx_app in the
// owner-only folder "kvx-<user id>" of the temporary folder when there is no
// runtime folder. Empty when that folder is not the user's alone: the program
// then runs without the single-instance hand-off.
std::string InstanceSocketPath();

// The bytes of one hand-off.
std::string EncodeHandOff(const std::string& path, uint32_t marker = kHandOffMarker);

enum class THandOffParse { kIncomplete, kComplete, kInvalid };
// Reads a hand-off from the bytes received so far. kInvalid for another
// marker or a length over kHandOffMaxPath; kComplete fills path.
THandOffParse ParseHandOff(const char* data, std::size_t size, std::string& path);

// The listening end, owned by the first instance. Each whole hand-off is
// answered at once; the path is passed to the receiver once no modal window
// is open (an empty path only asks to come to the front).
class CInstanceServer : public QObject {
  Q_OBJECT

 public:
  using TReceiver = std::function<void(const std::string& path)>;
  explicit CInstanceServer(TReceiver receiver, QObject* parent = nullptr);
  ~CInstanceServer() override;

  // Listens on socketPath, owner-only; a socket left by a run that crashed
  // is removed and listening retried. False when listening failed.
  bool Listen(const std::string& socketPath);
  // Called by the deferred delivery: true while a hand-off must wait.
  std::function<bool()> isBusy;

 private:
  void OnNewConnection();
  void OnReadyRead(QLocalSocket* socket);
  void DeliverPending();

  TReceiver receiver_;
  QLocalServer* server_ = nullptr;
  std::vector<std::string> pending_;
  std::map<QLocalSocket*, QByteArray> buffers_;
};

enum class TInstanceRole { kFirst, kHandedOff, kUnanswered };

// Decides, under lock (a QLockFile beside the socket, taken here with up to
// kHandOffRetryMs of waiting while another start holds it), whether this
// start is the first. When a running instance listens, message goes to it:
// kHandedOff once it answered, kUnanswered when it did not. Otherwise kFirst,
// and the lock stays held until the caller listens and unlocks it.
TInstanceRole ClaimInstance(const std::string& socketPath, const std::string& message,
                            QLockFile& lock);

// A command-line argument made absolute against the current folder (before
// anything changes it); the empty text stays empty.
std::string AbsoluteArgument(const std::string& argument);

}  // namespace gesk
