#pragma once
// Runs a command line in a folder and collects its exit status and output.

#include "TempDir.h"

#include <cstdlib>
#include <string>
#include <sys/wait.h>

namespace testsupport {

struct Ran {
    int status = -1;
    std::string out;
    std::string err;
};

// `command` is a shell command line written by the test itself.
inline Ran RunIn(const TempDir& dir, const std::string& command)
{
    const std::string out = dir.File(".stdout"), err = dir.File(".stderr");
    const std::string line = "cd '" + dir.Path().string() + "' && " + command + " >'" + out + "' 2>'" + err + "'";
    const int raw = std::system(line.c_str());
    Ran ran;
    ran.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    ran.out = ReadBytes(out);
    ran.err = ReadBytes(err);
    return ran;
}

} // namespace testsupport
