#pragma once

#include "platform/Expected.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace wendlo {

// Replaces a file in one step: the bytes go to a temporary file in the same folder (so that the rename
// cannot cross file systems), are flushed to the disk, and the temporary file is then renamed over the
// target. A crash at any moment leaves either the old file or the new one, never a part of either;
// a process killed mid-write leaves its temporary file ("NAME.partial-XXXXXX" beside NAME), which
// `removeStaleTemporaryFiles` clears. A symbolic link in the target's place is written through: its
// final target is replaced, beside itself, and the link stays.
class AtomicFileWriter {
public:
    // Writes `bytes` to `path`, creating missing folders on the way; new folders and the new file are
    // readable and writable by the user only. On failure ("write: No space left on device") no file is
    // changed and no temporary file is left behind.
    static Expected<void> write(const std::filesystem::path& path, std::string_view bytes);

    // The file that `path` names once every symbolic link in its place is followed (a link may name a
    // file that does not exist yet); nothing for a chain of links that does not end.
    static std::optional<std::filesystem::path> resolveLinks(const std::filesystem::path& path);

    // Removes the temporary files that writes to `path` (links followed) left behind and that were last
    // changed before `staleBefore`, so that a write still running in another process keeps its own.
    // Answers the files removed.
    static std::vector<std::filesystem::path>
    removeStaleTemporaryFiles(const std::filesystem::path& path, std::filesystem::file_time_type staleBefore);
};

} // namespace wendlo
