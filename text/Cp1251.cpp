#include "Cp1251.h"

#include "Windows1251.h"

namespace tervalia::cp1251 {

QString ToUnicode(std::string_view bytes)
{
    const auto& table = windows1251::Characters();
    QString text(static_cast<qsizetype>(bytes.size()), Qt::Uninitialized);
    QChar* out = text.data();
    for (const char b : bytes)
        *out++ = QChar(table[static_cast<unsigned char>(b)]);
    return text;
}

std::optional<std::string> FromUnicode(QStringView text)
{
    std::string bytes;
    bytes.reserve(static_cast<std::size_t>(text.size()));
    for (qsizetype i = 0; i < text.size(); ++i) {
        // A surrogate has no byte: no character beyond U+FFFF has one.
        const auto byte = windows1251::ByteOf(text[i].unicode());
        if (!byte)
            return std::nullopt;
        bytes += *byte;
    }
    return bytes;
}

bool CanEncode(QStringView text)
{
    return FromUnicode(text).has_value();
}

} // namespace tervalia::cp1251
