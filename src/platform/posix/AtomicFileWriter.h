#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace wendlo {

// Replaces a file in one step: the bytes go to a temporary file in the same folder (so that the rename
// cannot cross file systems), are flushed to the disk, and the temporary file is then renamed over the
// target. A crash at any moment leaves either the old file or the new one, never a part of either.
class AtomicFileWriter {
public:
    // Writes `bytes` to `path`, creating missing folders on the way; new folders and the new file are
    // readable and writable by the user only. Answers nothing on success, or a description of what failed (no
    // file is changed and no temporary file is left behind then).
    static std::optional<std::string> write(const std::filesystem::path& path, std::string_view bytes);
};

} // namespace wendlo
