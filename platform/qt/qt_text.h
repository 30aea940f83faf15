// Text between the program (Windows-1252 in std::string) and Qt (QString).
#pragma once

#include "platform/values/text.h"

#include <QString>

namespace platform::qt {

inline QString toQString(const std::string& cp1252)
{
    std::string utf8 = toUtf8(cp1252);
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

inline std::string fromQString(const QString& s)
{
    QByteArray utf8 = s.toUtf8();
    return fromUtf8(std::string_view(utf8.constData(), static_cast<std::size_t>(utf8.size())));
}

}  // namespace platform::qt
