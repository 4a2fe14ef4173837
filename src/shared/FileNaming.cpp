#include "shared/FileNaming.h"

namespace FileNaming {

Parts split(const QString &fileName)
{
    // Only the last path component carries an extension.
    const qsizetype slash = fileName.lastIndexOf(QLatin1Char('/'));
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    // No dot in the last component, a trailing dot, or a dot that opens the component (".bashrc",
    // which would leave no stem): the name is all stem.
    if (dot <= slash + 1 || dot == fileName.size() - 1)
        return {fileName, std::nullopt};
    return {fileName.left(dot), fileName.mid(dot + 1)};
}

QString candidate(const QString &base, const std::optional<QString> &ext, int n)
{
    QString name = base;
    if (n >= 2)
        name += QLatin1String(" (") + QString::number(n) + QLatin1Char(')');
    if (ext)
        name += QLatin1Char('.') + *ext;
    return name;
}

QString uniqueName(const QString &base, const std::optional<QString> &ext,
                   const std::function<bool(const QString &)> &exists)
{
    QString name = candidate(base, ext, 1);
    for (int n = 2; exists(name) && n <= maxCounter; ++n)
        name = candidate(base, ext, n);
    return name;
}

} // namespace FileNaming
