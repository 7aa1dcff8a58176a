#pragma once

#include <optional>
#include <string>

namespace wendlo {

// Where a user's program keeps what only that user may reach (the single-instance lock and socket):
// $XDG_RUNTIME_DIR when it is set to an absolute path, else "tech.quillon.wendlo-UID" in the temporary
// folder ($TMPDIR, else /tmp), made with mode 0700 when missing. Since anyone can make that name in a
// shared temporary folder, the folder is used only when it is private: a folder itself (not a link to
// one, as `lstat` sees it), owned by this user, and writable by no one else.
struct PrivateRuntimeFolder {
    std::string path;
    std::optional<std::string> problem; // why the folder is not private, as the log says it

    static PrivateRuntimeFolder locate();
};

// Why `path` is not a private folder of this user, or nothing when it is one.
std::optional<std::string> privateFolderProblem(const std::string& path);

} // namespace wendlo
