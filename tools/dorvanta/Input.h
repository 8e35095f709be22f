#pragma once
// What a command reads: a file named on the command line, or a pipe it was given, read
// once from its start ("-" for standard input, /dev/stdin, the /dev/fd/N of <(command)).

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

} // namespace dorvanta
