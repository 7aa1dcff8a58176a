/*
 * Keeps a domain's values in a map and mirrors them to one file: the constructor picks the path
 * and loads, lookups read only the map, and an accepted change goes into the map before the whole
 * file is rewritten. With an empty path, loading and saving return at once. Loading and saving
 * share a damage flag, set when a non-empty regular file cannot be read or decoded. The next save
 * must first move that file aside, which clears the flag, or it writes nothing. Problems with the
 * file are logged, not returned to callers.
 */
#include "platform/posix/PropertyListFileUserDefaults.h"

#include "platform/posix/AtomicFileWriter.h"
#include "platform/posix/FileContents.h"
#include "platform/posix/PropertyListCoding.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <system_error>
#include <vector>

namespace wendlo {

namespace {

// Far beyond any domain the program writes; a bigger file is damage, not preferences.
constexpr std::size_t maximumFileSize = 16 * 1024 * 1024;

std::filesystem::path absolutePathFromEnvironment(const char* name) {
    // Unset, empty and relative values all come back as an empty path, so callers test one
    // condition before falling back to the next folder.
    const char* value = std::getenv(name);
    if (!value || *value == '\0') {
        return {};
    }
    std::filesystem::path path(value);
    return path.is_absolute() ? path : std::filesystem::path();
}

// A temporary file untouched this long belongs to a write that will never finish.
constexpr double temporaryFileLifetime = 60;

// 31 years with 8 leap days between 1970-01-01 and 2001-01-01: 11323 days of 86400 seconds.
constexpr double secondsFromUnixEpochToReferenceDate = 978307200;
// Keeps converted times within what the system's clocks and calendar functions represent.
constexpr double largestUnixSeconds = 9e9;

double unixSecondsOf(Date date) {
    const double seconds = date.secondsSinceReferenceDate() + secondsFromUnixEpochToReferenceDate;
    // NaN would pass through the clamp, and converting it to an integer is undefined, so anything
    // not finite becomes the Unix epoch. The limit also protects the nanosecond count in
    // fileTimeOf: 9e9 seconds are 9e18 nanoseconds, just under the 64-bit maximum of about
    // 9.22e18.
    return std::isfinite(seconds) ? std::clamp(seconds, -largestUnixSeconds, largestUnixSeconds) : 0;
}

std::filesystem::file_time_type fileTimeOf(Date date) {
    const std::chrono::sys_time<std::chrono::nanoseconds> time(
        std::chrono::nanoseconds(static_cast<std::int64_t>(unixSecondsOf(date) * 1e9)));
    // The file clock may count from another epoch than the system clock, so the time is converted,
    // not reinterpreted.
    return std::chrono::file_clock::from_sys(time);
}

// "YYYYMMDDTHHMMSSZ": sorts as the times do, and is a valid file name everywhere.
std::string timestampOf(Date date) {
    // Rounds down before 1970 as well: -0.5 becomes -1, the last second of 1969, where a plain
    // cast would give 0. The clamp keeps years between 1684 and 2255, so the four-digit year that
    // the sorting relies on holds.
    const auto seconds = static_cast<std::time_t>(std::floor(unixSecondsOf(date)));
    std::tm calendar{};
    char text[32] = "";
    if (::gmtime_r(&seconds, &calendar)) {
        std::strftime(text, sizeof text, "%Y%m%dT%H%M%SZ", &calendar);
    }
    return text;
}

} // namespace

PropertyListFileUserDefaults::PropertyListFileUserDefaults(std::string domain, std::filesystem::path folder,
                                                           Clock clock)
    : clock_(clock ? std::move(clock) : Clock(systemWallClock)) {
    // Joining an empty folder with the file name would give a relative path, and the domain would
    // land in the current directory.
    if (!folder.empty()) {
        filePath_ = folder / (domain + ".plist");
    }
    // Runs last because loading needs both the path and the clock.
    load();
}

std::filesystem::path PropertyListFileUserDefaults::userConfigurationFolder() {
    if (auto configuration = absolutePathFromEnvironment("XDG_CONFIG_HOME"); !configuration.empty()) {
        return configuration;
    }
    if (auto home = absolutePathFromEnvironment("HOME"); !home.empty()) {
        return home / ".config";
    }
    return {};
}

std::optional<CFValue> PropertyListFileUserDefaults::objectForKey(std::string_view key) const {
    // The file is not consulted again, so what another process writes to it after loading is not
    // seen here.
    auto entry = values_.find(key);
    return entry == values_.end() ? std::nullopt : std::optional<CFValue>(entry->second);
}

void PropertyListFileUserDefaults::setObject(const CFValue& value, std::string_view key) {
    const std::string name(key);
    // The key is checked with the value: a property list cannot hold a key with a NUL in it either.
    if (!isPropertyListValue(CFValue::dictionary({{name, value}}))) {
        log_.error("defaults value for key %{public}s is not a property list; not stored", name);
        return;
    }
    // The map changes first because save() encodes all of it. If the write fails, the next
    // successful save carries this value to disk too.
    values_.insert_or_assign(name, value);
    save();
}

void PropertyListFileUserDefaults::load() {
    if (filePath_.empty()) {
        return;
    }
    // Comes before the existence check, so leftovers of a first write that never completed are
    // removed even when there is no defaults file yet.
    removeStaleTemporaryFiles();
    std::error_code error;
    if (!std::filesystem::exists(filePath_, error)) {
        return;
    }
    const Expected<std::string> bytes = readFileContents(filePath_, maximumFileSize);
    std::vector<DroppedPropertyListValue> dropped;
    // A failed read and a failed decode both end as no domain and share the branch below.
    std::optional<CFDictionary> domain = bytes ? decodePropertyListDomain(*bytes, &dropped) : std::nullopt;
    if (!domain) {
        log_.info("defaults file %{public}s is damaged; reading it as empty", filePath_.string());
        // A folder in the file's place, or an empty file, holds no values to keep.
        fileIsDamaged_ = std::filesystem::is_regular_file(filePath_, error) &&
                         std::filesystem::file_size(filePath_, error) > 0 && !error;
        return;
    }
    for (const DroppedPropertyListValue& value : dropped) {
        log_.error("defaults file %{public}s: value %{public}s cannot be kept (%{public}s); dropped it",
                   filePath_.string(), value.path, value.reason);
    }
    // Loading does not write, so the dropped values stay in the file until the first save replaces
    // it.
    values_ = std::move(*domain);
}

void PropertyListFileUserDefaults::removeStaleTemporaryFiles() const {
    // With the clock at 12:00:00, the cutoff is 11:59:00.
    const auto staleBefore = fileTimeOf(clock_().addingSeconds(-temporaryFileLifetime));
    for (const std::filesystem::path& removed :
         AtomicFileWriter::removeStaleTemporaryFiles(filePath_, staleBefore)) {
        log_.info("removed stale temporary defaults file %{public}s", removed.string());
    }
}

// True means that save() may replace the file: it was not damaged, it has gone, or it has been
// renamed aside. False leaves the flag set, so the next save tries again.
bool PropertyListFileUserDefaults::keepDamagedFile() {
    if (!fileIsDamaged_) {
        return true;
    }
    // Renaming a symbolic link would move the link and leave the damaged file where it is, so the
    // rename works on the link's target.
    const std::optional<std::filesystem::path> target = AtomicFileWriter::resolveLinks(filePath_);
    std::error_code error;
    if (!target || !std::filesystem::is_regular_file(*target, error)) {
        fileIsDamaged_ = false; // gone since the domain was opened: nothing left to lose
        return true;
    }
    const std::string name = target->filename().string() + ".damaged-" + timestampOf(clock_());
    std::filesystem::path kept = target->parent_path() / name;
    // A rename silently replaces an existing file, so a free name is sought: a second copy within
    // the same second gets "-2". Asking for the link's own status makes a dangling link count as
    // taken.
    for (int copy = 2; std::filesystem::exists(std::filesystem::symlink_status(kept, error)); ++copy) {
        kept = target->parent_path() / (name + "-" + std::to_string(copy));
    }
    std::filesystem::rename(*target, kept, error);
    if (error) {
        log_.error("failed to keep damaged defaults file %{public}s: %{public}s; not replacing it",
                   target->string(), error.message());
        return false;
    }
    // Cleared as soon as the rename succeeds; otherwise the next save would move the good file
    // aside as damaged.
    fileIsDamaged_ = false;
    log_.error("defaults file %{public}s is damaged; kept it as %{public}s", filePath_.string(),
               kept.string());
    removeOldDamagedCopies(*target);
    return true;
}

void PropertyListFileUserDefaults::removeOldDamagedCopies(const std::filesystem::path& damagedFile) const {
    const std::string prefix = damagedFile.filename().string() + ".damaged-";
    // Collected first and removed after the scan, since it is unspecified whether an iterator sees
    // changes made to its directory meanwhile.
    std::vector<std::filesystem::path> copies;
    std::error_code error;
    for (std::filesystem::directory_iterator entry(damagedFile.parent_path(), error), end;
         !error && entry != end; entry.increment(error)) {
        const std::string name = entry->path().filename().string();
        // Only the copies this class made: their time stamp starts with the year.
        if (name.starts_with(prefix) && name.size() > prefix.size() &&
            std::isdigit(static_cast<unsigned char>(name[prefix.size()]))) {
            copies.push_back(entry->path());
        }
    }
    // Without this return, the unsigned subtraction below would wrap around for fewer copies than
    // the maximum. With seven copies and a maximum of five, indexes 0 and 1 are removed.
    if (copies.size() <= maximumDamagedCopies) {
        return;
    }
    std::sort(copies.begin(), copies.end()); // oldest first: the names hold the time
    for (std::size_t index = 0; index < copies.size() - maximumDamagedCopies; ++index) {
        std::filesystem::remove(copies[index], error);
    }
}

void PropertyListFileUserDefaults::save() {
    if (filePath_.empty()) {
        return;
    }
    // Encoding comes before the damaged file is moved, so a domain that cannot be encoded leaves
    // that file in place.
    const Expected<std::string> bytes = encodePropertyListDomain(values_);
    if (bytes && !keepDamagedFile()) {
        return;
    }
    // An encoding failure is passed on as a failed write, so both kinds are logged below.
    const Expected<void> written = bytes ? AtomicFileWriter::write(filePath_, *bytes) : bytes.failure();
    if (!written) {
        log_.error("failed to write defaults file %{public}s: %{public}s", filePath_.string(),
                   written.failure().message());
    }
}

} // namespace wendlo
