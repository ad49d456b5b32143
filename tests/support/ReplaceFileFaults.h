#pragma once

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>

#include "base/ReplaceFile.h"
#include "support/TempDir.h"

// The system calls of a file replacement that a test can make fail.
enum class EReplaceCall { kWrite, kFsync, kClose, kRename };

// While in scope, counts the calls of one kind a replacement makes and makes
// the one at index failAt (from 0) fail as the disk or the file system would;
// -1 only counts, and kEvery makes every call of the kind fail.
class ScopedReplaceFault {
 public:
  static constexpr int kEvery = -2;

  ScopedReplaceFault(EReplaceCall call, int failAt) : saved_(gesk::ReplaceFileCalls()) {
    Kind() = call;
    FailAt() = failAt;
    Count() = 0;
    gesk::ReplaceFileCalls() = {&Write, &Fsync, &Close, &Rename};
  }
  ~ScopedReplaceFault() { gesk::ReplaceFileCalls() = saved_; }
  ScopedReplaceFault(const ScopedReplaceFault&) = delete;
  ScopedReplaceFault& operator=(const ScopedReplaceFault&) = delete;

  int Calls() const { return Count(); }

 private:
  static EReplaceCall& Kind() {
    static EReplaceCall kind;
    return kind;
  }
  static int& FailAt() {
    static int index;
    return index;
  }
  static int& Count() {
    static int count;
    return count;
  }
  static bool Fails(EReplaceCall call) {
    return call == Kind() && (Count()++ == FailAt() || FailAt() == kEvery);
  }

  static ssize_t Write(int fd, const void* data, size_t size) {
    if (Fails(EReplaceCall::kWrite)) return errno = ENOSPC, -1;
    return ::write(fd, data, size);
  }
  static int Fsync(int fd) {
    if (Fails(EReplaceCall::kFsync)) return errno = EIO, -1;
    return ::fsync(fd);
  }
  // A failed close still releases the descriptor, as on Linux.
  static int Close(int fd) {
    if (Fails(EReplaceCall::kClose)) return ::close(fd), errno = EIO, -1;
    return ::close(fd);
  }
  static int Rename(const char* from, const char* to) {
    if (Fails(EReplaceCall::kRename)) return errno = EXDEV, -1;
    return ::rename(from, to);
  }

  gesk::TReplaceFileCalls saved_;
};

// Runs save once for every call of every kind it makes, with that call
// failing: each run must report failure, keep the file at target as it was
// byte for byte and leave nothing else in the folder.
inline void ExpectEveryFaultKeepsTheOldFile(const TempDir& dir, const std::string& target,
                                            const std::function<bool()>& save) {
  const std::string old = "the user's file";
  for (EReplaceCall call :
       {EReplaceCall::kWrite, EReplaceCall::kFsync, EReplaceCall::kClose, EReplaceCall::kRename}) {
    int calls = 0;
    {
      ScopedReplaceFault count(call, -1);
      ASSERT_TRUE(save());
      calls = count.Calls();
    }
    EXPECT_GT(calls, 0) << int(call);
    for (int i = 0; i < calls; ++i) {
      TempDir::Write(target, old);
      {
        ScopedReplaceFault fault(call, i);
        EXPECT_FALSE(save()) << int(call) << " " << i;
      }
      EXPECT_EQ(TempDir::ReadText(target), old) << int(call) << " " << i;
      size_t files = 0;
      for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir.Path()))
        ++files;
      EXPECT_EQ(files, 1u) << int(call) << " " << i;
    }
  }
}

// Runs save in a child process that ends at one call of a replacement, as
// if it were killed there: the call of that kind with index at (from 0),
// before it is made or, with after, right after it returned. True once the
// child ended at that call; false when the save finished without reaching
// it or the child could not be run.
inline bool RunSaveKilledAt(EReplaceCall call, int at, bool after,
                            const std::function<bool()>& save) {
  const pid_t child = fork();
  if (child < 0) return false;
  if (child == 0) {
    static EReplaceCall kind;
    static int index, count;
    static bool late;
    kind = call, index = at, count = 0, late = after;
    // Ends the process without unwinding or flushing anything, as a kill.
    static constexpr auto ends = [](EReplaceCall c) { return c == kind && count++ == index; };
    gesk::ReplaceFileCalls() = {[](int fd, const void* data, size_t size) -> ssize_t {
                                  const bool end = ends(EReplaceCall::kWrite);
                                  if (end && !late) _exit(0);
                                  const ssize_t n = ::write(fd, data, size);
                                  if (end) _exit(0);
                                  return n;
                                },
                                [](int fd) {
                                  const bool end = ends(EReplaceCall::kFsync);
                                  if (end && !late) _exit(0);
                                  const int r = ::fsync(fd);
                                  if (end) _exit(0);
                                  return r;
                                },
                                [](int fd) {
                                  const bool end = ends(EReplaceCall::kClose);
                                  if (end && !late) _exit(0);
                                  const int r = ::close(fd);
                                  if (end) _exit(0);
                                  return r;
                                },
                                [](const char* from, const char* to) {
                                  const bool end = ends(EReplaceCall::kRename);
                                  if (end && !late) _exit(0);
                                  const int r = ::rename(from, to);
                                  if (end) _exit(0);
                                  return r;
                                }};
    save();
    _exit(1);
  }
  int status = 0;
  if (waitpid(child, &status, 0) != child) return false;
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}
