#include "GeneratedFile.h"

#include "Codec.h"

#include <array>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <random>
#include <stdexcept>
#include <unistd.h>

namespace bench {
namespace {

constexpr std::array<int, 12> kDaysInMonth = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};

// Words of the notes people keep on a desk calendar.
constexpr std::array<const char*, 48> kWords = {
    "купить",  "хлеб",     "молоко",   "позвонить", "маме",     "врачу",    "отчёт",    "сдать",
    "встреча", "в",        "офисе",    "на",        "вокзале",  "забрать",  "посылку",  "с",
    "почты",   "оплатить", "счёт",     "за",        "свет",     "день",     "рождения", "у",
    "Саши",    "Оли",      "подарок",  "цветы",     "билеты",   "в театр",  "записать", "кота",
    "к",       "ветеринару", "отвезти", "машину",   "в сервис", "не",       "забыть",   "ключи",
    "собрание", "жильцов", "в 19:00",  "дача",      "полить",   "рассаду",  "и",        "проверить",
};

std::string Two(int n)
{
    std::string text(2, '0');
    text[0] = static_cast<char>('0' + n / 10);
    text[1] = static_cast<char>('0' + n % 10);
    return text;
}

int Uniform(std::mt19937& random, int low, int high)
{
    return std::uniform_int_distribution<int>(low, high)(random);
}

// A note of about `length` bytes; some have a second line after CR LF.
std::string NoteText(std::mt19937& random, std::size_t length)
{
    std::string text;
    while (text.size() < length) {
        if (!text.empty())
            text += (Uniform(random, 0, 39) == 0 && text.find('\r') == std::string::npos) ? "\r\n" : " ";
        text += Cp1251(kWords[static_cast<std::size_t>(Uniform(random, 0, static_cast<int>(kWords.size()) - 1))]);
    }
    return text;
}

} // namespace

std::string Cp1251(const std::string& utf8)
{
    std::string out;
    for (std::size_t i = 0; i < utf8.size(); ++i) {
        const auto c = static_cast<unsigned char>(utf8[i]);
        if (c < 0x80) {
            out += static_cast<char>(c);
            continue;
        }
        if (i + 1 >= utf8.size())
            throw std::invalid_argument("cut UTF-8");
        const unsigned code = (c & 0x1Fu) << 6 | (static_cast<unsigned char>(utf8[++i]) & 0x3Fu);
        if (code >= 0x410 && code <= 0x44F)
            out += static_cast<char>(0xC0 + (code - 0x410));
        else if (code == 0x401 || code == 0x451)
            out += static_cast<char>(code == 0x401 ? 0xA8 : 0xB8);
        else
            throw std::invalid_argument("not a Russian letter");
    }
    return out;
}

std::string ContentFile()
{
    return TERVALIA_CONTENT_FILE;
}

std::string DataFileWithNotes(std::size_t notes)
{
    const auto path = std::filesystem::temp_directory_path() / ("tervalia-bench-calendar-" + std::to_string(notes) + ".dat");
    if (!std::filesystem::exists(path)) {
        const auto partial = path.string() + ".part";
        WriteDataFile(partial, notes);
        std::filesystem::rename(partial, path);
    }
    return path.string();
}

void WriteDataFile(const std::string& path, std::size_t notes, const std::string& content)
{
    std::ifstream in(content, std::ios::binary);
    if (!in)
        throw std::runtime_error("no calendar at " + content + " (build the calendar_data target)");
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << in.rdbuf();
    std::mt19937 random(2010);
    for (std::size_t i = 0; i < notes; ++i) {
        const int month = Uniform(random, 1, 12);
        const int day = Uniform(random, 1, kDaysInMonth[static_cast<std::size_t>(month - 1)]);
        // Mostly a short line, now and then a long one: about 80 bytes on average.
        const auto length = static_cast<std::size_t>(Uniform(random, 0, 3) == 0 ? Uniform(random, 90, 200)
                                                                                 : Uniform(random, 20, 80));
        out << tervalia::EncodeLine("*C" + Two(day) + "." + Two(month) + " " + NoteText(random, length)) << "\r\n";
    }
    if (!out)
        throw std::runtime_error("cannot write " + path);
}

std::size_t CountNewlines(const std::string& path)
{
    constexpr std::size_t kSize = 128 * 1024; // as the reader's buffer
    static const auto buffer = std::make_unique<char[]>(kSize);
    const int fd = ::open(path.c_str(), O_RDONLY);
    std::size_t lines = 0;
    for (ssize_t n; (n = ::read(fd, buffer.get(), kSize)) > 0;)
        for (const char *p = buffer.get(), *end = p + n;
             (p = static_cast<const char*>(std::memchr(p, '\n', static_cast<std::size_t>(end - p)))); ++p)
            ++lines;
    ::close(fd);
    return lines;
}

} // namespace bench
