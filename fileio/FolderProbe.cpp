// The write test of a save's target folder (FolderProbe.h).

#include "fileio/FolderProbe.h"

#include <fcntl.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

#include "base/SysHelpers.h"

namespace gesk {
namespace {

TNetworkFolderTest networkTest = nullptr;

}  // namespace

std::string FolderOfPath(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return {};
  return path.substr(0, slash == 0 ? 1 : slash);
}

bool IsNetworkFolder(const std::string& folder) {
  struct statfs info;
  if (statfs(folder.empty() ? "." : folder.c_str(), &info) != 0) return false;
  switch (static_cast<uint32_t>(info.f_type)) {
    case 0x6969u:      // NFS
    case 0x517Bu:      // SMB
    case 0xFF534D42u:  // CIFS
    case 0xFE534D42u:  // SMB2
    case 0x65735546u:  // FUSE (sshfs, davfs and others)
    case 0x01021997u:  // 9p
    case 0x00C36400u:  // Ceph
    case 0x5346414Fu:  // AFS
    case 0x73757245u:  // Coda
    case 0x564Cu:      // NCP
      return true;
    default:
      return false;
  }
}

void SetNetworkFolderTest(TNetworkFolderTest test) { networkTest = test; }

bool IsFolderWritable(const std::string& path) {
  const std::string folder = FolderOfPath(path);
  if (!(networkTest ? networkTest : IsNetworkFolder)(folder)) return true;
  // A bare file name lies in the current folder, as statfs was asked.
  const std::string base =
      folder.empty() ? std::string() : (folder == "/" ? std::string() : folder) + "/";
  uint32_t stamp = GetTickMs();
  // A file of the probe's name may be there already: the next number then.
  for (int attempt = 0; attempt < 16; ++attempt, ++stamp) {
    const std::string probe = base + std::to_string(stamp) + ".tmp";
    const int fd = open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd >= 0) {
      close(fd);
      unlink(probe.c_str());
      return true;
    }
    if (errno != EEXIST) return false;
  }
  return false;
}

}  // namespace gesk
