#pragma once
// What the harnesses share: a file in memory with a path the data layer can open like
// any other (no disk between runs), a reader of the fuzzer's bytes, and a loud stop
// for a property that does not hold.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <sys/mman.h>
#include <unistd.h>

#include "LineReader.h"
#include "Simd.h"

namespace fuzz {

// One memfd for the whole run, rewritten each time.
class MemoryFile {
public:
    explicit MemoryFile(const char* name) : fd_(::memfd_create(name, 0))
    {
        if (fd_ < 0)
            std::abort();
        path_ = "/proc/self/fd/" + std::to_string(fd_);
    }
    const std::string& Path() const { return path_; }
    void Write(std::string_view bytes) const
    {
        if (::ftruncate(fd_, 0) != 0 || ::pwrite(fd_, bytes.data(), bytes.size(), 0) != static_cast<ssize_t>(bytes.size()))
            std::abort();
    }
    std::string Read() const
    {
        std::string bytes;
        char chunk[65536];
        for (off_t at = 0;;) {
            const ssize_t n = ::pread(fd_, chunk, sizeof chunk, at);
            if (n <= 0)
                return bytes;
            bytes.append(chunk, static_cast<std::size_t>(n));
            at += n;
        }
    }

private:
    int fd_;
    std::string path_;
};

// Takes the fuzzer's bytes from the front, a piece at a time.
class Input {
public:
    Input(const std::uint8_t* data, std::size_t size) : rest_(reinterpret_cast<const char*>(data), size) {}
    std::uint8_t Byte()
    {
        if (rest_.empty())
            return 0;
        const auto b = static_cast<std::uint8_t>(rest_.front());
        rest_.remove_prefix(1);
        return b;
    }
    std::string_view Bytes(std::size_t count)
    {
        const std::string_view taken = rest_.substr(0, count);
        rest_.remove_prefix(taken.size());
        return taken;
    }
    std::string_view Rest() const { return rest_; }

private:
    std::string_view rest_;
};

#define FUZZ_CHECK(condition)                                                                        \
    do {                                                                                             \
        if (!(condition)) {                                                                          \
            std::fprintf(stderr, "%s:%d: property does not hold: %s\n", __FILE__, __LINE__, #condition); \
            std::abort();                                                                            \
        }                                                                                            \
    } while (0)

// The reader's buffer for this run, small so that short inputs cross its end at every
// place and a run stays cheap (the usual 128 KiB, with lines longer than it, is the
// sameness tests' part), or the usual one, which short inputs never leave. Gives the
// size of a line that is too long for the buffer.
inline std::size_t ChooseBuffer(Input& input)
{
    const std::uint8_t choice = input.Byte();
    const std::size_t size = choice >= 128 ? 0 : 8 + choice % 120;
    tervalia::LineReader::SetBufferSizeForTests(size);
    return size ? 3 * size : 3 * 128 * 1024;
}

// Runs `check` with every implementation of the vector kernels the processor has, and
// leaves the chosen one in use.
template <class Check>
void AtEveryWidth(Check check)
{
    for (const tervalia::simd::Kernels* kernels : tervalia::simd::Available()) {
        tervalia::simd::Use(*kernels);
        check();
    }
    tervalia::simd::Use(tervalia::simd::Chosen());
}

} // namespace fuzz
