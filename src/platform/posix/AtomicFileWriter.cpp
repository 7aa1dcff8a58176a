/*
 * Replaces a file by a fixed sequence: follow links, create folders, fill and flush a temporary
 * file, close it, rename it over the target and flush the folder. Once the temporary file exists,
 * a failure before or at the rename removes it and returns an error naming the failed step. The
 * clean-up follows links in the same way as the write, so it searches the folder in which such a
 * write would have put its temporary files.
 */
#include "platform/posix/AtomicFileWriter.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace wendlo {

namespace {

// Reads errno, so it has to run before another system call can overwrite the value.
Failure describeErrno(std::string_view step) {
    return Failure(std::string(step) + ": " + std::strerror(errno));
}

// A single write may take fewer bytes than asked, so the loop drops what was taken and goes on
// with the rest; empty input goes straight to the flush.
Expected<void> writeAll(int descriptor, std::string_view bytes) {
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
    // The contents must be on the disk before the caller renames, or a crash could leave the new
    // name on incomplete data.
    if (::fsync(descriptor) != 0) {
        return describeErrno("fsync");
    }
    return {};
}

// Creates each missing folder on the way readable by the user only, as configuration folders should be.
Expected<void> createFolders(const std::filesystem::path& folder) {
    std::filesystem::path partial;
    for (const std::filesystem::path& component : folder) {
        partial /= component;
        // EEXIST also comes back when a plain file has the name, which is why the whole path is
        // checked to be a folder after the loop.
        if (::mkdir(partial.c_str(), 0700) != 0 && errno != EEXIST) {
            return describeErrno("create folder " + partial.string());
        }
    }
    std::error_code error;
    if (!std::filesystem::is_directory(folder, error)) {
        return Failure("create folder " + folder.string() + ": not a folder");
    }
    return {};
}

// Makes the rename itself durable; a failure here loses nothing that was written.
void synchronizeFolder(const std::filesystem::path& folder) {
    const int descriptor = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor >= 0) {
        ::fsync(descriptor);
        ::close(descriptor);
    }
}

// mkostemp puts six letters and digits in place of the Xs. The marker keeps the name apart from the
// files a user keeps beside the target ("NAME.backup"), which the clean-up must never take for one.
constexpr std::string_view temporaryMarker = ".partial-";
constexpr std::string_view temporarySuffix = ".partial-XXXXXX";

bool isTemporaryFileName(std::string_view name, std::string_view target) {
    // The size test comes first, so the ranges below stay inside the name. For the target "a.conf"
    // a match has 6 + 15 = 21 characters, as "a.conf.partial-x7Kq2Z" does.
    if (name.size() != target.size() + temporarySuffix.size() || !name.starts_with(target) ||
        name.substr(target.size(), temporaryMarker.size()) != temporaryMarker) {
        return false;
    }
    return std::all_of(name.begin() + target.size() + temporaryMarker.size(), name.end(),
                       [](char character) { return std::isalnum(static_cast<unsigned char>(character)); });
}

// Far more links than any configuration chains; the limit of the system's own path resolution.
constexpr int maximumLinks = 40;

} // namespace

std::optional<std::filesystem::path> AtomicFileWriter::resolveLinks(const std::filesystem::path& path) {
    std::filesystem::path current = path;
    // Up to 40 links are followed; the last round still tests where the fortieth led. A missing
    // file is not a link, so it is returned as the target.
    for (int link = 0; link <= maximumLinks; ++link) {
        std::error_code error;
        if (!std::filesystem::is_symlink(std::filesystem::symlink_status(current, error))) {
            return current;
        }
        const std::filesystem::path target = std::filesystem::read_symlink(current, error);
        if (error) {
            return std::nullopt;
        }
        // A relative target counts from the link's own folder: "conf/app" pointing to
        // "../real/app" gives "conf/../real/app".
        current = target.is_absolute() ? target : current.parent_path() / target;
    }
    return std::nullopt;
}

std::vector<std::filesystem::path>
AtomicFileWriter::removeStaleTemporaryFiles(const std::filesystem::path& path,
                                            std::filesystem::file_time_type staleBefore) {
    std::vector<std::filesystem::path> removed;
    const std::optional<std::filesystem::path> target = resolveLinks(path);
    if (!target) {
        return removed;
    }
    const std::filesystem::path folder = target->parent_path().empty() ? "." : target->parent_path();
    const std::string name = target->filename().string();
    std::error_code error;
    for (std::filesystem::directory_iterator entry(folder, error), end; !error && entry != end;
         entry.increment(error)) {
        const std::filesystem::path candidate = entry->path();
        std::error_code entryError;
        // The name is tested first, so unrelated files are left alone. The link test is separate
        // because the regular-file test looks through links. A failed time query yields the
        // earliest time, which would pass for stale, hence the final error test.
        if (!isTemporaryFileName(candidate.filename().string(), name) ||
            !entry->is_regular_file(entryError) || entry->is_symlink(entryError) ||
            entry->last_write_time(entryError) >= staleBefore || entryError) {
            continue;
        }
        if (std::filesystem::remove(candidate, entryError)) {
            removed.push_back(candidate);
        }
    }
    return removed;
}

Expected<void> AtomicFileWriter::write(const std::filesystem::path& linkOrFile, std::string_view bytes) {
    const std::optional<std::filesystem::path> resolved = resolveLinks(linkOrFile);
    if (!resolved) {
        return Failure("resolve " + linkOrFile.string() + ": too many levels of symbolic links");
    }
    const std::filesystem::path& path = *resolved;
    const std::filesystem::path folder = path.parent_path().empty() ? "." : path.parent_path();
    if (Expected<void> created = createFolders(folder); !created) {
        return created;
    }
    // mkostemp writes the chosen name into this string, which the rename and the unlink then use.
    std::string temporary = (folder / (path.filename().string() + std::string(temporarySuffix))).string();
    const int descriptor = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (descriptor < 0) {
        return describeErrno("create temporary file in " + folder.string());
    }
    Expected<void> written = writeAll(descriptor, bytes);
    // Closing can report a late write error, so it precedes the rename; an earlier error is kept
    // in preference to this one.
    if (::close(descriptor) != 0 && written) {
        written = describeErrno("close");
    }
    if (written && ::rename(temporary.c_str(), path.c_str()) != 0) {
        written = describeErrno("rename to " + path.string());
    }
    // The error text is already built, so unlink may change errno freely.
    if (!written) {
        ::unlink(temporary.c_str());
        return written;
    }
    synchronizeFolder(folder);
    return {};
}

} // namespace wendlo
