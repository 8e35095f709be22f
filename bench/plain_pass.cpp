// plain_pass show FILE DD.MM | plain_pass search FILE TEXT: the day page and the search
// read the plain way (std::getline, each line decoded whole into a string and trimmed),
// printed like dorvanta's: the process the whole-process comparison sets beside it.

#include "GeneratedFile.h"
#include "ReferenceScans.h"

#include <cstdio>
#include <string>

namespace {

void Put(const std::string& line)
{
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fputc('\n', stdout);
}

} // namespace

int main(int argc, char** argv)
{
    const std::string command = argc == 4 ? argv[1] : "";
    if (command == "show" && std::string(argv[3]).size() == 5) {
        const std::string dayMonth = argv[3];
        const tervalia::DayPage page = reference::ScanDay(argv[2], dayMonth.substr(0, 2), dayMonth.substr(3, 2));
        for (const auto* lines : {&page.celebrations, &page.nameDays, &page.humour, &page.technology, &page.notes})
            for (const std::string& line : *lines)
                Put(line);
        if (page.sun)
            Put(page.sun->sunrise + " " + page.sun->sunset + " " + page.sun->length);
        return page.error ? 1 : page.found ? 0 : 3;
    }
    if (command == "search") {
        const tervalia::SearchResult result = reference::ScanSearch(argv[2], bench::Cp1251(argv[3]), "2010");
        if (result.hit)
            Put(result.hit->day + "." + result.hit->month);
        return result.error ? 1 : result.hit ? 0 : 3;
    }
    std::fprintf(stderr, "usage: plain_pass show FILE DD.MM | plain_pass search FILE TEXT\n");
    return 2;
}
