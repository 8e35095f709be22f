#pragma once
// Reads a file as physical lines: a line ends at LF (a CR before it belongs to the
// terminator), every other CR is dropped, and the byte 0x1A ends the file. The file is
// read through one fixed buffer, small enough to stay in the processor's cache while
// the sweeps pass over it: memory does not grow with the file, only with the longest
// line, and with lines skimmed not even with that. The ends of the ordinary lines at
// hand are found ahead (in one
// sweep where the vector kernels run, a line at a time elsewhere) and handed out one
// by one; lone CRs, end marks and lines that cross the end of the bytes at hand take
// the byte-wise way.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <system_error>

namespace tervalia {

class LineReader {
public:
    // Anything but a regular file (missing, a folder, a FIFO, no permission) reads
    // as a file without lines; openError() says why.
    explicit LineReader(const std::string& path);
    // Reads an already open descriptor of any kind (standard input); takes no ownership.
    static LineReader FromDescriptor(int fd);
    ~LineReader();
    LineReader(LineReader&& other) noexcept;
    LineReader& operator=(LineReader&&) = delete;
    LineReader(const LineReader&) = delete;
    LineReader& operator=(const LineReader&) = delete;

    // True when no further line can be read: the physical end of the file, or the
    // next line begins with the end mark 0x1A.
    // Lines found ahead may still wait while the next one is an end mark, so the
    // buffer decides.
    bool AtEnd() { return AtBufferEnd(); }
    // The next physical line without its terminator and without CRs; the empty text
    // at the end. The view lives until the next call.
    std::string_view ReadLine() { return nextEnd_ != endCount_ ? IndexedLine() : ReadLineByBytes(true); }
    // 1-based number of the line ReadLine gave last.
    std::size_t LineNumber() const noexcept { return lineNumber_; }
    // Whether the line given last ended at the end of the file or at an end mark, not
    // at an LF: the last line, perhaps still being written.
    bool LastLineUnterminated() const noexcept { return unterminated_; }
    // The open file, -1 when there is none: for its lock.
    int Descriptor() const noexcept { return fd_; }

    // Hands the next lines, as ReadLine gives them, to `take(line, number)` until it
    // returns false or the file ends; true when `take` stopped it. The lines found ahead
    // go through a loop that keeps the reader's state in registers: the passes over the
    // whole file use it. Once `take` has thrown, the reader is not to be read further.
    template <class Take>
    bool ReadLines(Take&& take);

    // As ReadLines, but lines that `skip` passes over are not given to `take`. Before
    // each line, `skip(text, size)` gets the whole lines at hand: `text` begins the next
    // line, the last of the `size` bytes is an LF, and simd::kReadSlack bytes past them
    // may be read. It returns a simd::Skipped: how many bytes and lines from the start
    // need no look. The reader finds no line ends ahead meanwhile.
    template <class Skip, class Take>
    bool ReadLinesSkipping(Skip&& skip, Take&& take);

    // Hands every line to `take(piece, number, last)` in pieces, so that memory never
    // follows the longest line: an ordinary line as one piece, a line too long to hold
    // as the pieces skimmed from it (CRs dropped), the last call of each line with `last`
    // (and an empty piece where the line had ended). Stops after the line during which
    // `take` returned false; true then. Sets the skimmer for its own use.
    template <class Take>
    bool ReadPieces(Take&& take);

    // A line that does not fit the buffer is gathered whole, unless a skimmer is set:
    // then its pieces go to `skim` in order (CRs dropped) as they are read, and the
    // line itself is given as the empty text. A reader that needs only a little of
    // the lines it does not show keeps its memory bounded so. Empty: gather again.
    void SkimLongLines(std::function<void(std::string_view piece)> skim) { skim_ = std::move(skim); }

    // Readers made from now on use buffers of this many bytes (0: the usual 128 KiB).
    // Tests and fuzzers make them small, so that short files cross their boundaries.
    static void SetBufferSizeForTests(std::size_t bytes);
    // Called before every reader brings more bytes: a test cuts the file there, as
    // another program may at any moment. Empty: none.
    static void SetFillHookForTests(std::function<void()> hook);

    std::error_code OpenError() const noexcept { return openError_; }
    // A read that failed part way, or a file that shrank while it was read; the file
    // then ends at that point.
    std::error_code ReadError() const noexcept { return readError_; }

    // Whether the reader stands at an end mark: AtEnd() and yet bytes follow.
    bool AtEndMark() { return AtBufferEnd() && begin_ < end_; }
    // The bytes from the next unread one to the end of the input: what an end mark
    // hides. Reads the rest of a stream to count it; the reader is at its end afterwards.
    std::uint64_t BytesLeft();

private:
    LineReader() = default;
    void Allocate();
    // More bytes after end_, keeping those from begin_ on (they move to the front);
    // false at the end of the file. Needs CanKeep() unless everything is read.
    bool Fill();
    // Whether Fill() can keep the unread bytes and still bring more.
    bool CanKeep() const noexcept { return begin_ > 0; }
    bool AtBufferEnd();
    // The next line found byte by byte; `index` lets it look for the following ones.
    std::string_view ReadLineByBytes(bool index);
    std::string_view Finish(const char* begin, const char* end, std::size_t next);
    // [begin, end) without its CRs, copied to scratch_ when there is one to drop.
    std::string_view WithoutCarriageReturns(const char* begin, const char* end);
    // Finds the ends of the ordinary lines from begin_ on; false when there is none.
    bool IndexLines();
    std::string_view IndexedLine()
    {
        const std::size_t lf = indexBase_ + ends_[nextEnd_];
        const char* begin = buffer_.get() + begin_;
        std::size_t size = lf - begin_;
        if (size > 0 && begin[size - 1] == '\r')
            --size;
        ++nextEnd_;
        begin_ = lf + 1;
        ++lineNumber_;
        unterminated_ = false;
        return {begin, size};
    }

    int fd_ = -1;
    bool ownsFd_ = false;
    bool eof_ = false;
    std::size_t capacity_ = 0; // of buffer_, not counting the sweep's slack
    std::unique_ptr<char[]> buffer_;
    std::size_t begin_ = 0; // first unread byte
    std::size_t end_ = 0;   // one past the last byte at hand
    std::string longLine_;  // the start of a line that did not fit the buffer
    std::string scratch_;   // a line with CRs inside, without them
    std::function<void(std::string_view)> skim_;
    bool skimming_ = false; // the line being read goes to skim_
    bool unterminated_ = false;
    std::unique_ptr<std::uint32_t[]> ends_; // LFs found ahead, as offsets from indexBase_
    std::size_t indexBase_ = 0;
    std::size_t nextEnd_ = 0;
    std::size_t endCount_ = 0;
    std::size_t lineNumber_ = 0;
    std::uint64_t bytesRead_ = 0;
    std::error_code openError_;
    std::error_code readError_;
};

template <class Take>
bool LineReader::ReadLines(Take&& take)
{
    for (;;) {
        if (nextEnd_ == endCount_) {
            if (AtEnd())
                return false;
            const std::string_view line = ReadLine(); // byte by byte, or finding the next ends
            if (!take(line, lineNumber_))
                return true;
            continue;
        }
        const char* buffer = buffer_.get();
        const std::uint32_t* ends = ends_.get();
        const std::size_t base = indexBase_, count = endCount_;
        std::size_t next = nextEnd_, begin = begin_, number = lineNumber_;
        bool stopped = false;
        while (next != count) {
            const std::size_t lf = base + ends[next];
            std::size_t size = lf - begin;
            if (size > 0 && buffer[lf - 1] == '\r')
                --size;
            ++next;
            ++number;
            const std::string_view line(buffer + begin, size);
            begin = lf + 1;
            if (!take(line, number)) {
                stopped = true;
                break;
            }
        }
        nextEnd_ = next;
        begin_ = begin;
        lineNumber_ = number;
        if (stopped)
            return true;
    }
}

template <class Skip, class Take>
bool LineReader::ReadLinesSkipping(Skip&& skip, Take&& take)
{
    for (;;) {
        if (AtEnd())
            return false;
        const char* text = buffer_.get() + begin_;
        if (const void* lf = ::memrchr(text, '\n', end_ - begin_)) {
            const auto whole = static_cast<std::size_t>(static_cast<const char*>(lf) - text) + 1;
            const auto skipped = skip(text, whole);
            begin_ += skipped.bytes;
            lineNumber_ += skipped.lines;
            if (skipped.bytes == whole)
                continue;
        }
        // A line to look at, or one that goes on past the buffer.
        const std::string_view line = ReadLineByBytes(false);
        if (!take(line, lineNumber_))
            return true;
    }
}

template <class Take>
bool LineReader::ReadPieces(Take&& take)
{
    bool going = true, skimmed = false;
    SkimLongLines([&](std::string_view piece) {
        skimmed = true;
        going = going && take(piece, lineNumber_ + 1, false);
    });
    while (going && !AtEnd()) {
        const std::string_view line = ReadLine();
        going = going && take(skimmed ? std::string_view() : line, lineNumber_, true);
        skimmed = false;
    }
    SkimLongLines({});
    return !going;
}

} // namespace tervalia
