/*
 * Reads through POSIX descriptor calls into a string that grows by one chunk per read. The result
 * comes only from a read that returns 0 while the content is within the limit; passing the limit
 * ends the loop and gives the failure.
 */
#include "platform/posix/FileContents.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace wendlo {

namespace {

Failure describeErrno(std::string_view step) {
    return Failure(std::string(step) + ": " + std::strerror(errno));
}

// Closes the file however the read ends.
struct Descriptor {
    int number;
    ~Descriptor() {
        if (number >= 0) {
            ::close(number);
        }
    }
};

constexpr std::size_t chunkSize = 64 * 1024;

} // namespace

Expected<std::string> readFileContents(const std::filesystem::path& path, std::size_t maximumSize) {
    const Descriptor file{::open(path.c_str(), O_RDONLY | O_CLOEXEC)};
    if (file.number < 0) {
        return describeErrno("open");
    }
    std::string contents;
    struct stat status {};
    // Only a capacity hint: a failed call or a size of 0 does not change what is read.
    if (::fstat(file.number, &status) == 0 && status.st_size > 0) {
        contents.reserve(std::min(static_cast<std::size_t>(status.st_size), maximumSize) + 1);
    }
    // One byte beyond the limit is enough to know the file is over it.
    while (contents.size() <= maximumSize) {
        const std::size_t offset = contents.size();
        // With a limit of 100000 the requests are 65536, then 34465, so a longer file stops at
        // 100001 bytes.
        const std::size_t wanted = std::min(chunkSize, maximumSize + 1 - offset);
        contents.resize(offset + wanted);
        const ssize_t got = ::read(file.number, contents.data() + offset, wanted);
        if (got < 0 && errno == EINTR) {
            // Removes the unfilled tail, which would otherwise count as content.
            contents.resize(offset);
            continue;
        }
        if (got < 0) {
            return describeErrno("read");
        }
        contents.resize(offset + static_cast<std::size_t>(got));
        if (got == 0) {
            return contents;
        }
    }
    return Failure("larger than " + std::to_string(maximumSize) + " bytes");
}

} // namespace wendlo
