#pragma once

#include "winkeys/WinLayoutBuildOptions.h"
#include "winkeys/WinLayoutID.h"

#include <QDir>
#include <QFile>
#include <QList>
#include <QString>
#include <QStringList>

namespace WinKeysTest {

inline QString ch(char32_t c)
{
    return QString::fromUcs4(&c, 1);
}

inline const WinLayoutBuildOptions isoBoth{MacKeyboardKind::iso, AltGrMode::bothOptions};
inline const WinLayoutBuildOptions isoRight{MacKeyboardKind::iso, AltGrMode::rightOptionOnly};
inline const WinLayoutBuildOptions ansiBoth{MacKeyboardKind::ansi, AltGrMode::bothOptions};
inline const QList<WinLayoutID> allLayouts{WinLayoutID::turkishQ, WinLayoutID::turkishF,
                                           WinLayoutID::usEnglish};

// Stand-in settings programs: PATH holds only `folder` with the named executables, and
// XDG_CURRENT_DESKTOP is `desktop`; both come back when it goes.
class StandInPrograms
{
public:
    StandInPrograms() : m_path(qgetenv("PATH")), m_desktop(qgetenv("XDG_CURRENT_DESKTOP")) {}
    ~StandInPrograms()
    {
        qputenv("PATH", m_path);
        qputenv("XDG_CURRENT_DESKTOP", m_desktop);
    }
    StandInPrograms(const StandInPrograms &) = delete;
    StandInPrograms &operator=(const StandInPrograms &) = delete;

    // `notExecutable` are written too, without the execute bit.
    void use(const QString &folder, const QByteArray &desktop, const QStringList &programs,
             const QStringList &notExecutable = {})
    {
        QDir(folder).removeRecursively();
        QDir().mkpath(folder);
        for (const QString &name : programs + notExecutable) {
            QFile file(folder + QLatin1Char('/') + name);
            if (file.open(QIODevice::WriteOnly))
                file.write("#!/bin/sh\nexit 0\n");
            file.close();
            file.setPermissions(notExecutable.contains(name)
                                    ? QFile::ReadOwner | QFile::WriteOwner
                                    : QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        }
        qputenv("PATH", QFile::encodeName(folder));
        qputenv("XDG_CURRENT_DESKTOP", desktop);
    }

private:
    QByteArray m_path;
    QByteArray m_desktop;
};

} // namespace WinKeysTest
