// The commands that read and write the data file as the window does: show, search, note.

#include "Codec.h"
#include "Commands.h"
#include "DataFile.h"
#include "Dates.h"
#include "Input.h"
#include "Notes.h"
#include "Output.h"
#include "PageHeading.h"
#include "RecordFormat.h"
#include "Scans.h"
#include "Windows1251.h"

using namespace tervalia;

namespace dorvanta {
namespace {

bool Put(const char* section, std::string_view text)
{
    return PutLine(std::string(section) + "\t" + PrintableLine(text));
}

// A page or a search that ended early: a bad line, or a file not read to its end.
bool Failed(const std::string& path, const ScanStop& stop)
{
    if (stop.readError)
        Complain(Describe(path, stop.readError));
    else if (stop.error)
        ReportBadLine(path, *stop.error);
    return stop.Stopped();
}

} // namespace

int Show(const Args& args)
{
    if (args.operands.size() != 2)
        return Usage(args, "takes a file and a day DD.MM");
    const std::string dayMonth = args.Text(1);
    if (!ParseDayMonth(dayMonth, record::kYear))
        return Usage(args, "the day is written DD.MM and is a day of 2010, not '" + dayMonth + "'");
    // The window takes a file it cannot read for an empty one; the tool says so instead.
    Input input(args.operands[0]);
    if (!input.Opened())
        return kFailed;
    const std::string& path = input.Name();

    // The heading first, as the window puts it on the page before it reads the file.
    const std::string date = dayMonth + "." + std::string(record::kYearText);
    PageHeading heading;
    FillHeading(date, heading);
    PutLine("year\t" + std::string(heading.year));
    PutLine("day\t" + heading.day + (heading.dayRed ? "\tred" : ""));
    PutLine("month\t" + std::string(heading.month));
    PutLine("weekday\t" + std::string(heading.weekday) + (heading.weekdayRed ? "\tred" : ""));

    const DayPage page = ScanDay(input.Reader(), DayOf(date), MonthOf(date));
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
    if (Failed(path, page))
        return kFailed;
    if (!page.found) {
        Say(kDayNotDescribedText);
        return kNotFound;
    }
    return kOk;
}

int Search(const Args& args)
{
    if (args.operands.size() != 2)
        return Usage(args, "takes a file and a text");
    const auto fragment = windows1251::FromUtf8(args.Text(1));
    if (!fragment)
        return Usage(args, "the text holds a character that Windows-1251 has not");
    Input input(args.operands[0]);
    if (!input.Opened())
        return kFailed;
    const std::string& path = input.Name();

    // Trimmed as the window trims what is typed into its search field.
    const SearchResult result = ScanSearch(input.Reader(), std::string(TrimControl(*fragment)), record::kYearText);
    if (Failed(path, result))
        return kFailed;
    if (!result.hit) {
        Say(kFragmentNotFoundText);
        return kNotFound;
    }
    std::string date;
    try {
        date = DateToStr(StrToDate(result.hit->day + "." + result.hit->month + "." + std::string(record::kYearText))).substr(0, 5);
    } catch (const ConversionError& error) {
        Complain(windows1251::ToUtf8(error.what()));
        return kFailed;
    }
    PutLine(date);
    if (args.Has("--line"))
        PutLine(PrintableLine(result.hit->line) + (result.hit->lineCut ? "…" : ""));
    return kOk;
}

int Note(const Args& args)
{
    if (args.operands.size() != 3)
        return Usage(args, "takes a file, a day DD.MM and a text");
    const std::string& path = args.operands[0];
    const std::string entry = args.Text(1);
    if (entry.size() != record::kEntrySize)
        return Usage(args, "the day is written DD.MM, as the date field holds it");
    // A line break typed into the note field is CR LF.
    std::string typed;
    for (const char c : args.Text(2)) {
        if (c == '\n' && (typed.empty() || typed.back() != '\r'))
            typed += '\r';
        typed += c;
    }
    const auto text = windows1251::FromUtf8(typed);
    if (text && text->size() > record::kNoteTextLimit)
        return Usage(args, "the note field takes at most " + std::to_string(record::kNoteTextLimit) +
                                " characters, a line break counting two");

    const auto refuse = [](std::string_view message, int status = kFailed) {
        Say(message);
        return status;
    };
    // A day that is no day is wrong usage, as for show; the window's words still say so.
    try {
        if (const NoteProblem problem = CheckNote(entry, typed); problem != NoteProblem::None)
            return refuse(NoteProblemText(problem), problem == NoteProblem::NoText ? kFailed : kUsage);
    } catch (const ConversionError& error) {
        Complain(windows1251::ToUtf8(error.what()));
        return kUsage;
    }
    if (!text)
        return refuse(kNoteNotInCp1251Text);
    if (const std::error_code error = AppendDataLine(path, ComposeNoteLine(entry, *text)))
        return refuse(NoteNotWrittenText(error, path));
    PutLine(kNoteWrittenText);
    return kOk;
}

} // namespace dorvanta
