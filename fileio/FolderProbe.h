#pragma once

// Whether a save may go ahead in the folder of a target path. Local folders
// always count as writable (the writer reports what fails there); a folder on
// a network file system is probed with a small file first, since such a
// share may refuse writes that its permissions seem to allow.

#include <string>

namespace gesk {

// True when the folder of path is local, or when a probe file could be
// created in it (and was removed again). The probe is created exclusively,
// so no file of the folder is ever truncated or removed.
bool IsFolderWritable(const std::string& path);

// The folder of a path without its separator ("/a/b.png" gives "/a"); empty
// when the path holds no separator.
std::string FolderOfPath(const std::string& path);

// Whether a folder lies on a network file system (NFS, SMB/CIFS, FUSE, 9p,
// Ceph, AFS, Coda, NCP), asked of statfs. Tests replace it.
using TNetworkFolderTest = bool (*)(const std::string& folder);
bool IsNetworkFolder(const std::string& folder);
void SetNetworkFolderTest(TNetworkFolderTest test);  // null: IsNetworkFolder

}  // namespace gesk
