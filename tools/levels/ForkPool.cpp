/*
 * Spreads numbered jobs over forked children and gathers their results through one pipe per child.
 * A child sends each result as an 8-byte index followed by the result's bytes, and the parent uses
 * the index to place it in the caller's array. The parent empties the pipes before it waits for
 * the children, since a child blocked on a full pipe would never exit.
 */
#include "ForkPool.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <string>

namespace levels::detail {
namespace {

bool writeAll(int fd, const void* data, size_t size) {
    const auto* bytes = static_cast<const uint8_t*>(data);
    // write may take fewer bytes than offered, so the rest is offered again.
    while (size > 0) {
        ssize_t written = ::write(fd, bytes, size);
        if (written <= 0) return false;
        bytes += written;
        size -= size_t(written);
    }
    return true;
}

bool readAll(int fd, void* data, size_t size) {
    auto* bytes = static_cast<uint8_t*>(data);
    while (size > 0) {
        ssize_t got = ::read(fd, bytes, size);
        if (got <= 0) return false;
        bytes += got;
        size -= size_t(got);
    }
    return true;
}

// The worker's share: every workers-th job starting at `first`, so slow and quick jobs mix.
[[noreturn]] void runWorker(int fd, size_t first, size_t count, int workers, size_t size,
                            const std::function<void(size_t, void*)>& job) {
    std::vector<uint8_t> slot(size);
    for (size_t index = first; index < count; index += size_t(workers)) {
        job(index, slot.data());
        uint64_t tag = index;
        // _exit skips the exit handlers and buffered output inherited from the parent; a non-zero
        // status makes the parent throw.
        if (!writeAll(fd, &tag, sizeof tag) || !writeAll(fd, slot.data(), size)) ::_exit(2);
    }
    ::close(fd);
    ::_exit(0);
}

}  // namespace

void forkMapBytes(size_t count, int workers, size_t size,
                  const std::function<void(size_t, void*)>& job, void* results) {
    auto* out = static_cast<uint8_t*>(results);
    if (workers <= 1 || count <= 1) {
        for (size_t index = 0; index < count; ++index) job(index, out + index * size);
        return;
    }
    if (size_t(workers) > count) workers = int(count);
    std::vector<int> pipes;
    std::vector<pid_t> children;
    for (int w = 0; w < workers; ++w) {
        int fds[2];
        if (::pipe(fds) != 0) throw std::runtime_error("pipe failed");
        pid_t child = ::fork();
        if (child < 0) throw std::runtime_error("fork failed");
        if (child == 0) {
            ::close(fds[0]);
            // Inherited read ends would keep an earlier worker's pipe open after the parent closes
            // it, leaving that worker blocked instead of failing its write.
            for (int earlier : pipes) ::close(earlier);
            runWorker(fds[1], size_t(w), count, workers, size, job);
        }
        ::close(fds[1]);
        pipes.push_back(fds[0]);
        children.push_back(child);
    }
    bool complete = true;
    for (int w = 0; w < workers; ++w) {
        // Rounds up for the low-numbered workers: 10 jobs on 4 workers give shares of 3, 3, 2 and
        // 2.
        const size_t share = (count - size_t(w) + size_t(workers) - 1) / size_t(workers);
        for (size_t k = 0; k < share; ++k) {
            uint64_t tag = 0;
            // The tag is checked before it is used as an offset into the results.
            if (!readAll(pipes[w], &tag, sizeof tag) || tag >= count ||
                !readAll(pipes[w], out + tag * size, size)) {
                complete = false;
                break;
            }
        }
        ::close(pipes[w]);
    }
    for (pid_t child : children) {
        int status = 0;
        ::waitpid(child, &status, 0);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) complete = false;
    }
    if (!complete) throw std::runtime_error("a worker process failed");
}

}  // namespace levels::detail
