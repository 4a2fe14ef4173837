#include "sdk/SdkInstall.h"

#include "platform/FileSystem.h"

namespace SdkVersion {

bool plainLess(const QString &a, const QString &b)
{
    return a.normalized(QString::NormalizationForm_C).toUcs4() <
           b.normalized(QString::NormalizationForm_C).toUcs4();
}

QList<qint64> parts(const QString &text)
{
    QString rest = text;
    if (rest.startsWith(QLatin1Char('v')) || rest.startsWith(QLatin1String("go"))) {
        qsizetype i = 0;
        while (i < rest.size() && rest.at(i).isLetter())
            ++i;
        rest = rest.mid(i);
    }
    QStringList runs;
    QString run;
    for (const QChar c : rest) {
        if (c.isNumber())
            run += c;
        else if (!run.isEmpty())
            runs << std::exchange(run, QString());
    }
    if (!run.isEmpty())
        runs << run;
    QList<qint64> result;
    for (qsizetype i = 0; i < runs.size() && i < 4; ++i) {
        const QString &r = runs.at(i);
        const bool ascii = std::all_of(
            r.begin(), r.end(), [](QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); });
        bool ok = false;
        const qint64 value = r.toLongLong(&ok, 10);
        if (ascii && ok)
            result << value;
    }
    return result;
}

bool isNewer(const QString &a, const QString &than)
{
    const QList<qint64> x = parts(a);
    const QList<qint64> y = parts(than);
    for (qsizetype i = 0; i < std::max(x.size(), y.size()); ++i) {
        const qint64 p = i < x.size() ? x.at(i) : -1;
        const qint64 q = i < y.size() ? y.at(i) : -1;
        if (p != q)
            return p > q;
    }
    if (a == than)
        return false;
    return plainLess(than, a);
}

QString javaMajor(const QString &text)
{
    const QList<qint64> p = parts(text);
    if (p.isEmpty())
        return text;
    return QString::number(p.at(0) == 1 && p.size() > 1 ? p.at(1) : p.at(0));
}

} // namespace SdkVersion

bool SdkInstall::precedes(const SdkInstall &other) const
{
    if (version == other.version)
        return SdkVersion::plainLess(SdkTools::rawValue(tool), SdkTools::rawValue(other.tool));
    return SdkVersion::isNewer(version, other.version);
}

SdkRoots SdkRoots::forHome(const QString &home)
{
    return SdkRoots{home, FileSystem::systemPath(QStringLiteral("/")),
                    {FileSystem::systemPath(QStringLiteral("/opt/homebrew")),
                     FileSystem::systemPath(QStringLiteral("/usr/local"))}};
}
