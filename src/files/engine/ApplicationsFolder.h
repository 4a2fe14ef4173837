#pragma once

#include "files/engine/FileItem.h"
#include "platform/DesktopEntry.h"

#include <QList>
#include <QString>

// The desktop's applications folders, shown as its menu shows them: each program by its
// (Turkish) name; what the menu does not list hidden like dot-files (entries it leaves out, the
// files beside them that are no program, such as the MIME cache, and folders of programs it does
// not list, such as the screensavers' hacks). Any thread.
class ApplicationsFolder
{
public:
    explicit ApplicationsFolder(XdgDirs dirs);

    // Whether `folder` is one of the applications folders or lies inside one.
    bool contains(const QString &folder) const;
    // Gives the programs among the entries of such a folder their names and hides the rest; true
    // when any program was named.
    bool showPrograms(QList<FileItemPtr> &items) const;

private:
    bool listsAnyIn(const QString &folder, int depth) const;

    XdgDirs m_dirs;
};
