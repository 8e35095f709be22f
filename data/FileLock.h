#pragma once
// The data file's advisory lock (flock): an appender takes it exclusive, a reader
// shared, so that a reader never meets a note half written. Either waits for another
// holder only so long.

#include <chrono>
#include <system_error>

namespace tervalia {

// How long an appender or a reader waits for another holder of the data file's lock.
inline constexpr std::chrono::seconds kLockWait{3};

enum class LockMode { Shared, Exclusive };

// Takes the lock of the open file behind `fd`, waiting for another holder at most
// until `deadline`: DataErrc::Busy then. DataErrc::NoThread when the wait could not be
// set up. The lock goes when the last descriptor of the open file is closed.
std::error_code LockFile(int fd, LockMode mode, std::chrono::steady_clock::time_point deadline);

// Tests: no thread can be started for a wait, as when the system has none left.
void SetNoThreadsForTests(bool none);

} // namespace tervalia
