#include "platform/HiddenNames.h"

#include "platform/SettingsFile.h"

#include <QFile>

#include <fcntl.h>
#include <unistd.h>

namespace HiddenNames {

QSet<QByteArray> listed(const QString &folder)
{
    const SettingsFile::ReadResult read =
        SettingsFile::readBounded(folder + QStringLiteral("/.hidden"), 1024 * 1024, SettingsFile::Links::follow);
    QSet<QByteArray> names;
    if (read.state != SettingsFile::State::read)
        return names;
    for (const QByteArray &line : read.bytes.split('\n')) {
        const QByteArray name = line.endsWith('\r') ? line.chopped(1) : line;
        if (!name.isEmpty())
            names.insert(name);
    }
    return names;
}

bool isHidden(const QByteArray &path)
{
    const qsizetype slash = path.lastIndexOf('/');
    const QByteArray name = path.mid(slash + 1);
    if (name.isEmpty())
        return false;
    if (HiddenNames::isDotName(QFile::decodeName(name)))
        return true;
    // The folder through the descriptor's link: its path need not be UTF-8.
    const QByteArray folderPath = slash < 0 ? QByteArray(".") : slash == 0 ? QByteArray("/") : path.left(slash);
    const int folder = ::open(folderPath.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NONBLOCK);
    if (folder < 0)
        return false;
    const bool found = listed(QStringLiteral("/proc/self/fd/%1").arg(folder)).contains(name);
    ::close(folder);
    return found;
}

} // namespace HiddenNames
