#pragma once
// Windows-1251 bytes to and from Qt's strings, for the window. The table is
// windows1251's, the same as Qt's (ICU's) windows-1251 decoder, so all 256 bytes
// decode; a character encodes only when it decodes back from some byte, never as "?"
// or 0x1A (as Qt's encoder would write it).

#include <QString>
#include <QStringView>

#include <optional>
#include <string>
#include <string_view>

namespace tervalia::cp1251 {

QString ToUnicode(std::string_view bytes);

// The bytes of `text`, or nothing when one of its characters has no Windows-1251 form.
std::optional<std::string> FromUnicode(QStringView text);

// Whether every character of `text` has a Windows-1251 form.
bool CanEncode(QStringView text);

} // namespace tervalia::cp1251
