#pragma once
// Reads a file as physical lines: a line ends at LF (a CR before it belongs to the
// terminator), every other CR is dropped, and the byte 0x1A ends the file. Reading goes
// through one fixed buffer, so memory does not grow with the file, only with the
// longest line.

#include <cstddef>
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
    bool AtEnd();
    // The next physical line without its terminator and without CRs; the empty text
    // at the end. The view lives until the next call.
    std::string_view ReadLine();
    // 1-based number of the line ReadLine gave last.
    std::size_t LineNumber() const noexcept { return lineNumber_; }

    std::error_code OpenError() const noexcept { return openError_; }
    // A read that failed part way; the file then ends at that point.
    std::error_code ReadError() const noexcept { return readError_; }

private:
    LineReader() = default;
    bool Fill();
    std::string_view Finish(char* begin, char* end, std::size_t next);

    int fd_ = -1;
    bool ownsFd_ = false;
    bool eof_ = false;
    std::unique_ptr<char[]> buffer_;
    std::size_t begin_ = 0; // first unread byte
    std::size_t end_ = 0;   // one past the last byte in the buffer
    std::string longLine_;  // the start of a line that did not fit the buffer
    std::size_t lineNumber_ = 0;
    std::error_code openError_;
    std::error_code readError_;
};

} // namespace tervalia
