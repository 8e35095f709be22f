// The commands on whole files: convert, decode, encode.

#include "Codec.h"
#include "Commands.h"
#include "DataFile.h"
#include "Output.h"
#include "Windows1251.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

using namespace tervalia;

namespace dorvanta {
namespace {

// Writes to a temporary file beside the target and renames it over the target only
// when every line was good, so a failed run never destroys an existing file.
class SafeOutput {
public:
    explicit SafeOutput(const std::string& path) : path_(path)
    {
        if (path.empty() || path == "-")
            return;
        temporary_ = path + ".XXXXXX";
        const int fd = ::mkstemp(temporary_.data());
        if (fd < 0) {
            error_ = std::error_code(errno, std::generic_category());
            temporary_.clear();
            return;
        }
        // mkstemp makes the file private; the result gets the target's mode, or the
        // mode a new file would get.
        struct stat target {};
        const mode_t mask = ::umask(0);
        ::umask(mask);
        ::fchmod(fd, ::stat(path.c_str(), &target) == 0 ? target.st_mode & 07777 : 0666 & ~mask);
        ::close(fd);
    }
    ~SafeOutput()
    {
        if (!temporary_.empty())
            ::unlink(temporary_.c_str());
    }
    std::error_code Error() const { return error_; }
    std::string Path() const { return temporary_.empty() ? std::string() : temporary_; }
    std::error_code Commit()
    {
        if (!temporary_.empty() && ::rename(temporary_.c_str(), path_.c_str()) != 0)
            return {errno, std::generic_category()};
        temporary_.clear();
        return {};
    }

private:
    std::string path_;
    std::string temporary_;
    std::error_code error_;
};

} // namespace

int Convert(std::vector<std::string> args)
{
    if (args.size() > 2)
        return Usage("convert takes at most two files");
    const std::string source = args.size() > 0 ? args[0] : "Dorvanta.txt";
    const std::string output = args.size() > 1 ? args[1] : "Dorvanta.ddt";
    const ConvertReport report = ConvertFile(source, output);
    if (report.source)
        Complain(Describe(source, report.source));
    if (report.output)
        Complain(Describe(output, report.output));
    return report.Ok() ? kOk : kFailed;
}

int Decode(std::vector<std::string> args)
{
    if (args.size() != 1)
        return Usage("decode takes one file");
    const std::string& path = args[0];
    LineReader reader(path);
    if (reader.OpenError()) {
        Complain(Describe(path, reader.OpenError()));
        return kFailed;
    }
    while (!reader.AtEnd()) {
        std::string line;
        try {
            line = ReadDataLine(reader);
        } catch (const DecodeError& error) {
            ReportBadLine(path, error);
            return kFailed;
        }
        if (!PutLine(PrintableLine(line))) {
            Complain(std::string("standard output: ") + std::strerror(errno));
            return kFailed;
        }
    }
    if (reader.ReadError()) {
        Complain(Describe(path, reader.ReadError()));
        return kFailed;
    }
    return kOk;
}

int Encode(std::vector<std::string> args)
{
    bool raw = false;
    if (!args.empty() && args[0] == "--cp1251") {
        raw = true;
        args.erase(args.begin());
    }
    if (args.size() > 2)
        return Usage("encode takes at most two files");
    const std::string source = args.size() > 0 ? args[0] : "-";
    const std::string target = args.size() > 1 ? args[1] : "-";

    LineReader reader = source == "-" ? LineReader::FromDescriptor(STDIN_FILENO) : LineReader(source);
    if (reader.OpenError()) {
        Complain(Describe(source, reader.OpenError()));
        return kFailed;
    }
    SafeOutput output(target);
    if (output.Error()) {
        Complain(Describe(target, output.Error()));
        return kFailed;
    }
    LineWriter writer = target == "-" ? LineWriter::FromDescriptor(STDOUT_FILENO) : LineWriter(output.Path());

    const std::string where = source == "-" ? std::string("standard input") : source;
    while (!reader.AtEnd()) {
        const std::string_view line = reader.ReadLine();
        if (raw) {
            WriteDataLine(writer, line);
            continue;
        }
        windows1251::Unconverted bad;
        const auto bytes = windows1251::FromUtf8(line, &bad);
        if (!bytes && !bad.character) {
            Complain(where + ":" + std::to_string(reader.LineNumber()) + ": not valid UTF-8");
            return kFailed;
        }
        if (!bytes) {
            char hex[16];
            std::snprintf(hex, sizeof hex, "U+%04X", static_cast<unsigned>(*bad.character));
            Complain(where + ":" + std::to_string(reader.LineNumber()) + ": the character \"" +
                     std::string(line.substr(bad.at, bad.size)) + "\" (" + hex + ") has no Windows-1251 form");
            return kFailed;
        }
        WriteDataLine(writer, *bytes);
    }
    if (reader.ReadError()) {
        Complain(Describe(where, reader.ReadError()));
        return kFailed;
    }
    if (const auto error = writer.Close()) {
        Complain(Describe(target == "-" ? std::string("standard output") : target, error));
        return kFailed;
    }
    if (const auto error = output.Commit()) {
        Complain(Describe(target, error));
        return kFailed;
    }
    return kOk;
}

} // namespace dorvanta
