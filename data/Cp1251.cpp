#include "Cp1251.h"

#include <QHash>
#include <QStringDecoder>

#include <array>

namespace tervalia::cp1251 {
namespace {

struct Tables {
    std::array<char16_t, 256> unicode{};
    std::array<std::string, 256> utf8;
    QHash<char16_t, char> bytes;

    Tables()
    {
        QByteArray all(256, '\0');
        for (int i = 0; i < 256; ++i)
            all[i] = static_cast<char>(i);
        QStringDecoder decoder("windows-1251");
        const QString decoded = decoder.decode(all);
        Q_ASSERT(decoded.size() == 256 && !decoder.hasError());
        for (int i = 0; i < 256; ++i) {
            const QChar c = decoded.at(i);
            unicode[static_cast<std::size_t>(i)] = c.unicode();
            utf8[static_cast<std::size_t>(i)] = QString(c).toStdString();
            bytes.insert(c.unicode(), static_cast<char>(i));
        }
    }
};

const Tables& Table()
{
    static const Tables tables;
    return tables;
}

} // namespace

QString ToUnicode(std::string_view bytes)
{
    const auto& table = Table().unicode;
    QString text(static_cast<qsizetype>(bytes.size()), Qt::Uninitialized);
    QChar* out = text.data();
    for (const char b : bytes)
        *out++ = QChar(table[static_cast<unsigned char>(b)]);
    return text;
}

std::string ToUtf8(std::string_view bytes)
{
    const auto& table = Table().utf8;
    std::string text;
    text.reserve(bytes.size() * 2);
    for (const char b : bytes)
        text += table[static_cast<unsigned char>(b)];
    return text;
}

std::optional<std::string> FromUnicode(QStringView text, qsizetype* firstBad)
{
    const auto& table = Table().bytes;
    std::string bytes;
    bytes.reserve(static_cast<std::size_t>(text.size()));
    for (qsizetype i = 0; i < text.size(); ++i) {
        const auto found = table.constFind(text[i].unicode());
        if (found == table.cend()) {
            if (firstBad)
                *firstBad = i;
            return std::nullopt;
        }
        bytes += found.value();
    }
    return bytes;
}

bool CanEncode(QStringView text)
{
    return FromUnicode(text).has_value();
}

} // namespace tervalia::cp1251
