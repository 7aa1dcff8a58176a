#pragma once

#include "platform/Expected.h"

#include <cstddef>
#include <filesystem>
#include <string>

namespace wendlo {

// The whole contents of a small file (a desktop entry, a theme index, a settings file), read whole or
// not at all: a file of more than `maximumSize` bytes is a failure ("larger than N bytes"), never its
// first part. The size is counted on the bytes read, not taken from the file system, which gives 0 for
// /proc and 4096 for /sys whatever they hold. The other failures are "open: REASON" and "read: REASON"
// (a folder in the file's place is "read: Is a directory"); the caller, who knows the file, names it.
Expected<std::string> readFileContents(const std::filesystem::path& path, std::size_t maximumSize);

} // namespace wendlo
