/*
 * Tests that a named mutex shuts out other threads and other processes, and that its lock file has
 * one fixed place per user. A wait fills a MutexLock, and the mutex stays taken until that lock is
 * released or its process dies. ScopedConfigDir gives each test a lock folder of its own, so it
 * must come before NamedMutex::create. The test between processes starts the mutex_holder helper
 * and waits for its "held" line before probing.
 */
#include "core/platform/named_mutex.h"
#include "tests/support/test_env.h"

#include <QCoreApplication>
#include <QProcess>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <thread>

using WaitResult = NamedMutex::WaitResult;

TEST(NamedMutex, ExcludesThreadsOfOneProcess) {
    ScopedConfigDir dir;
    auto mutex = NamedMutex::create(kMailMutexName);
    ASSERT_TRUE(mutex);
    MutexLock first;
    // A time-out of 0 makes the wait a single try.
    ASSERT_EQ(mutex->wait(0, first), WaitResult::Acquired);

    std::atomic<int> probe{-1};
    std::thread([&] {
        MutexLock second;
        probe = static_cast<int>(mutex->wait(0, second));
    }).join();
    EXPECT_EQ(probe, static_cast<int>(WaitResult::TimedOut));

    // A timed wait in another thread gets the mutex once the holder lets go.
    std::atomic<bool> got{false};
    std::thread waiter([&] {
        MutexLock second;
        got = mutex->wait(5000, second) == WaitResult::Acquired;
    });
    // Gives the waiter time to block first. Should it start late, it finds the mutex free and the
    // test still passes.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    first.release();
    waiter.join();
    EXPECT_TRUE(got);
}

TEST(NamedMutex, TimedWaitGivesUpAfterItsTimeout) {
    ScopedConfigDir dir;
    auto mutex = NamedMutex::create(kMailMutexName);
    MutexLock held, other;
    ASSERT_EQ(mutex->wait(0, held), WaitResult::Acquired);
    const auto start = std::chrono::steady_clock::now();
    // The thread that holds the mutex is refused as well when it waits with a second lock: the
    // mutex is not recursive.
    EXPECT_EQ(mutex->wait(120, other), WaitResult::TimedOut);
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(120));
    EXPECT_FALSE(other.isHeld());
}

TEST(NamedMutex, RejectsNamesThatAreNotPlainWords) {
    ScopedConfigDir dir;
    // The name becomes part of a file name, as in MailMutex.lock, so a path in it would lead out
    // of the lock folder.
    EXPECT_FALSE(NamedMutex::create("../escape"));
    EXPECT_FALSE(NamedMutex::create(""));
}

TEST(NamedMutex, BlocksAnotherProcessAndIsFreedWhenItsHolderIsKilled) {
    ScopedConfigDir dir;
    auto mutex = NamedMutex::create(kMailMutexName);
    ASSERT_TRUE(mutex);

    QProcess holder;
    // The helper inherits this process's environment, and with it the variable naming the lock
    // folder; otherwise the two would lock different files.
    holder.start(QCoreApplication::applicationDirPath() + "/mutex_holder", {kMailMutexName});
    ASSERT_TRUE(holder.waitForStarted(5000));
    ASSERT_TRUE(holder.waitForReadyRead(10000));
    // The helper prints this after it has the mutex, so the waits below cannot run ahead of it.
    ASSERT_EQ(holder.readLine().trimmed(), "held");

    MutexLock lock;
    EXPECT_EQ(mutex->wait(0, lock), WaitResult::TimedOut);
    EXPECT_EQ(mutex->wait(100, lock), WaitResult::TimedOut);

    // On Unix this is SIGKILL: no destructor runs in the helper, so the release has to come from
    // the system.
    holder.kill();
    ASSERT_TRUE(holder.waitForFinished(5000));
    EXPECT_EQ(mutex->wait(2000, lock), WaitResult::Acquired);
}

// Every copy of the program of one user meets the same mail mutex, whatever profile folder or
// session variables it runs with; only the tests' own variable moves it.
TEST(NamedMutex, OnePlacePerUserThatNoSettingMoves) {
    ScopedConfigDir dir;
    const std::string first = NamedMutex::create(kMailMutexName)->path();
    EXPECT_EQ(first, dir.path() + "/MailMutex.lock");
    {
        // This second folder also redirects the lock variable, so the next line points it back to
        // the first.
        ScopedConfigDir otherProfile;
        ::setenv(kTestLockDirVariable, dir.path().c_str(), 1);
        EXPECT_EQ(NamedMutex::create(kMailMutexName)->path(), first);
    }

    // Without the tests' variable: the home folder of the user database, not $HOME.
    const std::string testDir = std::getenv(kTestLockDirVariable);
    ::unsetenv(kTestLockDirVariable);
    // Taken while HOME and XDG_RUNTIME_DIR still have their real values, as the measure for the
    // comparison below.
    const std::string standard = namedMutexFolder();
    const char* home = std::getenv("HOME");
    // Copied at once, since a later setenv may invalidate the pointer that getenv returned.
    const std::string savedHome = home ? home : "";
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    const std::string savedRuntime = runtime ? runtime : "";
    ::setenv("HOME", dir.path().c_str(), 1);
    ::setenv("XDG_RUNTIME_DIR", dir.path().c_str(), 1);
    EXPECT_EQ(namedMutexFolder(), standard);
    ::setenv("HOME", savedHome.c_str(), 1);
    if (savedRuntime.empty())
        ::unsetenv("XDG_RUNTIME_DIR");
    else
        ::setenv("XDG_RUNTIME_DIR", savedRuntime.c_str(), 1);
    ::setenv(kTestLockDirVariable, testDir.c_str(), 1);
    // The checks that can end the test come after the environment is restored, so a failure leaves
    // no changed variables to later tests.
    ASSERT_FALSE(standard.empty());
    // The suffix has 22 characters, so finding it last at size - 22 means that the path ends with
    // it.
    EXPECT_EQ(standard.rfind("/.local/state/brevolin"), standard.size() - 22);
    EXPECT_EQ(standard.find(dir.path()), std::string::npos);
}
