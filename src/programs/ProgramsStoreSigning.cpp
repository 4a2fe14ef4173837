#include "platform/Dispatch.h"
#include "platform/StaticCode.h"
#include "platform/SystemSettings.h"
#include "programs/DebianPackages.h"
#include "programs/DesktopApps.h"
#include "programs/ProgramFormat.h"
#include "programs/ProgramsStore.h"

#include <QFile>
#include <QPointer>
#include <cerrno>
#include <dirent.h>
#include <sys/stat.h>

// Who vouches for an application, and the privacy database the containers hide behind.

ProgramsStore::SigningInfo ProgramsStore::signingInfo(const QString &path)
{
    const auto information = StaticCode::signingInformation(path);
    if (!information)
        return {};
    SigningInfo info;
    info.teamID = information->teamIdentifier;
    if (!information->certificates || information->certificates->isEmpty() ||
        !information->certificates->first()) {
        info.developer = QStringLiteral("İmzasız / yerel imza");
        return info;
    }
    info.developer = ProgramFormat::developerName(*information->certificates->first());
    return info;
}

ProgramsStore::SigningInfo ProgramsStore::signingInfo(const ProgramInfo &app, const ProgramsRoots &roots)
{
    if (auto vouched = DesktopApps::signature(app, roots))
        return SigningInfo{std::move(vouched), std::nullopt};
    return signingInfo(app.path);
}

bool ProgramsStore::privacyDatabaseExists(const QString &home)
{
    struct stat info
    {
    };
    const QByteArray folder =
        QFile::encodeName(home + QStringLiteral("/Library/Application Support/com.apple.TCC"));
    return ::lstat(folder.constData(), &info) == 0;
}

bool ProgramsStore::probeFullDiskAccess(const QString &home)
{
    const QByteArray folder =
        QFile::encodeName(home + QStringLiteral("/Library/Application Support/com.apple.TCC"));
    DIR *dir = ::opendir(folder.constData());
    if (!dir)
        return false;
    errno = 0;
    while (::readdir(dir)) {
    }
    const bool listed = errno == 0;
    ::closedir(dir);
    return listed;
}

void ProgramsStore::openFullDiskAccessSettings()
{
    SystemSettings::open(
        QStringLiteral("x-apple.systempreferences:com.apple.preference.security?Privacy_AllFiles"));
}

void ProgramsStore::querySignatures()
{
    if (m_signing)
        return;
    QHash<QString, QString> packages; // path -> package
    for (const ProgramInfo &app : std::as_const(m_apps)) {
        if (app.package && !app.flatpakID && !m_signatures.contains(app.path))
            packages.insert(app.path, *app.package);
    }
    if (packages.isEmpty())
        return;
    m_signing = true;
    publish();
    const ProgramsRoots roots = m_roots;
    QPointer<ProgramsStore> self(this);
    Dispatch::globalAsync([self, packages, roots] {
        QStringList names = packages.values();
        names.removeDuplicates();
        const QHash<QString, QString> signatures = DebianPackages::packageSignatures(names, roots);
        QHash<QString, QString> byPath;
        for (auto it = packages.cbegin(); it != packages.cend(); ++it)
            byPath.insert(it.key(), signatures.value(it.value(), QStringLiteral("dpkg paketi")));
        Dispatch::mainAsync([self, byPath] {
            if (!self)
                return;
            for (auto it = byPath.cbegin(); it != byPath.cend(); ++it) {
                if (!self->m_signatures.contains(it.key()))
                    self->m_signatures.insert(it.key(), it.value());
            }
            self->m_signing = false;
            self->publish();
        });
    });
}
