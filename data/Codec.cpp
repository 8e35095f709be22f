#include "Codec.h"

#include "RecordFormat.h"
#include "Simd.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <iterator>

namespace tervalia {
namespace {

// The lead and its filter put bytes into integers in memory order.
static_assert(std::endian::native == std::endian::little);

constexpr std::string_view kAlphabet = record::kBase64Alphabet;

constexpr std::array<std::uint8_t, 256> kValues = [] {
    std::array<std::uint8_t, 256> values{};
    for (std::size_t i = 0; i < kAlphabet.size(); ++i)
        values[static_cast<unsigned char>(kAlphabet[i])] = static_cast<std::uint8_t>(i);
    return values;
}();

std::uint32_t Value(char c) noexcept
{
    return kValues[static_cast<unsigned char>(c)];
}

// The 24 bits of a group of four characters.
std::uint32_t GroupValue(const char* p) noexcept
{
    return Value(p[0]) << 18 | Value(p[1]) << 12 | Value(p[2]) << 6 | Value(p[3]);
}

// Decodes one group, always writing three bytes; returns how many of them it delivers:
// one when its third character is "=", two when only its fourth is.
std::size_t DecodeGroup(const char* p, char* out) noexcept
{
    const std::uint32_t v = GroupValue(p);
    out[0] = static_cast<char>(v >> 16);
    out[1] = static_cast<char>(v >> 8);
    out[2] = static_cast<char>(v);
    const std::size_t third = p[2] != '=';
    return 1 + third + (third & static_cast<std::size_t>(p[3] != '='));
}

// Each character's value already in its place of a group's 24 bits, one table for each
// place: a group is four lookups joined. A fill in the last two places sets bit 24, so
// that one test sends such a group the careful way.
constexpr std::array<std::array<std::uint32_t, 256>, 4> kPlaced = [] {
    std::array<std::array<std::uint32_t, 256>, 4> placed{};
    for (std::size_t place = 0; place < 4; ++place)
        for (std::size_t c = 0; c < 256; ++c)
            placed[place][c] = std::uint32_t{kValues[c]} << (18 - 6 * place);
    placed[2]['='] |= 1u << 24;
    placed[3]['='] |= 1u << 24;
    return placed;
}();

} // namespace

DecodeError::DecodeError(std::size_t line)
    : std::runtime_error(std::string(kUnevenSize)), line_(line)
{
}

std::string EncodeLine(std::string_view text)
{
    std::string out;
    out.resize((text.size() + 2) / 3 * 4);
    auto in = reinterpret_cast<const unsigned char*>(text.data());
    char* o = out.data();
    std::size_t i = 0;
    for (; i + 3 <= text.size(); i += 3) {
        const std::uint32_t v = std::uint32_t{in[i]} << 16 | std::uint32_t{in[i + 1]} << 8 | in[i + 2];
        *o++ = kAlphabet[v >> 18];
        *o++ = kAlphabet[(v >> 12) & 63];
        *o++ = kAlphabet[(v >> 6) & 63];
        *o++ = kAlphabet[v & 63];
    }
    if (const std::size_t rest = text.size() - i; rest > 0) {
        const std::uint32_t v = std::uint32_t{in[i]} << 16 | (rest == 2 ? std::uint32_t{in[i + 1]} << 8 : 0u);
        *o++ = kAlphabet[v >> 18];
        *o++ = kAlphabet[(v >> 12) & 63];
        *o++ = rest == 2 ? kAlphabet[(v >> 6) & 63] : '=';
        *o++ = '=';
    }
    return out;
}

void AppendDecodedGroups(std::string_view groups, std::string& out)
{
    const std::size_t start = out.size();
    out.resize(start + groups.size() / 4 * 3 + kDecodeSlack);
    out.resize(start + DecodeGroups(groups, out.data() + start));
}

std::size_t DecodeGroups(std::string_view groups, char* out) noexcept
{
    const char* p = groups.data();
    const std::size_t size = groups.size() / 4 * 4;
    std::size_t done = 0;
    char* o = out;
    if (size >= 32) {
        done = simd::DecodeBlocks(p, size, o);
        o += done / 4 * 3;
    }
    for (; done < size; done += 4) {
        const auto* group = reinterpret_cast<const unsigned char*>(p + done);
        const std::uint32_t v = kPlaced[0][group[0]] | kPlaced[1][group[1]] | kPlaced[2][group[2]] | kPlaced[3][group[3]];
        if (v >> 24) {
            o += DecodeGroup(p + done, o);
            continue;
        }
        // The three bytes in memory order and one to spare, which the next group overwrites.
        const std::uint32_t bytes = __builtin_bswap32(v << 8);
        std::memcpy(o, &bytes, sizeof bytes);
        o += 3;
    }
    return static_cast<std::size_t>(o - out);
}

std::string_view PieceDecoder::Feed(std::string_view piece)
{
    if (piece.empty()) // the end of a line, with nothing more of it
        return {};
    size_ += piece.size();
    const std::size_t room = (carried_ + piece.size()) / 4 * 3 + kDecodeSlack;
    if (out_.size() < room)
        out_.resize(std::max(room, 2 * out_.size()));
    std::size_t delivered = 0;
    if (carried_ > 0) {
        const std::size_t taken = std::min(4 - carried_, piece.size());
        std::memcpy(group_ + carried_, piece.data(), taken);
        carried_ += taken;
        piece.remove_prefix(taken);
        if (carried_ < 4)
            return {};
        delivered = DecodeGroups({group_, 4}, out_.data());
    }
    const std::size_t whole = piece.size() / 4 * 4;
    delivered += DecodeGroups(piece.substr(0, whole), out_.data() + delivered);
    carried_ = piece.size() - whole;
    std::memcpy(group_, piece.data() + whole, carried_);
    return {out_.data(), delivered};
}

std::string_view PieceText::Feed(std::string_view piece)
{
    std::string_view text = decoder_.Feed(piece);
    if (!started_) {
        const auto first = std::find_if(text.begin(), text.end(), [](char c) { return !IsBlankOrControl(c); });
        text.remove_prefix(static_cast<std::size_t>(first - text.begin()));
        started_ = !text.empty();
    }
    kept_.append(text.substr(0, keep_ - std::min(keep_, kept_.size())));
    const auto last = std::find_if(text.rbegin(), text.rend(), [](char c) { return !IsBlankOrControl(c); });
    if (last != text.rend())
        end_ = at_ + static_cast<std::uint64_t>(text.rend() - last);
    at_ += text.size();
    return text;
}

void PieceText::Reset()
{
    decoder_.Reset();
    started_ = false;
    at_ = end_ = 0;
    kept_.clear();
}

std::string PieceEncoder::Feed(std::string_view piece)
{
    if (carried_.size() + piece.size() < 3) {
        carried_.append(piece);
        return {};
    }
    const std::size_t first = carried_.empty() ? 0 : 3 - carried_.size();
    std::string encoded = EncodeLine(carried_.append(piece.substr(0, first)));
    piece.remove_prefix(first);
    const std::size_t whole = piece.size() / 3 * 3;
    encoded += EncodeLine(piece.substr(0, whole));
    carried_.assign(piece.substr(whole));
    return encoded;
}

std::string PieceEncoder::Finish()
{
    std::string last = EncodeLine(carried_);
    carried_.clear();
    return last;
}

Lead DecodeLead(std::string_view line) noexcept
{
    Lead lead{};
    const char* p = line.data();
    // The usual line: three groups without "=" whose first and seventh bytes are no
    // blanks, so nothing is trimmed from the front and the text goes on past the lead.
    if (line.size() >= 12 && !((p[2] == '=') | (p[3] == '=') | (p[6] == '=') | (p[7] == '=') | (p[10] == '=') |
                               (p[11] == '='))) {
        // Built in a register: bytes written one by one and read back whole would stall.
        const std::uint64_t first = GroupValue(p), second = GroupValue(p + 4), third = GroupValue(p + 8);
        const std::uint64_t bigEndian = first << 32 | second << 8 | third >> 16; // bytes 1-7, the first on top
        const std::uint64_t bytes = __builtin_bswap64(bigEndian << 8);          // in memory order
        if (!IsBlankOrControl(static_cast<char>(bytes)) && !IsBlankOrControl(static_cast<char>(bytes >> 48))) {
            std::memcpy(lead.bytes, &bytes, sizeof lead.bytes);
            lead.size = kLeadSize;
            return lead;
        }
    }
    // Any other line, group by group: "=" may close any of them, and blanks at the
    // front shift the positions.
    for (std::size_t at = 0; at + 4 <= line.size(); at += 4) {
        char bytes[3];
        const std::size_t count = DecodeGroup(p + at, bytes);
        for (std::size_t i = 0; i < count; ++i) {
            const char c = bytes[i];
            if (lead.size == kLeadSize) {
                // A later byte that is no blank keeps the lead's own blank tail.
                if (!IsBlankOrControl(c))
                    return lead;
            } else if (lead.size > 0 || !IsBlankOrControl(c)) {
                lead.bytes[lead.size++] = c;
                if (lead.size == kLeadSize && !IsBlankOrControl(c))
                    return lead;
            }
        }
    }
    // The text ends within the lead or after blanks only: they are trimmed.
    while (lead.size > 0 && IsBlankOrControl(lead.bytes[lead.size - 1]))
        --lead.size;
    return lead;
}

std::string DecodeLine(std::string_view line)
{
    if (line.size() % 4 != 0)
        throw DecodeError();
    std::string out;
    AppendDecodedGroups(line, out);
    return out;
}

LeadFilter::LeadFilter(std::string_view lead) noexcept
{
    std::memcpy(&lead_, lead.data(), kLeadSize);
    lead_ &= kLeadMask;
    const auto byte = [&](std::size_t i) { return static_cast<std::uint32_t>(static_cast<unsigned char>(lead[i])); };
    // The 6-bit values that the first, second, fourth and seventh bytes fill alone,
    // the separator (the fifth byte) aside.
    const std::uint32_t values[] = {byte(0) >> 2, (byte(0) & 3) << 4 | byte(1) >> 4, (byte(1) & 15) << 2 | byte(2) >> 6,
                                    byte(2) & 63, byte(3) >> 2};
    for (std::size_t i = 0; i < std::size(values); ++i) {
        key_ |= std::uint64_t{static_cast<unsigned char>(kAlphabet[values[i]])} << (8 * i);
        mask_ |= std::uint64_t{0xFF} << (8 * i);
        usable_ = usable_ && values[i] != 0;
    }
    key_ |= std::uint64_t{static_cast<unsigned char>(kAlphabet[byte(5) & 63])} << 56;
    mask_ |= std::uint64_t{0xFF} << 56;
    ninth_ = kAlphabet[byte(6) >> 2];
    usable_ = usable_ && (byte(5) & 63) != 0 && (byte(6) >> 2) != 0;
}

std::array<EncodedRun, 3> EncodedRuns(std::string_view fragment)
{
    std::array<EncodedRun, 3> runs;
    if (fragment.size() < 2)
        return runs;
    // The characters whose value shows `known` under `mask`.
    const auto fitting = [](std::uint32_t mask, std::uint32_t known) {
        std::string chars;
        for (std::uint32_t value = 0; value < 64; ++value)
            if ((value & mask) == known)
                chars += kAlphabet[value];
        return chars;
    };
    for (std::size_t place = 0; place < 3; ++place) {
        // Character i holds bits [6i, 6i + 6) of its groups; the fragment's bits are
        // [8 place, 8 (place + size)), the bits around them zero in `encoded`.
        const std::size_t bits = 8 * (place + fragment.size());
        const std::size_t first = (8 * place + 5) / 6, end = bits / 6;
        const std::string encoded = EncodeLine(std::string(place, '\0').append(fragment));
        EncodedRun& run = runs[place];
        run.chars = encoded.substr(first, end - first);
        if (const std::size_t low = 6 * first - 8 * place; low > 0) // the fragment's first bits
            run.before = fitting((1u << low) - 1, Value(encoded[first - 1]));
        if (const std::size_t high = bits - 6 * end; high > 0) { // its last ones
            const std::uint32_t mask = ((1u << high) - 1) << (6 - high);
            run.after = fitting(mask, Value(encoded[end]) & mask);
        }
    }
    return runs;
}

} // namespace tervalia
