/*
 * Turns asset names into full paths and reads them as bytes, text or parsed property lists, and
 * reads and writes the player's stored files. Asset reads go through one lookup over the ordered
 * search paths; failures are logged and come back as empty results. Shared property lists sit in a
 * table keyed by full path, guarded by a file stamp rather than a lock. The free functions for
 * stored files keep no state: they work on descriptors, and replacement goes through a temporary
 * file that takes the target's name only once complete.
 */
#include "engine/FileUtils.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <unordered_map>

#include "engine/Log.h"
#include "engine/Plist.h"

namespace engine {

namespace fs = std::filesystem;

namespace {

// Compares whole path components, so "a..b" passes, while "a/../b" is refused even though it would
// end up inside the folder.
bool leavesItsFolder(const fs::path& name) {
    for (const auto& part : name) {
        if (part == "..") return true;
    }
    return false;
}

// The error-code overload makes a missing or inaccessible path a plain false instead of an
// exception. Symbolic links are followed.
bool isRegularFile(const fs::path& path) {
    std::error_code ec;
    return fs::is_regular_file(path, ec);
}

// Block reads: a character at a time made reading the atlases a large part of building a board.
std::optional<ByteBuffer> readWholeFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    ByteBuffer bytes;
    char block[1 << 16];
    // The last short read sets the fail bit yet still delivers bytes, hence the gcount test. A
    // file of 100000 bytes gives a block of 65536, then 34464 with the stream failed, which are
    // appended before the loop breaks. An empty file gives an empty buffer, not nullopt.
    while (in.read(block, sizeof block) || in.gcount() > 0) {
        bytes.insert(bytes.end(), block, block + in.gcount());
        if (!in) break;
    }
    if (in.bad()) return std::nullopt;
    return bytes;
}

// write may accept only part of the data, so the loop advances by what was taken until nothing is
// left. A call interrupted by a signal before writing anything is simply repeated.
bool writeAll(int fd, const std::string& contents) {
    const char* data = contents.data();
    size_t left = contents.size();
    while (left > 0) {
        ssize_t written = ::write(fd, data, left);
        if (written < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data += written;
        left -= size_t(written);
    }
    return true;
}

// A rename changes the folder's entries, not the file's data, so the folder needs an fsync of its
// own.
bool syncFolder(const fs::path& folder) {
    int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return false;
    bool synced = ::fsync(fd) == 0;
    ::close(fd);
    return synced;
}

}  // namespace

// Folders are kept absolute: full paths handed out are then never looked up a second time
// relative to the search path.
static fs::path absoluteFolder(const fs::path& dir) {
    std::error_code error;
    fs::path absolute = fs::absolute(dir, error);
    // Normalising removes "." and ".." by text alone, without resolving links. This matters
    // because fullPathFor refuses ".." in absolute names too: a root such as "/app/bin/../assets"
    // becomes "/app/assets", and paths built from it can be passed back in as names.
    return error ? dir : absolute.lexically_normal();
}

void FileUtils::setAssetRoot(const fs::path& given) {
    const fs::path root = absoluteFolder(given);
    // The flag tells whether the front entry is the asset root. Without it, setting the root after
    // addSearchPath would overwrite an added folder instead of going ahead of it.
    if (hasAssetRoot_) {
        searchPaths_.front() = root;
    } else {
        searchPaths_.insert(searchPaths_.begin(), root);
        hasAssetRoot_ = true;
    }
}

void FileUtils::addSearchPath(const fs::path& dir) {
    searchPaths_.push_back(absoluteFolder(dir));
}

std::optional<fs::path> FileUtils::fullPathFor(const std::string& name) const {
    if (name.empty()) return std::nullopt;
    fs::path asked(name);
    // Checked before the absolute case, so absolute names containing ".." are refused as well.
    if (leavesItsFolder(asked)) {
        logWarning("refusing file name that leaves its folder: %s", name.c_str());
        return std::nullopt;
    }
    if (asked.is_absolute()) {
        return isRegularFile(asked) ? std::optional(asked) : std::nullopt;
    }
    // The first folder holding the name wins, so an earlier folder hides a file of the same name
    // in a later one.
    for (const fs::path& dir : searchPaths_) {
        fs::path candidate = dir / asked;
        if (isRegularFile(candidate)) return candidate;
    }
    return std::nullopt;
}

ByteBuffer FileUtils::getDataFromFile(const std::string& name) const {
    auto path = fullPathFor(name);
    if (!path) {
        logError("file not found: %s", name.c_str());
        return {};
    }
    auto bytes = readWholeFile(*path);
    if (!bytes) {
        logError("cannot read %s: %s", path->c_str(), std::strerror(errno));
        return {};
    }
    return std::move(*bytes);
}

// An empty string may mean an empty file or a failed read; only the log tells them apart.
std::string FileUtils::getStringFromFile(const std::string& name) const {
    ByteBuffer bytes = getDataFromFile(name);
    return std::string(bytes.begin(), bytes.end());
}

namespace {

// What tells one version of a file from the next without reading it.
struct FileStamp {
    // Device and inode identify the file itself, so one replaced by rename is noticed even if its
    // size and time match the old ones.
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    int64_t modifiedNanoseconds = 0;
    bool operator==(const FileStamp&) const = default;
};

std::optional<FileStamp> stampOf(const fs::path& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) return std::nullopt;
    return FileStamp{info.st_dev, info.st_ino, info.st_size,
                     int64_t(info.st_mtim.tv_sec) * 1'000'000'000 + info.st_mtim.tv_nsec};
}

}  // namespace

// Keyed by full path, and possibly shared by several FileUtils instances. A changed file gets a
// new map in its entry; maps already handed out are not altered and live as long as their holders.
struct FileUtils::ParsedFiles {
    struct Entry {
        FileStamp stamp;
        std::shared_ptr<const ValueMap> map;
    };
    std::unordered_map<std::string, Entry> byPath;
};

FileUtils::FileUtils() : parsed_(std::make_shared<ParsedFiles>()) {}
FileUtils::~FileUtils() = default;

std::shared_ptr<const ValueMap> FileUtils::getSharedValueMapFromFile(
    const std::string& name) const {
    static const auto kEmpty = std::make_shared<const ValueMap>();
    auto path = fullPathFor(name);
    auto stamp = path ? stampOf(*path) : std::nullopt;
    // With no file to stamp, the ordinary loader is still called so that it logs the reason. Its
    // result is not remembered.
    if (!stamp) return std::make_shared<const ValueMap>(getValueMapFromFile(name));
    // Creates an entry with a null map on first use, which is why the map is tested before the
    // stamp.
    auto& entry = parsed_->byPath[path->string()];
    if (entry.map && entry.stamp == *stamp) return entry.map;
    auto map = std::make_shared<const ValueMap>(getValueMapFromFile(path->string()));
    // A valid but empty dictionary takes this path too and is parsed again on each call. Erasing
    // destroys what `entry` refers to, so it must not be used afterwards.
    if (map->empty()) {
        parsed_->byPath.erase(path->string());  // a broken file is looked at (and logged) anew
        return kEmpty;
    }
    // The stamp was taken before the file was read. If the file changes in between, the stored
    // stamp is the older one and the next call parses again, rather than keeping old contents
    // under a new stamp.
    entry = {*stamp, map};
    return map;
}

ValueMap FileUtils::getValueMapFromFile(const std::string& name) const {
    auto path = fullPathFor(name);
    if (!path) {
        logError("property list not found: %s", name.c_str());
        return {};
    }
    auto bytes = readWholeFile(*path);
    if (!bytes) {
        logError("cannot read %s: %s", path->c_str(), std::strerror(errno));
        return {};
    }
    Value root;
    std::string reason;
    if (!parsePlist(std::string(bytes->begin(), bytes->end()), root, &reason)) {
        logError("malformed property list %s: %s", name.c_str(), reason.c_str());
        return {};
    }
    // The type must be known before asDict is used, since a property list may have another kind of
    // root.
    if (root.type() != Value::Type::Dictionary) {
        logError("property list %s does not hold a dictionary", name.c_str());
        return {};
    }
    return std::move(root.asDict());
}

namespace {

constexpr size_t kTemporarySuffixLength = 6;  // mkstemp's XXXXXX

// For "settings.json" this gives ".settings.json.", to which mkstemp adds six characters. The
// writer and the clean-up both build names from it and must stay in step.
std::string temporaryPrefix(const fs::path& path) {
    return "." + path.filename().string() + ".";
}

}  // namespace

void removeAbandonedTemporaries(const fs::path& path) {
    const std::string prefix = temporaryPrefix(path);
    fs::path folder = path.parent_path().empty() ? fs::path(".") : path.parent_path();
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        std::string name = it->path().filename().string();
        // Kept apart from `ec`, which ends the loop: one file that cannot be examined or deleted
        // does not stop the rest from being handled.
        std::error_code ignored;
        // For "settings.json" the prefix has 15 characters, so only names of exactly 21 match:
        // ".settings.json.Ab12Cd" goes, ".settings.json.tmp" stays.
        if (name.size() == prefix.size() + kTemporarySuffixLength && name.rfind(prefix, 0) == 0 &&
            it->is_regular_file(ignored)) {
            fs::remove(it->path(), ignored);
        }
    }
}

bool writeFileAtomically(const fs::path& path, const std::string& contents) {
    fs::path folder = path.parent_path().empty() ? fs::path(".") : path.parent_path();
    std::error_code ec;
    fs::create_directories(folder, ec);
    if (ec) {
        logError("cannot create folder %s: %s", folder.c_str(), ec.message().c_str());
        return false;
    }

    // The same folder means the same file system, which rename needs to replace the target in one
    // step. mkstemp writes the chosen name back into this string.
    std::string tempName = (folder / (temporaryPrefix(path) + "XXXXXX")).string();
    int fd = ::mkstemp(tempName.data());
    if (fd < 0) {
        logError("cannot create a temporary file next to %s: %s", path.c_str(),
                 std::strerror(errno));
        return false;
    }
    const char* failedStep = nullptr;
    // The data must reach the disk before the rename; otherwise the final name could point at
    // incomplete contents after a power cut.
    if (!writeAll(fd, contents)) {
        failedStep = "write";
    } else if (::fsync(fd) != 0) {
        failedStep = "fsync";
    }
    // Saved at once because close may overwrite errno. The descriptor is closed in every case, but
    // the first failed step is the one reported.
    int savedErrno = errno;
    if (::close(fd) != 0 && !failedStep) {
        failedStep = "close";
        savedErrno = errno;
    }
    if (!failedStep && ::rename(tempName.c_str(), path.c_str()) != 0) {
        failedStep = "rename";
        savedErrno = errno;
    }
    if (failedStep) {
        ::unlink(tempName.c_str());
        logError("cannot write %s (%s): %s", path.c_str(), failedStep, std::strerror(savedErrno));
        return false;
    }
    // Without this the rename itself may not survive a power cut.
    if (!syncFolder(folder)) {
        // Only a warning: the new file is already in place under its final name, so the write
        // counts as done.
        logWarning("cannot sync folder %s: %s", folder.c_str(), std::strerror(errno));
    }
    return true;
}

// Logs nothing itself: the caller judges by `status` and `problem`. A file of exactly `maxBytes`
// is accepted, and `text` stays empty for any status but Read.
StoredFile readStoredFile(const fs::path& path, size_t maxBytes) {
    StoredFile result;
    // Non-blocking so that opening a FIFO returns at once; fstat then refuses it.
    int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        result.status =
            errno == ENOENT ? StoredFile::Status::Missing : StoredFile::Status::Unreadable;
        result.problem = std::strerror(errno);
        return result;
    }
    struct stat info {};
    // Asks about the open descriptor, not the path, so the file checked is the file read even if
    // the path is replaced meanwhile.
    if (::fstat(fd, &info) != 0) {
        result.status = StoredFile::Status::Unreadable;
        result.problem = std::strerror(errno);
    } else if (!S_ISREG(info.st_mode)) {
        result.status = StoredFile::Status::NotRegular;
        result.problem = S_ISDIR(info.st_mode) ? "it is a folder" : "it is not a regular file";
    } else if (size_t(info.st_size) > maxBytes) {
        result.status = StoredFile::Status::TooLarge;
        result.problem = std::to_string(info.st_size) + " bytes, more than the limit of " +
                         std::to_string(maxBytes);
    } else {
        result.status = StoredFile::Status::Read;
        char buffer[65536];
        for (;;) {
            ssize_t got = ::read(fd, buffer, sizeof buffer);
            if (got < 0 && errno == EINTR) continue;
            if (got < 0) {
                result.status = StoredFile::Status::Unreadable;
                result.problem = std::strerror(errno);
                result.text.clear();
                break;
            }
            if (got == 0) break;
            // The limit is tested after each block, so at most one buffer beyond `maxBytes` is
            // ever held.
            result.text.append(buffer, size_t(got));
            // The file grew while it was read: judge it by what it has become.
            if (result.text.size() > maxBytes) {
                result.status = StoredFile::Status::TooLarge;
                result.problem = "more than the limit of " + std::to_string(maxBytes) + " bytes";
                result.text.clear();
                break;
            }
        }
    }
    ::close(fd);
    return result;
}

namespace {

bool pathIsTaken(const fs::path& path) {
    std::error_code ec;
    // Does not follow links, so a dangling symbolic link still counts as taken.
    return fs::symlink_status(path, ec).type() != fs::file_type::not_found;
}

fs::path firstFreeCorruptName(const fs::path& base) {
    for (int n = 1;; ++n) {
        fs::path aside = base;
        // Appends to the file name itself: with "settings.json.corrupt-1" present, the result is
        // "settings.json.corrupt-2".
        aside += ".corrupt-" + std::to_string(n);
        if (!pathIsTaken(aside)) return aside;
    }
}

}  // namespace

fs::path moveAside(const fs::path& file) {
    fs::path aside = firstFreeCorruptName(file);
    std::error_code ec;
    fs::rename(file, aside, ec);
    if (ec) {
        logError("cannot move the unreadable file %s aside: %s", file.c_str(),
                 ec.message().c_str());
        return {};
    }
    logError("the unreadable file was kept as %s", aside.c_str());
    return aside;
}

// For contents already in memory; `base` only supplies the name and is not touched.
fs::path keepCopyAside(const fs::path& base, const std::string& text) {
    fs::path aside = firstFreeCorruptName(base);
    if (!writeFileAtomically(aside, text)) {
        logError("cannot keep a copy of the unreadable %s", base.filename().c_str());
        return {};
    }
    logError("the unreadable %s was kept as %s", base.filename().c_str(), aside.c_str());
    return aside;
}

bool writeFileInPlace(const fs::path& path, const std::string& contents, std::string& problem) {
    // O_TRUNC empties an existing file at once, so unlike writeFileAtomically the old contents are
    // gone even if a later step fails.
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        problem = std::strerror(errno);
        return false;
    }
    struct stat info {};
    // The path may name a device or pipe, where fsync can fail though the write succeeded, and
    // which must not be deleted on failure.
    const bool regular = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
    const char* failedStep = nullptr;
    if (!writeAll(fd, contents)) {
        failedStep = "write";
    } else if (regular && ::fsync(fd) != 0) {
        failedStep = "fsync";  // a full disk may only show here
    }
    int savedErrno = errno;
    if (::close(fd) != 0 && !failedStep) {
        failedStep = "close";
        savedErrno = errno;
    }
    if (!failedStep) return true;
    problem = std::string(failedStep) + ": " + std::strerror(savedErrno);
    if (regular) ::unlink(path.c_str());  // no truncated file that looks like a picture
    return false;
}

// Only works out the path; nothing is created here.
fs::path defaultDataFolder() {
    const char* dataHome = std::getenv("XDG_DATA_HOME");
    // A relative XDG_DATA_HOME is invalid and must be ignored.
    if (dataHome && *dataHome && fs::path(dataHome).is_absolute()) {
        return fs::path(dataHome) / "quorbly";
    }
    const char* home = std::getenv("HOME");
    if (!home || !*home) {
        // Without HOME, the user database supplies the home folder; if that fails too, the
        // system's temporary folder stands in for it.
        const passwd* user = ::getpwuid(::getuid());
        home = user ? user->pw_dir : nullptr;
    }
    fs::path base = home && *home ? fs::path(home) : fs::temp_directory_path();
    return base / ".local" / "share" / "quorbly";
}

}  // namespace engine
