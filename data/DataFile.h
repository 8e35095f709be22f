#pragma once
// The operations on the calendar data file and the conversion files: every one opens
// its file, works and closes it again before it returns.

#include "LineReader.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <system_error>

namespace tervalia {

inline constexpr const char* kDataFileName = "Dorvanta.dat";

// True when `path` names a regular file (a folder, a FIFO or a device does not count).
bool FileExists(const std::string& path);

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

    // Writes the line and CR LF.
    void WriteLine(std::string_view line);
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

// Writes EncodeLine of the logical line, then CR LF.
void WriteDataLine(LineWriter& writer, std::string_view logicalLine);

// Appends one encoded line to an existing regular file, all or nothing:
// a last line without terminator gets CR LF first, end marks 0x1A at the very end are
// removed, the line and its CR LF go out in one write and reach the disk before the
// call returns. On any failure the file is left as it was and the error says why.
// Concurrent appenders (two windows) are serialised by an exclusive lock.
std::error_code AppendDataLine(const std::string& path, std::string_view logicalLine);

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
