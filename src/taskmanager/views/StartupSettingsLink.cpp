#include "taskmanager/views/StartupSettingsLink.h"

#include "platform/Workspace.h"

#include <QDir>
#include <QFileInfo>

namespace {

// The folder, or the nearest folder above it that is there: what opens one opens the other.
QString existingFolder(const QString &folder)
{
    QString at = QDir::cleanPath(folder);
    while (!at.isEmpty() && !QFileInfo(at).isDir()) {
        const QString up = QFileInfo(at).path();
        if (up == at)
            return {};
        at = up;
    }
    return at;
}

} // namespace

namespace StartupSettingsLink {

StartupSettings find(Workspace &workspace, const QString &autostartFolder)
{
    const QString probe = autostartFolder.isEmpty() ? QString() : existingFolder(autostartFolder);
    const bool folderOpens = !probe.isEmpty() && workspace.defaultApplication(probe).has_value();
    return StartupSettings::find(StartupSettings::currentDesktops(), autostartFolder, folderOpens);
}

void open(const StartupSettings &settings, Workspace &workspace)
{
    switch (settings.kind) {
    case StartupSettings::Kind::none:
        return;
    case StartupSettings::Kind::program:
        if (const auto error = workspace.launch({settings.program}))
            workspace.reportFailure(QStringLiteral("Oturum ayarları açılamadı: ") + *error);
        return;
    case StartupSettings::Kind::folder: {
        QDir().mkpath(settings.folder);
        const auto app = workspace.defaultApplication(settings.folder);
        if (!app) {
            workspace.reportFailure(QStringLiteral("Klasörleri açacak bir dosya yöneticisi yok."));
            return;
        }
        workspace.open({settings.folder}, *app, {});
        return;
    }
    }
}

} // namespace StartupSettingsLink
