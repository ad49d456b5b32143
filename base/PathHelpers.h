#pragma once

#include <string>

namespace gesk {

// Shift_JIS text: whether `byte` stands alone, that is, is not the lead byte
// of a double-byte character (0x81..0x9F, 0xE0..0xFC).
bool IsSingleByteChar(unsigned char byte);

// Shift_JIS text: index of the last byte equal to `c` that is not part of a
// double-byte character, or -1. The second byte of a character such as 0x955C
// is never taken for a backslash.
int FindLastChar(const std::string& text, char c);

// Paths are UTF-8 with '/' as the only separator; they are searched byte by
// byte, never as Shift_JIS.

// The text after the last '/'; the whole path when it holds none.
std::string GetFileName(const std::string& path);
// The extension of the file name, dot included; empty when the file name has
// no '.'.
std::string GetFileExtension(const std::string& path);
// The text up to and including the last '/'; empty when there is none.
std::string GetFolderPath(const std::string& path);
// The path with the file name's extension replaced by `extension` (dot
// included). A path without a file name or whose file name has no extension is
// returned unchanged.
std::string ReplaceExtension(const std::string& path, const std::string& extension);
// The path with the folder separator appended unless it already ends in
// one; the empty path stays empty. The separator is '/' here, and no byte of
// a multi-byte UTF-8 character can be taken for it.
std::string AddTrailingBackslash(const std::string& path);
// False for the empty name and for a name holding \ / : * ? < > or |.
bool IsValidFileName(const std::string& name);

}  // namespace gesk
