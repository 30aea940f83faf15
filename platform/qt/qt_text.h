// Text between the program (Windows-1252 in std::string) and Qt (QString).
#pragma once

#include "platform/values/text.h"

#include <QFileInfo>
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

// The file of a picture or icon name: "~name" is a picture shipped with
// the program (looked for as given); a "*.wmf" name takes the PNG or SVG of
// that name. Empty when there is no such file (a directory is none).
// A picture by its name: one beginning with '~' is first looked for among
// the program's own pictures built into it (":/tarvel/<name>" in small
// letters, an ".ico" also as ".png"), then as a file; a ".wmf" is shown
// from a ".png" or ".svg" beside it.
inline QString pictureFile(const std::string& name)
{
    std::string n = name;
    if (!n.empty() && n[0] == '~') {
        n.erase(0, 1);
        const QString own = QStringLiteral(":/tarvel/") + toQString(n).toLower();
        if (QFileInfo(own).isFile()) return own;
        if (own.endsWith(QStringLiteral(".ico"))) {
            const QString png = own.left(own.size() - 4) + QStringLiteral(".png");
            if (QFileInfo(png).isFile()) return png;
        }
    }
    QString path = toQString(n);
    if (path.endsWith(QStringLiteral(".wmf"), Qt::CaseInsensitive)) {
        const QString stem = path.left(path.size() - 4);
        for (const char* ext : {".png", ".svg"})
            if (QFileInfo(stem + QLatin1String(ext)).isFile()) return stem + QLatin1String(ext);
        return {};
    }
    return QFileInfo(path).isFile() ? path : QString();
}

}  // namespace platform::qt
