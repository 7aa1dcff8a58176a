#pragma once

#include "platform/Expected.h"

#include <string>

namespace wendlo {

// Where a user's program keeps what only that user may reach (the single-instance lock and socket):
// $XDG_RUNTIME_DIR when it is set to an absolute path, else "tech.quillon.wendlo-UID" in the temporary
// folder ($TMPDIR, else /tmp), made with mode 0700 when missing. Since anyone can make that name in a
// shared temporary folder, the folder is used only when it is private: a folder itself (not a link to
// one, as `lstat` sees it), owned by this user, and writable by no one else. Fails with why it is not,
// as the log says it ("/tmp/tech.quillon.wendlo-1000 can be written by other users").
Expected<std::string> locatePrivateRuntimeFolder();

// Succeeds when `path` is a private folder of this user; fails with why it is not.
Expected<void> checkPrivateFolder(const std::string& path);

} // namespace wendlo
