#pragma once
// A window onto a file mapped into memory, moved along it by the line reader. The
// system's copy into a buffer costs more than a whole pass over the lines, so a
// large file is read in place instead. A file cut short under a mapping would kill the
// process on the next touch of a lost page (SIGBUS); the window's pages are guarded:
// such a touch finds zeros, and Cut() says that the file shrank.

#include <cstddef>
#include <cstdint>
#include <memory>

namespace tervalia {

class MappedWindow {
public:
    static constexpr std::size_t kPage = 4096;

    // A window of `bytes` (whole pages) for the open descriptor, with room for
    // `slack` readable bytes past any mapped part; null where none can be had (the
    // address space, or every guard in use).
    static std::unique_ptr<MappedWindow> Reserve(int fd, std::size_t bytes, std::size_t slack);
    ~MappedWindow();
    MappedWindow(const MappedWindow&) = delete;
    MappedWindow& operator=(const MappedWindow&) = delete;

    // Maps the file's bytes [offset, offset + length) at Data(); `offset` is a whole
    // number of pages and `length` at most the window. False, with errno set and
    // nothing mapped, when the system refuses.
    bool Map(std::uint64_t offset, std::size_t length);
    const char* Data() const noexcept { return base_; }
    std::size_t Size() const noexcept { return bytes_; }
    // A page of the mapping was gone when touched: the file shrank under it.
    bool Cut() const noexcept;

private:
    MappedWindow(int fd, char* base, std::size_t bytes, std::size_t reserved, std::size_t guard);
    // Anonymous zero pages over [from, reserved_): no file page stays mapped there.
    bool Clear(std::size_t from) noexcept;

    int fd_;
    char* base_;
    std::size_t bytes_;    // the most that is mapped of the file at once
    std::size_t reserved_; // bytes_ and the slack's pages
    std::size_t mapped_ = 0;
    std::size_t guard_;
};

} // namespace tervalia
