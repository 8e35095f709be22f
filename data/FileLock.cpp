#include "FileLock.h"

#include "DataErrors.h"

#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace tervalia {
namespace {

std::atomic<bool> noThreads{false};

struct Wait {
    std::mutex mutex;
    std::condition_variable done;
    bool finished = false, abandoned = false;
    std::error_code error;
};

// Waits in the kernel's queue for the lock on `copy`, a duplicate of the caller's
// descriptor, and closes it; lets go of the lock at once when the caller gave up.
void WaitInQueue(const std::shared_ptr<Wait>& wait, int copy, int operation)
{
    int result;
    while ((result = ::flock(copy, operation)) != 0 && errno == EINTR) {
    }
    const std::error_code error = result == 0 ? std::error_code() : LastError();
    std::lock_guard lock(wait->mutex);
    if (wait->abandoned && !error)
        ::flock(copy, LOCK_UN);
    ::close(copy);
    wait->error = error;
    wait->finished = true;
    wait->done.notify_one();
}

} // namespace

void SetNoThreadsForTests(bool none)
{
    noThreads = none;
}

// A waiter that polls could starve behind a writer that takes the lock again and again,
// so a helper thread waits in the kernel's queue on a duplicate of the descriptor (the
// lock belongs to the open file, which both share).
std::error_code LockFile(int fd, LockMode mode, std::chrono::steady_clock::time_point deadline)
{
    const int operation = mode == LockMode::Shared ? LOCK_SH : LOCK_EX;
    for (;;) {
        if (::flock(fd, operation | LOCK_NB) == 0)
            return {};
        if (errno == EINTR)
            continue;
        if (errno != EWOULDBLOCK)
            return LastError();
        break;
    }
    const int copy = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
    if (copy < 0)
        return LastError();
    const auto wait = std::make_shared<Wait>();
    try {
        if (noThreads)
            throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
        std::thread(WaitInQueue, wait, copy, operation).detach();
    } catch (const std::system_error&) {
        ::close(copy);
        return make_error_code(DataErrc::NoThread);
    }
    std::unique_lock lock(wait->mutex);
    if (!wait->done.wait_until(lock, deadline, [&] { return wait->finished; })) {
        wait->abandoned = true;
        return make_error_code(DataErrc::Busy);
    }
    return wait->error;
}

} // namespace tervalia
