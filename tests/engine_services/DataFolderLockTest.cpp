/*
 * Checks that one lock object at a time can hold a data folder, within a process and between
 * processes, and that the hold ends on release or when the holder is killed. A folder that cannot
 * be created gives an outcome and a message instead.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>

#include "engine/DataFolderLock.h"
#include "engine/Headless.h"

namespace {

using Outcome = engine::DataFolderLock::Outcome;

TEST(DataFolderLock, OneHolderAtATimeAndReleasedWithItsProcess) {
    const auto folder = engine::freshTestFolder("data_lock") / "new" / "data";
    engine::DataFolderLock mine;
    ASSERT_EQ(mine.acquire(folder), Outcome::Held) << mine.problem();
    engine::DataFolderLock other;
    EXPECT_EQ(other.acquire(folder), Outcome::HeldByAnother);
    mine.release();
    EXPECT_EQ(other.acquire(folder), Outcome::Held);
    other.release();

    // A holder that is killed cannot leave a stale lock behind.
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        engine::DataFolderLock held;
        char ok = held.acquire(folder) == Outcome::Held ? 1 : 0;
        (void)!::write(ready[1], &ok, 1);
        for (;;) ::pause();
    }
    ::close(ready[1]);
    char ok = 0;
    // Waits until the child has tried for the lock. Had it died first, the read would give 0, as
    // the parent's write end is closed.
    ASSERT_EQ(::read(ready[0], &ok, 1), 1);
    ::close(ready[0]);
    ASSERT_EQ(ok, 1);
    EXPECT_EQ(mine.acquire(folder), Outcome::HeldByAnother);
    ::kill(child, SIGKILL);
    // Reaping the child makes sure it is gone before the lock is tried again.
    ASSERT_EQ(::waitpid(child, nullptr, 0), child);
    EXPECT_EQ(mine.acquire(folder), Outcome::Held);
}

TEST(DataFolderLock, AFolderThatCannotBeMadeIsReportedNotFatal) {
    const auto folder = engine::freshTestFolder("data_lock_blocked");
    { std::ofstream(folder / "file") << "x"; }
    engine::DataFolderLock lock;
    EXPECT_EQ(lock.acquire(folder / "file" / "data"), Outcome::Unavailable);
    EXPECT_FALSE(lock.problem().empty());
}

}  // namespace
