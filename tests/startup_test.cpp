// What a start asks for, before any window: the command line, the day and the folder.

#include "Startup.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

using tervalia::Date;

namespace {

tervalia::CommandLine Parse(std::vector<std::string> arguments)
{
    return tervalia::ParseCommandLine(arguments);
}

} // namespace

TEST(CommandLine, TakesTheOptionsInBothForms)
{
    EXPECT_EQ(Parse({"--date", "08.03"}).options.date, (Date{2010, 3, 8}));
    EXPECT_EQ(Parse({"--date=31.12"}).options.date, (Date{2010, 12, 31}));
    const auto all = Parse({"--real-clock", "--folder", "/tmp/x", "--pristine=/p", "--exit-after-paint"});
    EXPECT_EQ(all.error, "");
    EXPECT_TRUE(all.options.realClock);
    EXPECT_EQ(all.options.folder, "/tmp/x");
    EXPECT_EQ(all.options.pristine, "/p");
    EXPECT_TRUE(all.options.exitAfterPaint);
    EXPECT_TRUE(Parse({"-h"}).options.help);
    EXPECT_TRUE(Parse({"--version"}).options.version);
}

TEST(CommandLine, RefusesWhatItDoesNotKnowInOneLine)
{
    const std::vector<std::vector<std::string>> wrong = {
        {"--date"}, {"--date", "8.3"}, {"--date", "29.02"}, {"--date", "32.01"}, {"--date=08-03"}, {"--date", "08.03x"},
        {"--colour"}, {"-x"}, {"extra"}, {"--real-clock=yes"}, {"--folder="}, {"--pristine"},
    };
    for (const auto& arguments : wrong) {
        const auto line = Parse(arguments);
        EXPECT_NE(line.error, "") << arguments[0];
        EXPECT_EQ(line.error.find('\n'), std::string::npos) << line.error;
    }
    EXPECT_EQ(Parse({"--colour"}).error, "unknown option --colour (see --help)");
}

TEST(CalendarDay, OutsideTwentyTenTodaysDayAndMonthOfTwentyTen)
{
    const tervalia::StartOptions plain, real{.realClock = true}, dated{.date = Date{2010, 3, 8}},
        both{.date = Date{2010, 3, 8}, .realClock = true};
    struct Row {
        const tervalia::StartOptions& options;
        Date today;
        std::optional<Date> day;
    };
    const Row rows[] = {
        {plain, {2026, 12, 17}, Date{2010, 12, 17}},
        {plain, {2012, 2, 29}, Date{2010, 2, 28}},
        {plain, {2009, 1, 1}, Date{2010, 1, 1}},
        {plain, {2010, 5, 5}, std::nullopt}, // in 2010 the clock itself
        {real, {2026, 12, 17}, std::nullopt},
        {dated, {2026, 12, 17}, Date{2010, 3, 8}},
        {dated, {2010, 5, 5}, Date{2010, 3, 8}},
        {both, {2026, 12, 17}, std::nullopt},
    };
    for (const Row& row : rows)
        EXPECT_EQ(tervalia::CalendarDay(row.options, row.today), row.day) << row.today.year << "-" << row.today.month;
}

TEST(UserFolder, XdgDataHomeWhenAbsoluteElseHome)
{
    EXPECT_EQ(tervalia::ChooseUserFolder("/x/data", "/home/u").path, "/x/data/tervalia");
    EXPECT_EQ(tervalia::ChooseUserFolder("relative/data", "/home/u").path, "/home/u/.local/share/tervalia");
    EXPECT_EQ(tervalia::ChooseUserFolder("", "/home/u").path, "/home/u/.local/share/tervalia");
    EXPECT_EQ(tervalia::ChooseUserFolder(nullptr, "/home/u").path, "/home/u/.local/share/tervalia");
    for (const char* home : {static_cast<const char*>(nullptr), "", "relative"}) {
        const tervalia::UserFolder none = tervalia::ChooseUserFolder(nullptr, home);
        EXPECT_EQ(none.path, "");
        EXPECT_NE(none.error, "");
    }
}

TEST(Display, NeededUnlessAPlatformWithoutOneIsChosen)
{
    EXPECT_TRUE(tervalia::DisplayAvailable(":0", nullptr, nullptr));
    EXPECT_TRUE(tervalia::DisplayAvailable(nullptr, "wayland-0", nullptr));
    EXPECT_FALSE(tervalia::DisplayAvailable(nullptr, nullptr, nullptr));
    EXPECT_FALSE(tervalia::DisplayAvailable("", "", ""));
    EXPECT_FALSE(tervalia::DisplayAvailable(nullptr, nullptr, "xcb"));
    EXPECT_FALSE(tervalia::DisplayAvailable(nullptr, nullptr, "wayland"));
    EXPECT_TRUE(tervalia::DisplayAvailable(nullptr, nullptr, "offscreen"));
}
