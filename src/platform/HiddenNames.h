#pragma once

#include <QByteArray>
#include <QSet>
#include <QString>
#include <QStringView>

// Which names the desktop's file managers hide: those that begin with a dot, and those a folder's
// ".hidden" file lists.
namespace HiddenNames {

// A name hidden by its own look: it begins with a dot.
inline bool isDotName(QStringView name)
{
    return name.startsWith(u'.');
}

// The names a folder's ".hidden" file lists, one a line, as bytes (a name need not be UTF-8).
// Empty without one (or with one over 1 MiB, or one that is no regular file). `folder` may be an
// open folder's "/proc/self/fd/<n>".
QSet<QByteArray> listed(const QString &folder);

// Whether the entry at `path` is hidden: by its name, or by its folder's ".hidden" file (the
// folder opened by its bytes, which need not be UTF-8).
bool isHidden(const QByteArray &path);

} // namespace HiddenNames
