// The commands that read the data file as the window does: show and search.

#include "Commands.h"
#include "DataFile.h"
#include "Dates.h"
#include "Output.h"
#include "Scans.h"
#include "Windows1251.h"

using namespace tervalia;

namespace dorvanta {
namespace {

constexpr const char* kPageYear = "2010";

// The window treats a file it cannot read as empty; the tool says so instead.
bool Readable(const std::string& path)
{
    const LineReader reader(path);
    if (reader.OpenError())
        Complain(Describe(path, reader.OpenError()));
    return !reader.OpenError();
}

bool Put(const char* section, std::string_view text)
{
    return PutLine(std::string(section) + "\t" + PrintableLine(text));
}

} // namespace

int Show(std::vector<std::string> args)
{
    if (args.size() != 2)
        return Usage("show takes a file and a day DD.MM");
    const std::string& path = args[0];
    const std::string& dayMonth = args[1];
    if (dayMonth.size() != 5 || dayMonth[2] != '.')
        return Usage("the day is written DD.MM");
    if (!Readable(path))
        return kFailed;

    const DayPage page = ScanDay(path, dayMonth.substr(0, 2), dayMonth.substr(3, 2));
    const std::pair<const char*, const std::vector<std::string>*> sections[] = {
        {"celebrations", &page.celebrations}, {"namedays", &page.nameDays},
        {"humour", &page.humour},             {"technology", &page.technology},
    };
    for (const auto& [name, lines] : sections)
        for (const std::string& line : *lines)
            Put(name, line);
    if (page.sun)
        Put("sun", page.sun->sunrise + " " + page.sun->sunset + " " + page.sun->length);
    for (const std::string& note : page.notes)
        Put("note", note);
    if (page.error) {
        ReportBadLine(path, *page.error);
        return kFailed;
    }
    if (!page.found) {
        std::fflush(stdout);
        std::fputs("Такой день в календаре не описан!\n", stderr);
        return kNotFound;
    }
    return std::fflush(stdout) == 0 ? kOk : kFailed;
}

int Search(std::vector<std::string> args)
{
    bool withLine = false;
    if (!args.empty() && args[0] == "--line") {
        withLine = true;
        args.erase(args.begin());
    }
    if (args.size() != 2)
        return Usage("search takes a file and a text");
    const std::string& path = args[0];
    const auto fragment = windows1251::FromUtf8(args[1]);
    if (!fragment)
        return Usage("the text holds a character that Windows-1251 has not");
    if (!Readable(path))
        return kFailed;

    // Trimmed as the window trims what is typed into its search field.
    const SearchResult result = ScanSearch(path, std::string(TrimControl(*fragment)), kPageYear);
    if (result.error) {
        ReportBadLine(path, *result.error);
        return kFailed;
    }
    if (!result.hit) {
        std::fputs("Фрагмент не найден!\n", stderr);
        return kNotFound;
    }
    std::string date;
    try {
        date = DateToStr(StrToDate(result.hit->day + "." + result.hit->month + "." + kPageYear)).substr(0, 5);
    } catch (const ConversionError& error) {
        Complain(windows1251::ToUtf8(error.what()));
        return kFailed;
    }
    PutLine(date);
    if (withLine)
        PutLine(PrintableLine(result.hit->line));
    return std::fflush(stdout) == 0 ? kOk : kFailed;
}

} // namespace dorvanta
