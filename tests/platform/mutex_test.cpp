#include "platform/named_mutex.h"
#include "tests/support/test_env.h"

#include <QCoreApplication>
#include <QProcess>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

using WaitResult = NamedMutex::WaitResult;

TEST(NamedMutex, ExcludesThreadsOfOneProcess) {
    ScopedConfigDir dir;
    auto mutex = NamedMutex::Create(kMailMutexName);
    ASSERT_TRUE(mutex);
    MutexLock first;
    ASSERT_EQ(mutex->Wait(0, first), WaitResult::Acquired);

    std::atomic<int> probe{-1};
    std::thread([&] {
        MutexLock second;
        probe = static_cast<int>(mutex->Wait(0, second));
    }).join();
    EXPECT_EQ(probe, static_cast<int>(WaitResult::TimedOut));

    // A timed wait in another thread gets the mutex once the holder lets go.
    std::atomic<bool> got{false};
    std::thread waiter([&] {
        MutexLock second;
        got = mutex->Wait(5000, second) == WaitResult::Acquired;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    first.Release();
    waiter.join();
    EXPECT_TRUE(got);
}

TEST(NamedMutex, TimedWaitGivesUpAfterItsTimeout) {
    ScopedConfigDir dir;
    auto mutex = NamedMutex::Create(kMailMutexName);
    MutexLock held, other;
    ASSERT_EQ(mutex->Wait(0, held), WaitResult::Acquired);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(mutex->Wait(120, other), WaitResult::TimedOut);
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(120));
    EXPECT_FALSE(other.IsHeld());
}

TEST(NamedMutex, RejectsNamesThatAreNotPlainWords) {
    ScopedConfigDir dir;
    EXPECT_FALSE(NamedMutex::Create("../escape"));
    EXPECT_FALSE(NamedMutex::Create(""));
}

TEST(NamedMutex, BlocksAnotherProcessAndIsFreedWhenItsHolderIsKilled) {
    ScopedConfigDir dir;
    auto mutex = NamedMutex::Create(kMailMutexName);
    ASSERT_TRUE(mutex);

    QProcess holder;
    holder.start(QCoreApplication::applicationDirPath() + "/mutex_holder", {kMailMutexName});
    ASSERT_TRUE(holder.waitForStarted(5000));
    ASSERT_TRUE(holder.waitForReadyRead(10000));
    ASSERT_EQ(holder.readLine().trimmed(), "held");

    MutexLock lock;
    EXPECT_EQ(mutex->Wait(0, lock), WaitResult::TimedOut);
    EXPECT_EQ(mutex->Wait(100, lock), WaitResult::TimedOut);

    holder.kill();
    ASSERT_TRUE(holder.waitForFinished(5000));
    EXPECT_EQ(mutex->Wait(2000, lock), WaitResult::Acquired);
}
