// dorvanta: converts, encodes and reads calendar data files with the window's own code,
// and writes notes as the window writes them.

#include "Commands.h"
#include "Output.h"
#include "Terminal.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr const char* kUsageText =
    "Usage: dorvanta COMMAND [OPTIONS] [ARGS]\n"
    "\n"
    "Commands:\n"
    "  convert [SRC [DST]]            encode every line of SRC (default Dorvanta.txt)\n"
    "                                 into DST (default Dorvanta.ddt), as the window does\n"
    "  decode FILE                    print every logical line of a data file\n"
    "  encode [--cp1251] [SRC [DST]]  encode plain text lines; stdin and stdout by default\n"
    "  show FILE DD.MM                the page of a day as the window shows it\n"
    "  search [--line] FILE TEXT      the day the window's search opens for TEXT\n"
    "  note FILE DD.MM TEXT           write a note for a day as the window writes it\n"
    "  check FILE                     lint a calendar data file\n"
    "\n"
    "FILE \"-\": standard input; /dev/stdin and /dev/fd/N may be pipes. Text is read and\n"
    "printed in the terminal's character set (UTF-8 unless the locale names another).\n"
    "dorvanta COMMAND --help tells more of each.\n"
    "Options: --help, --version\n"
    "Exit status: 0 done, 1 a file could not be read or written, a line is bad or a note\n"
    "was not written or standard output failed, 2 wrong usage (a day that is no day of 2010\n"
    "too), 3 the day or the fragment is not in the file;\n"
    "check: 0 clean or warnings only, 1 problems found.\n";

struct Command {
    const char* name;
    int (*run)(const dorvanta::Args& args);
    std::vector<std::string> options; // besides --help
    const char* help;
};

const Command kCommands[] = {
    {"convert", dorvanta::Convert, {},
     "Usage: dorvanta convert [SRC [DST]]\n"
     "Encodes every line of SRC (default Dorvanta.txt, Windows-1251 text) into DST (default\n"
     "Dorvanta.ddt), one base64 line each with CR LF, as the window's conversion does. DST is\n"
     "written beside itself and put in place only when all went well: a source that cannot be\n"
     "read leaves it alone. A symbolic link is written through; a DST with other hard links\n"
     "is refused, for they would keep the old text. An end mark (Ctrl-Z) in SRC\n"
     "ends the reading; dorvanta says where and how many bytes it left.\n"},
    {"decode", dorvanta::Decode, {},
     "Usage: dorvanta decode FILE\n"
     "Prints every logical line of a data file, decoded and trimmed as the window reads it,\n"
     "as one line: CR, LF and the backslash inside a line as \\r, \\n and \\\\.\n"},
    {"encode", dorvanta::Encode, {"--cp1251"},
     "Usage: dorvanta encode [--cp1251] [SRC [DST]]\n"
     "Encodes plain text lines (UTF-8, or Windows-1251 with --cp1251) into data file lines.\n"
     "SRC and DST default to standard input and output (\"-\" names them too). DST is written\n"
     "beside itself and put in place only when every line was good; a symbolic link is\n"
     "written through; a DST with other hard links is refused, for they would keep the old\n"
     "text. An end mark (Ctrl-Z) ends the reading; dorvanta says where.\n"},
    {"show", dorvanta::Show, {},
     "Usage: dorvanta show FILE DD.MM\n"
     "Prints the page of a day of 2010 as the window shows it, one line each:\n"
     "section<TAB>text. First the heading: year, day, month and weekday, the day and the\n"
     "weekday followed by <TAB>red when the window shows them red; then the sections\n"
     "celebrations, namedays, humour, technology, sun and note. Exit 3 when the day is not\n"
     "described.\n"},
    {"search", dorvanta::Search, {"--line"},
     "Usage: dorvanta search [--line] FILE TEXT\n"
     "Prints the day (DD.MM) the window's search opens for TEXT, trimmed as the window trims\n"
     "it; with --line also the line that holds it, of a longer line its first 64 KiB and \"…\".\n"
     "Exit 3 when nothing holds it.\n"},
    {"note", dorvanta::Note, {},
     "Usage: dorvanta note FILE DD.MM TEXT\n"
     "Appends a note for the day DD.MM to FILE as the window's notes group does: the same\n"
     "checks with the window's messages, the same note line, the same appender. A line\n"
     "break in TEXT is stored as CR LF, as the window stores it, and it takes at\n"
     "most 128 characters (a line break counting two). Exit 0 written, 1 not written, 2 a\n"
     "day that is no day of 2010.\n"},
    {"check", dorvanta::Check, {},
     "Usage: dorvanta check FILE\n"
     "Lints a calendar data file: one full day record for every date of 2010, the sun lines,\n"
     "the end line, texts that may not fit their panes. Prints each finding as FILE:N: text;\n"
     "exit 1 when there are problems (warnings alone pass).\n"},
};

// Everything before "--" that begins with "-" and is not "-" alone is an option.
bool IsOption(const std::string& arg)
{
    return arg.size() > 1 && arg[0] == '-';
}

int TopUsage(const std::string& problem)
{
    dorvanta::Complain(problem + " (see dorvanta --help)");
    return dorvanta::kUsage;
}

// What the command decided, unless its output was lost: then that is said, and it failed.
int Finished(int status)
{
    return dorvanta::OutputWritten() ? status : dorvanta::kFailed;
}

} // namespace

namespace dorvanta {

bool Args::Has(std::string_view option) const
{
    return std::find(options.begin(), options.end(), option) != options.end();
}

std::string Args::Text(std::size_t index) const
{
    return FromTerminal(operands.at(index));
}

int Usage(const Args& args, const std::string& problem)
{
    Complain(args.command + ": " + problem + " (see dorvanta " + args.command + " --help)");
    return kUsage;
}

} // namespace dorvanta

int main(int argc, char** argv)
{
    dorvanta::UseTerminalCharset();
    const std::vector<std::string> all(argv + 1, argv + argc);
    if (all.empty())
        return TopUsage("no command given");
    const std::string& first = all.front();
    if (first == "--help" || first == "-h") {
        dorvanta::PutText(kUsageText);
        return Finished(dorvanta::kOk);
    }
    if (first == "--version") {
        dorvanta::PutLine(std::string("dorvanta ") + TERVALIA_VERSION);
        return Finished(dorvanta::kOk);
    }
    const auto* command = std::find_if(std::begin(kCommands), std::end(kCommands),
                                       [&](const Command& known) { return first == known.name; });
    if (command == std::end(kCommands))
        return TopUsage(IsOption(first) ? "unknown option '" + first + "'" : "unknown command '" + first + "'");

    dorvanta::Args args{first, {}, {}};
    bool optionsEnd = false;
    for (auto arg = all.begin() + 1; arg != all.end(); ++arg) {
        if (optionsEnd || !IsOption(*arg)) {
            args.operands.push_back(*arg);
        } else if (*arg == "--") {
            optionsEnd = true;
        } else if (*arg == "--help" || *arg == "-h") {
            dorvanta::PutText(command->help);
            return Finished(dorvanta::kOk);
        } else if (std::find(command->options.begin(), command->options.end(), *arg) != command->options.end()) {
            args.options.push_back(*arg);
        } else {
            return dorvanta::Usage(args, "unknown option '" + *arg + "'");
        }
    }
    return Finished(command->run(args));
}
