#include "contextmenu/FileManagerFormat.h"

#include "platform/AppPaths.h"

#include <QMap>

// --- FileManager-Actions (PCManFM-Qt, Caja) -----------------------------------------------

QString FileManagerActionsFormat::folder() const
{
    return AppPaths::dataHome() + QStringLiteral("/file-manager/actions");
}

QStringList FileManagerActionsFormat::desktopEntries() const
{
    return {QStringLiteral("pcmanfm-qt.desktop"), QStringLiteral("caja.desktop"), QStringLiteral("caja-browser.desktop")};
}

QStringList FileManagerActionsFormat::programs() const
{
    return {QStringLiteral("pcmanfm-qt"), QStringLiteral("caja")};
}

QList<FmFile> FileManagerActionsFormat::render(const QList<FmAction> &actions, const QString &extension) const
{
    QList<FmFile> files;
    // "<kind>:<submenu>" → item ids; in key order, so every run writes and lists them alike.
    QMap<QString, QStringList> menus;
    QMap<QString, QString> menuIcons;
    for (const FmAction &action : actions) {
        QString text = QStringLiteral("[Desktop Entry]\nType=Action\nName=") + fmKeyFileText(action.title) +
                       QLatin1Char('\n');
        if (!action.icon.isEmpty())
            text += QStringLiteral("Icon=") + fmKeyFileText(action.icon) + QLatin1Char('\n');
        text += QStringLiteral("Profiles=main;\n");
        text += action.kind == 0 ? QStringLiteral("TargetContext=true\nTargetLocation=false\n")
                                 : QStringLiteral("TargetContext=false\nTargetLocation=true\n");
        text += QString::fromLatin1(fmKeyMarker) + QStringLiteral("\n\n[X-Action-Profile main]\nName=") +
                fmKeyFileText(action.title) + QStringLiteral("\nExec=") +
                fmExec(extension, action, QStringLiteral("%U")) + QLatin1Char('\n');
        if (!action.mimeTypes.isEmpty())
            text += QStringLiteral("MimeTypes=") + fmKeyFileList(action.mimeTypes) + QLatin1Char('\n');
        else if (action.filesOnly)
            text += QStringLiteral("MimeTypes=all/allfiles;\n");
        else
            text += action.kind == 0 ? QStringLiteral("MimeTypes=all/all;\n")
                                     : QStringLiteral("MimeTypes=inode/directory;\n");
        if (action.kind == 0)
            text += action.count == 1   ? QStringLiteral("SelectionCount==1\n")
                    : action.count == 2 ? QStringLiteral("SelectionCount=>1\n")
                                        : QStringLiteral("SelectionCount=>0\n");
        files.append({fmId(action) + QStringLiteral(".desktop"), text.toUtf8(), 0644, 1});
        if (!action.submenu.isEmpty()) {
            const QString menu = QString::number(action.kind) + QLatin1Char(':') + action.submenu;
            menus[menu].append(fmId(action));
            menuIcons[menu] = action.submenuIcon;
        }
    }
    for (auto it = menus.cbegin(); it != menus.cend(); ++it) {
        const QString kind = it.key().section(QLatin1Char(':'), 0, 0);
        const QString title = it.key().section(QLatin1Char(':'), 1);
        const QString id = fmPrefix + kind +
                           (title == fmNewMenu ? QStringLiteral("-menu-new") : QStringLiteral("-menu-open"));
        QString text =
            QStringLiteral("[Desktop Entry]\nType=Menu\nName=") + fmKeyFileText(title) + QLatin1Char('\n');
        if (!menuIcons.value(it.key()).isEmpty())
            text += QStringLiteral("Icon=") + menuIcons.value(it.key()) + QLatin1Char('\n');
        text += QStringLiteral("ItemsList=") + it.value().join(QLatin1Char(';')) + QStringLiteral(";\n");
        text += kind == QLatin1String("0") ? QStringLiteral("TargetContext=true\nTargetLocation=false\n")
                                           : QStringLiteral("TargetContext=false\nTargetLocation=true\n");
        text += QString::fromLatin1(fmKeyMarker) + QLatin1Char('\n');
        files.append({id + QStringLiteral(".desktop"), text.toUtf8(), 0644, int(it.value().size())});
    }
    return files;
}

// --- Dolphin ------------------------------------------------------------------------------

QString DolphinFormat::folder() const
{
    return AppPaths::dataHome() + QStringLiteral("/kio/servicemenus");
}

QStringList DolphinFormat::desktopEntries() const
{
    return {QStringLiteral("org.kde.dolphin.desktop")};
}

QStringList DolphinFormat::programs() const
{
    return {QStringLiteral("dolphin")};
}

// Dolphin tells a selected folder from the view's background by nothing: the items menu's
// commands go to every selection (for a folder they act on it), "Yeni" to folders.
QList<FmFile> DolphinFormat::render(const QList<FmAction> &actions, const QString &extension) const
{
    struct Group
    {
        QString file;
        QString submenu;
        QString mime;
        QList<FmAction> actions;
    };
    QList<Group> groups = {
        {fmPrefix + QStringLiteral("menu.desktop"), {}, QStringLiteral("all/all;"), {}},
        {fmPrefix + QStringLiteral("open-with.desktop"), fmOpenWithMenu, QStringLiteral("all/allfiles;"), {}},
        {fmPrefix + QStringLiteral("new.desktop"), fmNewMenu, QStringLiteral("inode/directory;"), {}}};
    for (const FmAction &action : actions) {
        if (action.count == 2)
            continue;
        // A service menu's types are the whole file's: an application for some types has one of
        // its own, and Dolphin puts it into the submenu of the same name.
        if (!action.mimeTypes.isEmpty())
            groups.append({fmPrefix + QStringLiteral("open-with-") + action.key + QStringLiteral(".desktop"),
                           action.submenu, fmKeyFileList(action.mimeTypes), {action}});
        else if (action.submenu == fmNewMenu)
            groups[2].actions.append(action);
        else if (action.submenu == fmOpenWithMenu)
            groups[1].actions.append(action);
        else if (action.kind == 0)
            groups[0].actions.append(action);
    }
    QList<FmFile> files;
    for (const Group &group : groups) {
        if (group.actions.isEmpty())
            continue;
        QStringList ids;
        for (const FmAction &action : group.actions)
            ids.append(QString::number(action.kind) + QLatin1Char('-') + action.key);
        QString text =
            QStringLiteral(
                "[Desktop "
                "Entry]\nType=Service\nName=Tessaran\nX-KDE-ServiceTypes=KonqPopupMenu/Plugin\nMimeType=") +
            group.mime + QStringLiteral("\nActions=") + ids.join(QLatin1Char(';')) +
            QStringLiteral(";\nX-KDE-Priority=TopLevel\n");
        if (!group.submenu.isEmpty())
            text += QStringLiteral("X-KDE-Submenu=") + fmKeyFileText(group.submenu) + QLatin1Char('\n');
        text += QString::fromLatin1(fmKeyMarker) + QLatin1Char('\n');
        for (qsizetype i = 0; i < group.actions.size(); ++i) {
            const FmAction &action = group.actions.at(i);
            text += QStringLiteral("\n[Desktop Action ") + ids.at(i) + QStringLiteral("]\nName=") +
                    fmKeyFileText(action.title) + QLatin1Char('\n');
            if (!action.icon.isEmpty())
                text += QStringLiteral("Icon=") + fmKeyFileText(action.icon) + QLatin1Char('\n');
            text +=
                QStringLiteral("Exec=") + fmExec(extension, action, QStringLiteral("%U")) + QLatin1Char('\n');
        }
        // Service menus in the user's folder are read only when executable.
        files.append({group.file, text.toUtf8(), 0755, int(group.actions.size())});
    }
    return files;
}

// --- Nemo ---------------------------------------------------------------------------------

QString NemoFormat::folder() const
{
    return AppPaths::dataHome() + QStringLiteral("/nemo/actions");
}

QStringList NemoFormat::desktopEntries() const
{
    return {QStringLiteral("nemo.desktop")};
}

QStringList NemoFormat::programs() const
{
    return {QStringLiteral("nemo")};
}

// Nemo has no submenus in an action file: the menu's name leads the title. Its paths are put
// into the line as text between the quotes; URLs, which hold no quote, newline or other
// byte, come through exactly. The background's folder can only come as a path (%P).
QList<FmFile> NemoFormat::render(const QList<FmAction> &actions, const QString &extension) const
{
    QList<FmFile> files;
    for (const FmAction &action : actions) {
        const QString title =
            action.submenu.isEmpty() ? action.title : action.submenu + QStringLiteral(": ") + action.title;
        // Nemo fills its field codes into the name too ("%N" is the selected file's).
        QString text = QStringLiteral("[Nemo Action]\nActive=true\nName=") +
                       fmKeyFileText(QString(title).replace(QLatin1Char('%'), QStringLiteral("%%"))) +
                       QLatin1Char('\n');
        text += QStringLiteral("Comment=Tessaran\n");
        if (!action.icon.isEmpty())
            text += QStringLiteral("Icon-Name=") + fmKeyFileText(action.icon) + QLatin1Char('\n');
        text += QStringLiteral("Exec=") +
                fmExec(extension, action, action.kind == 0 ? QStringLiteral("%U") : QStringLiteral("%P")) +
                QLatin1Char('\n');
        text += action.kind == 1    ? QStringLiteral("Selection=none\n")
                : action.count == 1 ? QStringLiteral("Selection=s\n")
                : action.count == 2 ? QStringLiteral("Selection=m\n")
                                    : QStringLiteral("Selection=notnone\n");
        // Nemo shows an action whose extensions or types match: the types alone, where given.
        if (!action.mimeTypes.isEmpty())
            text += QStringLiteral("Mimetypes=") + fmKeyFileList(action.mimeTypes) + QLatin1Char('\n');
        else
            text += action.filesOnly ? QStringLiteral("Extensions=nodirs;\n") : QStringLiteral("Extensions=any;\n");
        text += QStringLiteral("Quote=double\n") + QString::fromLatin1(fmKeyMarker) + QLatin1Char('\n');
        files.append({fmId(action) + QStringLiteral(".nemo_action"), text.toUtf8(), 0644, 1});
    }
    return files;
}

