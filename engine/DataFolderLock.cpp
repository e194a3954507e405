/*
 * Claims a folder by taking an exclusive flock on a file inside it and keeping the descriptor open
 * for as long as the claim lasts. A failed acquire leaves fd_ at -1 and the reason in problem_.
 */
#include "engine/DataFolderLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace engine {

DataFolderLock::~DataFolderLock() {
    release();
}

DataFolderLock::Outcome DataFolderLock::acquire(const std::filesystem::path& folder) {
    // An object holds one lock at most: the old one is given up even if the new attempt then
    // fails.
    release();
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (ec) {
        problem_ = "cannot create " + folder.string() + ": " + ec.message();
        return Outcome::Unavailable;
    }
    const std::filesystem::path file = folder / kFileName;
    int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) {
        problem_ = "cannot open " + file.string() + ": " + std::strerror(errno);
        return Outcome::Unavailable;
    }
    while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        // A signal can interrupt the call before it decides anything, so it is tried again.
        if (errno == EINTR) continue;
        const bool taken = errno == EWOULDBLOCK;
        problem_ = taken ? "another game holds " + file.string()
                         : "cannot lock " + file.string() + ": " + std::strerror(errno);
        ::close(fd);
        return taken ? Outcome::HeldByAnother : Outcome::Unavailable;
    }
    fd_ = fd;
    problem_.clear();
    return Outcome::Held;
}

void DataFolderLock::release() {
    if (fd_ < 0) return;
    ::close(fd_);  // closing drops the flock
    fd_ = -1;
}

}  // namespace engine
