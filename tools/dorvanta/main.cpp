// dorvanta: converts, encodes and reads calendar data files with the window's own code.

#include "Commands.h"

#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr const char* kUsageText =
    "Usage: dorvanta COMMAND [ARGS]\n"
    "\n"
    "Commands:\n"
    "  convert [SRC [DST]]            encode every line of SRC (default Dorvanta.txt)\n"
    "                                 into DST (default Dorvanta.ddt), as the window does\n"
    "  decode FILE                    print every logical line of a data file as UTF-8\n"
    "                                 (CR, LF and backslash inside a line as \\r, \\n, \\\\)\n"
    "  encode [--cp1251] [SRC [DST]]  encode plain text lines (UTF-8, or Windows-1251\n"
    "                                 with --cp1251); SRC and DST default to stdin/stdout\n"
    "  show FILE DD.MM                the page of a day as the window shows it:\n"
    "                                 section<TAB>text lines (celebrations, namedays,\n"
    "                                 humour, technology, sun, note)\n"
    "  search [--line] FILE TEXT      the day the window's search opens for TEXT, as\n"
    "                                 DD.MM (with --line also the line that holds it)\n"
    "  check FILE                     lint a calendar data file: one full day record for\n"
    "                                 every date of 2010, sun lines, the end line, panes\n"
    "                                 that would overflow; findings as FILE:N: text\n"
    "\n"
    "Options: --help, --version\n"
    "Exit status: 0 done, 1 a file could not be read or written or a line is bad,\n"
    "2 wrong usage, 3 the day or the fragment is not in the file;\n"
    "check: 0 clean or warnings only, 1 problems found.\n";

struct Command {
    const char* name;
    int (*run)(std::vector<std::string> args);
};

constexpr Command kCommands[] = {
    {"convert", dorvanta::Convert}, {"decode", dorvanta::Decode}, {"encode", dorvanta::Encode},
    {"show", dorvanta::Show},       {"search", dorvanta::Search},   {"check", dorvanta::Check},
};

} // namespace

namespace dorvanta {

int Usage(const std::string& problem)
{
    std::fprintf(stderr, "dorvanta: %s\n%s", problem.c_str(), kUsageText);
    return kUsage;
}

} // namespace dorvanta

int main(int argc, char** argv)
{
    std::vector<std::string> args(argv + 1, argv + argc);
    if (args.empty())
        return dorvanta::Usage("no command given");
    const std::string command = args.front();
    args.erase(args.begin());
    if (command == "--help" || command == "-h") {
        std::fputs(kUsageText, stdout);
        return dorvanta::kOk;
    }
    if (command == "--version") {
        std::printf("dorvanta %s\n", TERVALIA_VERSION);
        return dorvanta::kOk;
    }
    for (const Command& known : kCommands)
        if (command == known.name)
            return known.run(std::move(args));
    return dorvanta::Usage("unknown command '" + command + "'");
}
