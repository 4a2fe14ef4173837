#include "programs/PackageNames.h"

#include <QRegularExpression>
#include <QStringList>

namespace PackageNames {

bool isFlatpakID(const QString &id)
{
    if (id.isEmpty() || id.size() > 255)
        return false;
    const QStringList segments = id.split(QLatin1Char('.'));
    if (segments.size() < 3)
        return false;
    for (qsizetype i = 0; i < segments.size(); ++i) {
        const QString &segment = segments.at(i);
        if (segment.isEmpty() || segment.front().isDigit())
            return false;
        for (const QChar c : segment) {
            const char16_t u = c.unicode();
            const bool ok = (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') ||
                            (u >= u'0' && u <= u'9') || u == u'_' || (u == u'-' && i == segments.size() - 1);
            if (!ok)
                return false;
        }
    }
    return true;
}

bool isDebianPackage(const QString &name)
{
    // Anchored as a whole: "$" alone would let a trailing newline through.
    static const QRegularExpression grammar(
        QRegularExpression::anchoredPattern(QStringLiteral("[a-z0-9][a-z0-9+.-]+(:[a-z0-9][a-z0-9-]*)?")));
    return grammar.match(name).hasMatch();
}

QString shown(const QString &name)
{
    QString out = name;
    for (QChar &c : out) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            c = QChar(0xfffd);
    }
    return out;
}

} // namespace PackageNames
