#pragma once
// The operations on the calendar data file and the conversion files: every one opens
// its file, works and closes it again before it returns.

#include "FileLock.h"
#include "LineReader.h"
#include "Notes.h"
#include "RecordFormat.h"

#include <chrono>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <sys/stat.h>
#include <sys/types.h>

namespace tervalia {

// Writes all of `bytes`, going on after short writes: at `offset` when one is given,
// else at the descriptor's own position.
std::error_code WriteAll(int fd, std::string_view bytes, std::optional<off_t> offset = std::nullopt);
// Reads exactly `size` bytes at `offset`; a file that ends before them shrank under us
// (DataErrc::FileShrank).
std::error_code ReadAll(int fd, char* to, std::size_t size, off_t offset);

// True when `path` names a regular file (a folder, a FIFO or a device does not count).
bool FileExists(const std::string& path);

// Whether two names lead to one existing file, links followed.
bool NameOneFile(const std::string& a, const std::string& b);
// Whether two stats are of one file.
bool SameFile(const struct stat& a, const struct stat& b) noexcept;

// The next logical line: the next physical line decoded and trimmed.
// Throws DecodeError carrying the physical line number.
std::string ReadDataLine(LineReader& reader);

// Creates a file for writing, or empties an existing one. Lines go out through a
// buffer; the first failure is kept and later writes are dropped.
class LineWriter {
public:
    explicit LineWriter(const std::string& path);
    // Writes to an already open descriptor (standard output); takes no ownership.
    static LineWriter FromDescriptor(int fd);
    ~LineWriter();
    LineWriter(LineWriter&& other) noexcept;
    LineWriter& operator=(LineWriter&&) = delete;
    LineWriter(const LineWriter&) = delete;
    LineWriter& operator=(const LineWriter&) = delete;

    // Writes bytes of a line; EndLine() ends it with CR LF.
    void Write(std::string_view bytes);
    void EndLine() { Write("\r\n"); }
    // Writes out what is buffered and closes; the first failure of the writer's life.
    std::error_code Close();
    std::error_code Error() const noexcept { return error_; }

private:
    LineWriter() = default;
    void Flush();

    int fd_ = -1;
    bool ownsFd_ = false;
    std::string buffer_;
    std::error_code error_;
};

// Writes every line the reader gives, encoded, to the writer, a line too long to hold
// piece by piece; returns the number of lines.
std::size_t EncodeLines(LineReader& reader, LineWriter& writer);

// Appends one encoded line and CR LF to an existing regular file, in one write that
// reaches the disk before the call returns. What no reader could ever show goes first:
// a run of end marks 0x1A at the end with the line ends among them, and the remains of
// an append cut short: a last line without terminator that starts as a note line and is
// no longer than the encoding of `longestTorn` characters, whether it decodes or not.
// Any other last line without terminator gets one when it decodes.
// Refused, with nothing written: an end mark before other lines (the line would stay
// hidden behind it), any other last line without terminator that cannot be decoded
// (DataErrc::ForeignTail: somebody's data, perhaps with its line ends lost), a lock
// another program holds longer than kLockWait (DataErrc::Busy), no thread to wait with
// (DataErrc::NoThread).
// Concurrent appenders are serialised by the lock; a file put in the place of the one
// opened while waiting for it is opened anew. On a failure the line is not in the file.
std::error_code AppendDataLine(const std::string& path, std::string_view logicalLine,
                               std::size_t longestTorn = record::kLongestNoteLine);

// What a conversion met: the source's failure (it then reads as empty), the output's
// failure, and the number of lines written.
struct ConvertReport {
    std::error_code source;
    std::error_code output;
    std::size_t lines = 0;
    bool Ok() const noexcept { return !source && !output; }
};

// Reads the source line by line and writes each line encoded to the output, which is
// created or emptied even when the source cannot be read. Refuses, touching nothing,
// when both names lead to the same file.
ConvertReport ConvertFile(const std::string& sourcePath, const std::string& outputPath);

} // namespace tervalia
