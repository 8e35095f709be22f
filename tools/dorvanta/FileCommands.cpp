// The commands on whole files: convert, decode, encode.

#include "Codec.h"
#include "Commands.h"
#include "DataErrors.h"
#include "DataFile.h"
#include "Input.h"
#include "Output.h"
#include "Windows1251.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <utility>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace tervalia;

namespace dorvanta {
namespace {

// The file a path finally names, through any symbolic links, so that writing it
// replaces the file and keeps the links. ELOOP for links that never end.
std::error_code ThroughLinks(std::string& path)
{
    for (int hops = 0; hops < 40; ++hops) {
        struct stat st {};
        if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode))
            return {};
        std::string target(static_cast<std::size_t>(st.st_size > 0 ? st.st_size : 4096), '\0');
        const ssize_t size = ::readlink(path.c_str(), target.data(), target.size());
        if (size < 0)
            return LastError();
        target.resize(static_cast<std::size_t>(size));
        const std::size_t slash = path.rfind('/');
        path = target.starts_with('/') || slash == std::string::npos ? target : path.substr(0, slash + 1) + target;
    }
    return std::make_error_code(std::errc::too_many_symbolic_link_levels);
}

// The folder a file stands in, for its name to reach the disk.
std::error_code SyncFolderOf(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return LastError();
    std::error_code error;
    if (::fsync(fd) != 0 && errno != EINVAL)
        error = LastError();
    ::close(fd);
    return error;
}

// Writes to a temporary file beside the target and renames it over the target only
// when every line was good, so a failed run never destroys an existing file. The new
// file reaches the disk before it takes the target's place, and keeps the target's
// mode and, where we may give it, its owner. A target with other hard links is refused:
// a new file in its place would leave them with the old text. "-" or nothing: standard
// output, written as it comes.
class SafeOutput {
public:
    explicit SafeOutput(const std::string& path) : path_(path)
    {
        if (path.empty() || path == "-") {
            writer_ = std::make_unique<LineWriter>(LineWriter::FromDescriptor(STDOUT_FILENO));
            return;
        }
        if ((error_ = ThroughLinks(path_)))
            return;
        exists_ = ::stat(path_.c_str(), &target_) == 0;
        if (!exists_ && errno != ENOENT) {
            error_ = LastError();
            return;
        }
        if (exists_ && !S_ISREG(target_.st_mode)) {
            error_ = NotAFileError(target_);
            return;
        }
        if (exists_ && target_.st_nlink > 1) {
            error_ = make_error_code(DataErrc::OtherHardLinks);
            return;
        }
        // A short name of its own: the target's may be as long as a name can be.
        const std::size_t slash = path_.rfind('/');
        temporary_ = (slash == std::string::npos ? std::string() : path_.substr(0, slash + 1)) + ".dorvanta.XXXXXX";
        // Written through the descriptor mkstemp gives: a restrictive umask may leave
        // the final mode without the right to open it again for writing.
        fd_ = ::mkostemp(temporary_.data(), O_CLOEXEC);
        if (fd_ < 0) {
            error_ = LastError();
            temporary_.clear();
            return;
        }
        writer_ = std::make_unique<LineWriter>(LineWriter::FromDescriptor(fd_));
    }
    ~SafeOutput()
    {
        writer_.reset();
        if (fd_ >= 0)
            ::close(fd_);
        if (!temporary_.empty())
            ::unlink(temporary_.c_str());
    }
    SafeOutput(const SafeOutput&) = delete;
    SafeOutput& operator=(const SafeOutput&) = delete;

    std::error_code Error() const { return error_; }
    LineWriter& Writer() { return *writer_; }
    // Closes the output and puts it in place; the first failure, or none.
    std::error_code Commit()
    {
        if (const std::error_code error = writer_->Close())
            return error;
        if (temporary_.empty())
            return {};
        // Giving the target's owner is refused (EPERM) unless we are root or own it already.
        if (exists_ && ::fchown(fd_, target_.st_uid, target_.st_gid) != 0 && errno != EPERM)
            return LastError();
        const mode_t mask = ::umask(0);
        ::umask(mask);
        if (::fchmod(fd_, exists_ ? target_.st_mode & 07777 : 0666 & ~mask) != 0 || ::fsync(fd_) != 0)
            return LastError();
        const int fd = std::exchange(fd_, -1);
        if (::close(fd) != 0 || ::rename(temporary_.c_str(), path_.c_str()) != 0)
            return LastError();
        temporary_.clear();
        return SyncFolderOf(path_);
    }

private:
    std::string path_;
    std::string temporary_;
    int fd_ = -1;
    bool exists_ = false;
    struct stat target_ {};
    std::unique_ptr<LineWriter> writer_;
    std::error_code error_;
};

std::string Named(const std::string& path, const char* standard)
{
    return path == "-" ? std::string(standard) : path;
}

// Where an end mark stopped the reading, and what it left unread.
void ReportEndMark(LineReader& reader, const std::string& where)
{
    if (!reader.AtEndMark())
        return;
    const std::size_t line = reader.LineNumber() + 1;
    const std::uint64_t left = reader.BytesLeft();
    Complain(where + ":" + std::to_string(line) + ": an end mark (Ctrl-Z) ends the reading here; " +
             std::to_string(left) + (left == 1 ? " byte" : " bytes") + " from it on were not read");
}

// Encodes the lines of UTF-8 text: each piece converted up to its last whole character.
// False, after saying why, at the first line that is no UTF-8 or holds a character
// Windows-1251 has not.
bool EncodeUtf8Lines(LineReader& reader, LineWriter& writer, const std::string& where)
{
    PieceEncoder encoder;
    std::string text;       // what a piece left of its last character, and the next piece
    bool continued = false; // the line's first bytes were converted already
    bool good = true;
    reader.ReadPieces([&](std::string_view piece, std::size_t number, bool last) {
        text.append(piece);
        const std::size_t whole = last ? text.size() : windows1251::WholeCharacters(text);
        windows1251::Unconverted bad;
        const auto bytes = windows1251::FromUtf8(std::string_view(text).substr(0, whole), &bad, continued);
        if (!bytes) {
            const std::string at = where + ":" + std::to_string(number) + ": ";
            if (!bad.character) {
                Complain(at + "not valid UTF-8");
            } else {
                char hex[16];
                std::snprintf(hex, sizeof hex, "U+%04X", static_cast<unsigned>(*bad.character));
                Complain(at + "the character \"" + text.substr(bad.at, bad.size) + "\" (" + hex +
                         ") has no Windows-1251 form");
            }
            return good = false;
        }
        writer.Write(encoder.Feed(*bytes));
        text.erase(0, whole);
        continued = continued || whole > 0;
        if (last) {
            writer.Write(encoder.Finish());
            writer.EndLine();
            continued = false;
        }
        return true;
    });
    return good;
}

// encode and convert: every line of `source` encoded into `target`, which is put in
// place only when all went well.
int EncodeFile(const std::string& source, const std::string& target, bool utf8)
{
    if (source != "-" && target != "-" && NameOneFile(source, target)) {
        Complain(Describe(target, make_error_code(DataErrc::SameFile)));
        return kFailed;
    }
    Input input(source);
    if (!input.Opened())
        return kFailed;
    LineReader& reader = input.Reader();
    SafeOutput output(target);
    if (output.Error()) {
        Complain(Describe(target, output.Error()));
        return kFailed;
    }
    const std::string& where = input.Name();
    if (utf8) {
        if (!EncodeUtf8Lines(reader, output.Writer(), where))
            return kFailed;
    } else {
        EncodeLines(reader, output.Writer());
    }
    if (reader.ReadError()) {
        Complain(Describe(where, reader.ReadError()));
        return kFailed;
    }
    ReportEndMark(reader, where);
    if (const auto error = output.Commit()) {
        Complain(Describe(Named(target, "standard output"), error));
        return kFailed;
    }
    return kOk;
}

// A decoded line too long to hold, kept in a temporary file from its first byte that
// trimming keeps, and written out only once it is known to be a good line, without the
// blanks trimming takes from its end.
class HeldLine {
public:
    ~HeldLine()
    {
        if (file_)
            std::fclose(file_);
    }
    bool Add(std::string_view bytes)
    {
        if (bytes.empty())
            return true;
        if (!file_ && !(file_ = std::tmpfile()))
            return false;
        return std::fwrite(bytes.data(), 1, bytes.size(), file_) == bytes.size();
    }
    // Writes its first `size` bytes as one output line, and forgets it.
    bool Put(std::uint64_t size)
    {
        bool good = !file_ || std::fflush(file_) == 0;
        if (file_)
            std::rewind(file_);
        char block[64 * 1024];
        while (good && size > 0) {
            const std::size_t n = std::fread(block, 1, std::min<std::uint64_t>(size, sizeof block), file_);
            good = n > 0 && PutText(PrintableLine({block, n}));
            size -= n;
        }
        if (file_) {
            good = ::ftruncate(::fileno(file_), 0) == 0 && good;
            std::rewind(file_);
        }
        return PutLine({}) && good;
    }

private:
    std::FILE* file_ = nullptr;
};

} // namespace

int Convert(const Args& args)
{
    if (args.operands.size() > 2)
        return Usage(args, "takes at most two files");
    return EncodeFile(args.operands.size() > 0 ? args.operands[0] : record::kSourceFileName,
                      args.operands.size() > 1 ? args.operands[1] : record::kOutputFileName, false);
}

int Encode(const Args& args)
{
    if (args.operands.size() > 2)
        return Usage(args, "takes at most two files");
    return EncodeFile(args.operands.size() > 0 ? args.operands[0] : "-", args.operands.size() > 1 ? args.operands[1] : "-",
                      !args.Has("--cp1251"));
}

namespace {

int DecodeFile(LineReader& reader, const std::string& path)
{
    std::string decoded;
    PieceText text(0);
    HeldLine held;
    // A failed output is said once, by the caller.
    enum { kGood, kBadLine, kHoldFailed, kOutputFailed } outcome = kGood;
    std::size_t badLine = 0;
    reader.ReadPieces([&](std::string_view piece, std::size_t number, bool last) {
        if (last && text.Size() == 0) { // an ordinary line, whole
            if (piece.size() % 4 != 0) {
                badLine = number;
                outcome = kBadLine;
                return false;
            }
            decoded.clear();
            AppendDecodedGroups(piece, decoded);
            if (!PutLine(PrintableLine(TrimControl(decoded))))
                outcome = kOutputFailed;
            return outcome == kGood;
        }
        if (!held.Add(text.Feed(piece)))
            outcome = kHoldFailed;
        if (last && outcome == kGood) {
            if (text.Size() % 4 != 0) {
                badLine = number;
                outcome = kBadLine;
            } else if (!held.Put(text.End())) {
                outcome = kOutputFailed;
            }
            text.Reset();
        }
        return outcome == kGood;
    });
    const int failure = errno;
    // A line cut short where the file shrank may look bad: the shrinking is the cause.
    if (reader.ReadError()) {
        Complain(Describe(path, reader.ReadError()));
        return kFailed;
    }
    switch (outcome) {
    case kGood: break;
    case kBadLine: ReportBadLine(path, DecodeError(badLine)); break;
    case kHoldFailed: Complain(std::string("a temporary file for a long line: ") + std::strerror(failure)); break;
    case kOutputFailed: // said here only when it was the held line's file that failed
        if (OutputWritten())
            Complain(std::string("a temporary file for a long line: ") + std::strerror(failure));
        break;
    }
    return outcome == kGood ? kOk : kFailed;
}

} // namespace

int Decode(const Args& args)
{
    return WithOneFile(args, DecodeFile);
}

} // namespace dorvanta
