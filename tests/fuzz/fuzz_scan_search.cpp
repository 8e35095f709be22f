// The search on any file and any fragment: the fast scan finds what the plain reading
// finds (every line decoded whole, std::string_view::find), on the vector path and off it.

#include "FuzzData.h"
#include "Scans.h"
#include "perf/ReferenceScans.h"

using namespace tervalia;

namespace {

bool Same(const SearchResult& a, const SearchResult& b)
{
    const auto hit = [](const std::optional<SearchHit>& h) {
        // Of a line too long to hold, the hit keeps only the start.
        return h ? std::optional<std::string>(h->day + "|" + h->month + "|" + (h->inNote ? "n|" : "c|") +
                                              h->line.substr(0, kHitLineKept))
                 : std::nullopt;
    };
    const auto error = [](const std::optional<DecodeError>& e) { return e ? e->line() : std::size_t{0}; };
    return hit(a.hit) == hit(b.hit) && a.error.has_value() == b.error.has_value() && error(a.error) == error(b.error);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const fuzz::MemoryFile file("search");
    fuzz::Input input(data, size);
    const std::string fragment(input.Bytes(input.Byte() % 48));
    // The page's year: 2010 mostly, any four bytes now and then.
    const std::uint8_t yearShape = input.Byte();
    const std::string year = yearShape & 1 ? std::string(input.Bytes(4)) : std::string("2010");
    const std::size_t longLine = fuzz::ChooseBuffer(input);
    file.Write(fuzz::DataFileBytes(input, longLine));

    const SearchResult expected = reference::ScanSearch(file.Path(), fragment, year);
    fuzz::AtEveryWidth([&] { FUZZ_CHECK(Same(ScanSearch(file.Path(), fragment, year), expected)); });
    return 0;
}
