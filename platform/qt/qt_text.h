// Text between the program (Windows-1252 in std::string) and Qt (QString).
#pragma once

#include "platform/system/paths.h"
#include "platform/values/text.h"

#include <QFileInfo>

#include <strings.h>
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

// The file of a picture or icon name. One beginning with '~' is first
// looked for among the pictures built into the program (":/tarvel/<name>"
// in small letters, an ".ico" also as ".png"); then the name is found as
// programResource finds it (as given, else beside the program); a "*.wmf"
// name takes the PNG or SVG of that name. Empty when there is no such file.
inline QString pictureFile(const std::string& name)
{
    if (!name.empty() && name[0] == '~') {
        const QString own = QStringLiteral(":/tarvel/") + toQString(name.substr(1)).toLower();
        if (QFileInfo(own).isFile()) return own;
        if (own.endsWith(QStringLiteral(".ico"))) {
            const QString png = own.left(own.size() - 4) + QStringLiteral(".png");
            if (QFileInfo(png).isFile()) return png;
        }
    }
    // Metafiles are drawn from a PNG or SVG of the same name.
    if (name.size() > 4 && strncasecmp(name.c_str() + name.size() - 4, ".wmf", 4) == 0) {
        const std::string stem = name.substr(0, name.size() - 4);
        for (const char* ext : {".png", ".svg"})
            if (auto file = programResource(stem + ext); !file.empty()) return QString::fromStdString(file.string());
        return {};
    }
    return QString::fromStdString(programResource(name).string());
}

}  // namespace platform::qt
