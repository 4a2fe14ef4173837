#include "contextmenu/FileManagerFormat.h"

#include "platform/AppPaths.h"
#include "platform/FileSystem.h"

#include <QMap>
#include <QPair>
#include <QSet>

namespace {

const QByteArray fmScriptMarker = "# tessaran-action";

// A script's name is its title; "/" cannot be part of a name.
QString fmScriptName(const QString &title)
{
    QString name = title;
    name.replace(QLatin1Char('/'), QChar(0x2215));
    if (name.startsWith(QLatin1Char('.')))
        name.prepend(QChar(0x2024));
    return name;
}

} // namespace

QString NautilusFormat::folder() const
{
    return AppPaths::dataHome() + QStringLiteral("/nautilus/scripts");
}

QStringList NautilusFormat::desktopEntries() const
{
    return {QStringLiteral("org.gnome.Nautilus.desktop")};
}

QStringList NautilusFormat::programs() const
{
    return {QStringLiteral("nautilus")};
}

QStringList NautilusFormat::subfolders() const
{
    return {QString(), fmNewMenu + QLatin1Char('/'), fmOpenWithMenu + QLatin1Char('/')};
}

bool NautilusFormat::isOurs(const QString &, const QByteArray &bytes) const
{
    return bytes.startsWith(QByteArray("#!/bin/sh\n" + fmScriptMarker + ':'));
}

// Nautilus passes the selection as arguments (no shell between) and shows scripts for the
// selection and the background alike: no arguments means the background of the folder named by
// NAUTILUS_SCRIPT_CURRENT_URI.
QList<FmFile> NautilusFormat::render(const QList<FmAction> &actions, const QString &extension) const
{
    QMap<QString, QPair<bool, bool>> kinds; // key → (items, background)
    QList<FmAction> unique;
    for (const FmAction &action : actions) {
        // A script shows for every file: an application for some types would show for all.
        if (action.count == 2 || !action.mimeTypes.isEmpty())
            continue;
        const QString key = action.submenu + QLatin1Char('/') + action.key;
        auto &k = kinds[key];
        if (!k.first && !k.second)
            unique.append(action);
        (action.kind == 0 ? k.first : k.second) = true;
    }
    QList<FmFile> files;
    QSet<QString> taken;
    for (const FmAction &action : unique) {
        const auto [items, background] = kinds.value(action.submenu + QLatin1Char('/') + action.key);
        FmAction item = action;
        item.kind = 0;
        FmAction folder = action;
        folder.kind = 1;
        const auto line = [&](const FmAction &a, const QString &paths) -> QString {
            QStringList words;
            for (const QString &arg : fmArgs(extension, a))
                words.append(fmShellQuote(arg));
            return QStringLiteral("exec ") + words.join(QLatin1Char(' ')) + QLatin1Char(' ') + paths +
                   QLatin1Char('\n');
        };
        QString text =
            QStringLiteral("#!/bin/sh\n") + QString::fromLatin1(fmScriptMarker) +
            QStringLiteral(": written by Tessaran from its context menu; rewritten and removed with it.\n");
        const QString here = QStringLiteral("\"${NAUTILUS_SCRIPT_CURRENT_URI:-.}\"");
        if (items && background) {
            text +=
                QStringLiteral("if [ $# -eq 0 ]; then\n    ") + line(folder, here) + QStringLiteral("fi\n");
            text += line(item, QStringLiteral("\"$@\""));
        } else if (items) {
            text += line(item, QStringLiteral("\"$@\""));
        } else {
            // "Yeni" on one selected folder creates in it, as on that folder's background.
            text += QStringLiteral("if [ $# -eq 1 ] && [ -d \"$1\" ]; then\n    ") +
                    line(folder, QStringLiteral("\"$1\"")) + QStringLiteral("fi\n") + line(folder, here);
        }
        QString name = fmScriptName(action.title);
        const QString folderName = action.submenu.isEmpty() ? QString() : action.submenu + QLatin1Char('/');
        for (int n = 2; taken.contains(folderName + name); ++n)
            name = fmScriptName(action.title) + QStringLiteral(" (%1)").arg(n);
        taken.insert(folderName + name);
        files.append({folderName + name, text.toUtf8(), 0755, 1});
    }
    return files;
}
