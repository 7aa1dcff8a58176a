#include "platform/posix/AtomicFileWriter.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace wendlo {

namespace {

std::string describeErrno(std::string_view step) {
    return std::string(step) + ": " + std::strerror(errno);
}

std::optional<std::string> writeAll(int descriptor, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t written = ::write(descriptor, bytes.data(), bytes.size());
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written <= 0) {
            return describeErrno("write");
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    if (::fsync(descriptor) != 0) {
        return describeErrno("fsync");
    }
    return std::nullopt;
}

// Creates each missing folder on the way readable by the user only, as configuration folders should be.
std::optional<std::string> createFolders(const std::filesystem::path& folder) {
    std::filesystem::path partial;
    for (const std::filesystem::path& component : folder) {
        partial /= component;
        if (::mkdir(partial.c_str(), 0700) != 0 && errno != EEXIST) {
            return describeErrno("create folder " + partial.string());
        }
    }
    std::error_code error;
    if (!std::filesystem::is_directory(folder, error)) {
        return "create folder " + folder.string() + ": not a folder";
    }
    return std::nullopt;
}

// Makes the rename itself durable; a failure here loses nothing that was written.
void synchronizeFolder(const std::filesystem::path& folder) {
    const int descriptor = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor >= 0) {
        ::fsync(descriptor);
        ::close(descriptor);
    }
}

} // namespace

std::optional<std::string> AtomicFileWriter::write(const std::filesystem::path& path,
                                                   std::string_view bytes) {
    const std::filesystem::path folder = path.parent_path().empty() ? "." : path.parent_path();
    if (std::optional<std::string> failure = createFolders(folder)) {
        return failure;
    }
    std::string temporary = (folder / (path.filename().string() + ".XXXXXX")).string();
    const int descriptor = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (descriptor < 0) {
        return describeErrno("create temporary file in " + folder.string());
    }
    std::optional<std::string> failure = writeAll(descriptor, bytes);
    if (::close(descriptor) != 0 && !failure) {
        failure = describeErrno("close");
    }
    if (!failure && ::rename(temporary.c_str(), path.c_str()) != 0) {
        failure = describeErrno("rename to " + path.string());
    }
    if (failure) {
        ::unlink(temporary.c_str());
        return failure;
    }
    synchronizeFolder(folder);
    return std::nullopt;
}

} // namespace wendlo
