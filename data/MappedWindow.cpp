#include "MappedWindow.h"

#include <array>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <mutex>
#include <sys/mman.h>

namespace tervalia {
namespace {

// The mappings the handler may mend, one a live window. A window claims a guard
// for its life; the handler only reads them, so it takes no lock.
struct Guard {
    std::atomic<bool> used{false};
    std::atomic<char*> begin{nullptr}, end{nullptr}; // the window, and the end of its file pages while mapped
    std::atomic<bool> cut{false};
};

std::array<Guard, 16> guards;

constexpr std::size_t WholePages(std::size_t bytes)
{
    return (bytes + MappedWindow::kPage - 1) & ~(MappedWindow::kPage - 1);
}
struct sigaction previous {};

// Hands a fault that is none of ours on as if we were not here.
void PassOn(int signal, siginfo_t* info, void* context)
{
    if ((previous.sa_flags & SA_SIGINFO) != 0 && previous.sa_sigaction != nullptr) {
        previous.sa_sigaction(signal, info, context);
        return;
    }
    if (previous.sa_handler != SIG_DFL && previous.sa_handler != SIG_IGN) {
        previous.sa_handler(signal);
        return;
    }
    // The default action: returning retries the access, which faults again and ends
    // the process as it would have without us.
    struct sigaction fallback {};
    fallback.sa_handler = SIG_DFL;
    sigemptyset(&fallback.sa_mask);
    ::sigaction(signal, &fallback, nullptr);
}

void OnBusError(int signal, siginfo_t* info, void* context)
{
    auto* at = static_cast<char*>(info->si_addr);
    for (Guard& guard : guards) {
        char* begin = guard.begin.load(std::memory_order_acquire);
        char* end = guard.end.load(std::memory_order_acquire);
        if (begin == nullptr || at < begin || at >= end)
            continue;
        // Zeros from the lost page on; mmap is a plain system call here, fit for a
        // handler. The reader sees the cut before it trusts the bytes.
        char* page = begin + (static_cast<std::size_t>(at - begin) & ~(MappedWindow::kPage - 1));
        const int saved = errno;
        void* zeros = ::mmap(page, static_cast<std::size_t>(end - page), PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED,
                             -1, 0);
        errno = saved;
        if (zeros == MAP_FAILED)
            break;
        guard.cut.store(true, std::memory_order_release);
        return;
    }
    PassOn(signal, info, context);
}

void InstallHandler()
{
    static std::once_flag once;
    std::call_once(once, [] {
        struct sigaction action {};
        action.sa_sigaction = OnBusError;
        action.sa_flags = SA_SIGINFO | SA_NODEFER;
        sigemptyset(&action.sa_mask);
        ::sigaction(SIGBUS, &action, &previous);
    });
}

} // namespace

std::unique_ptr<MappedWindow> MappedWindow::Reserve(int fd, std::size_t bytes, std::size_t slack)
{
    bytes = WholePages(bytes);
    const std::size_t reserved = bytes + WholePages(slack);
    std::size_t guard = 0;
    for (bool expected = false; guard < guards.size(); ++guard, expected = false)
        if (guards[guard].used.compare_exchange_strong(expected, true))
            break;
    if (guard == guards.size())
        return nullptr;
    void* base = ::mmap(nullptr, reserved, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (base == MAP_FAILED) {
        guards[guard].used.store(false);
        return nullptr;
    }
    InstallHandler();
    guards[guard].cut.store(false);
    guards[guard].begin.store(static_cast<char*>(base), std::memory_order_release);
    return std::unique_ptr<MappedWindow>(new MappedWindow(fd, static_cast<char*>(base), bytes, reserved, guard));
}

MappedWindow::MappedWindow(int fd, char* base, std::size_t bytes, std::size_t reserved, std::size_t guard)
    : fd_(fd), base_(base), bytes_(bytes), reserved_(reserved), guard_(guard)
{
}

MappedWindow::~MappedWindow()
{
    Guard& guard = guards[guard_];
    guard.begin.store(nullptr);
    guard.end.store(nullptr);
    ::munmap(base_, reserved_);
    guard.used.store(false);
}

bool MappedWindow::Map(std::uint64_t offset, std::size_t length)
{
    Guard& guard = guards[guard_];
    const std::size_t pages = WholePages(length);
    guard.end.store(nullptr, std::memory_order_release);
    // MAP_POPULATE: one call sets up the whole window, not a fault every few pages.
    if (::mmap(base_, pages, PROT_READ, MAP_PRIVATE | MAP_FIXED | MAP_POPULATE, fd_, static_cast<off_t>(offset)) ==
        MAP_FAILED) {
        const int error = errno;
        mapped_ = 0;
        Clear(0);
        errno = error;
        return false;
    }
    guard.end.store(base_ + pages, std::memory_order_release);
    // The pages past a shorter window held the file before; zeros there now.
    if (mapped_ > pages && !Clear(pages))
        return false;
    mapped_ = pages;
    return true;
}

bool MappedWindow::Cut() const noexcept
{
    return guards[guard_].cut.load(std::memory_order_acquire);
}

bool MappedWindow::Clear(std::size_t from) noexcept
{
    return ::mmap(base_ + from, reserved_ - from, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED, -1, 0) != MAP_FAILED;
}

} // namespace tervalia
