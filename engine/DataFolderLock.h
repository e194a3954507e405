#pragma once
// One running game per data folder. Two games saving into one folder would remove each other's
// half-written temporaries and overwrite each other's saves, so the second one must not start.
// The lock is an flock on a file in the folder: the kernel drops it when the process ends, also
// after a crash or a kill, so a stale lock cannot keep the game from starting.
#include <filesystem>
#include <string>

namespace engine {

class DataFolderLock {
public:
    static constexpr const char* kFileName = ".quorbly.lock";

    enum class Outcome {
        Held,           ///< this process owns the folder now
        HeldByAnother,  ///< another process runs with this folder
        Unavailable,    ///< the lock file cannot be made (read-only folder, ...)
    };

    DataFolderLock() = default;
    ~DataFolderLock();
    DataFolderLock(const DataFolderLock&) = delete;
    DataFolderLock& operator=(const DataFolderLock&) = delete;

    /// Creates `folder` when missing and tries to lock it without waiting.
    Outcome acquire(const std::filesystem::path& folder);
    /// Why the last acquire failed, for the log.
    const std::string& problem() const { return problem_; }
    void release();

private:
    int fd_ = -1;
    std::string problem_;
};

}  // namespace engine
