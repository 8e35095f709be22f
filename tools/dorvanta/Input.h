#pragma once
// What a command reads: a file named on the command line, or a pipe it was given, read
// once from its start ("-" for standard input, /dev/stdin, the /dev/fd/N of <(command)).

#include "Commands.h"
#include "LineReader.h"

#include <string>

namespace dorvanta {

class Input {
public:
    explicit Input(const std::string& path);
    ~Input();
    Input(const Input&) = delete;
    Input& operator=(const Input&) = delete;

    tervalia::LineReader& Reader() { return reader_; }
    // As messages name it: the path, or "standard input" for "-".
    const std::string& Name() const { return name_; }
    // False, after saying why on stderr, when it could not be opened.
    bool Opened() const;

private:
    std::string name_;
    int stream_ = -1; // a stream this input opened itself and closes
    tervalia::LineReader reader_;
};

// A command that reads one file: says what is wrong with the arguments or the file, or
// runs `read` on it with the file's name as messages give it.
template <class Read>
int WithOneFile(const Args& args, Read read)
{
    if (args.operands.size() != 1)
        return Usage(args, "takes one file");
    Input input(args.operands[0]);
    if (!input.Opened())
        return kFailed;
    return read(input.Reader(), input.Name());
}

} // namespace dorvanta
