// The templates and pinned applications of the context-menu store: what the settings page's
// panels change.
#include "contextmenu/ContextMenuStore.h"

#include "contextmenu/FileManagerActions.h"
#include "platform/Dialogs.h"
#include "platform/Dispatch.h"
#include "platform/FileSystem.h"
#include "platform/ToolPaths.h"
#include "platform/Workspace.h"
#include "shared/AppDisplayName.h"

#include <QPointer>
#include <QUrl>

void ContextMenuStore::addTemplates()
{
    Dialogs::OpenPanel panel;
    panel.title = QStringLiteral("Şablon ekle");
    panel.prompt = QStringLiteral("Ekle");
    panel.allowsMultipleSelection = true;
    panel.canChooseFiles = true;
    panel.canChooseDirectories = false;
    const std::optional<QStringList> chosen = m_dialogs.runOpenPanel(panel);
    if (!chosen)
        return;
    for (const QString &file : *chosen) {
        const UserTemplates::Imported imported = UserTemplates::add(file, templatesDirectory());
        if (imported.error)
            setLastError(QStringLiteral("Şablon eklenemedi: ") + imported.error->message);
    }
    reloadTemplates();
}

void ContextMenuStore::renameTemplate(const QString &fileName, const QString &title)
{
    const std::optional<QString> newName = UserTemplates::newFileName(title, fileName);
    if (!newName)
        return;
    // Names compare as text: a precomposed letter equals its decomposed form.
    if (newName->normalized(QString::NormalizationForm_C) ==
        fileName.normalized(QString::NormalizationForm_C))
        return;
    const QString folder = templatesDirectory();
    const QString target = folder + QLatin1Char('/') + *newName;
    if (FileSystem::exists(target)) {
        setLastError(QStringLiteral("“") + *newName + QStringLiteral("” adında bir şablon zaten var."));
        return;
    }
    if (auto error = FileSystem::renameNoReplace(folder + QLatin1Char('/') + fileName, target))
        setLastError(QStringLiteral("Yeniden adlandırılamadı: ") + error->message);
    reloadTemplates();
}

void ContextMenuStore::deleteTemplate(const QString &fileName)
{
    QPointer<ContextMenuStore> guard(this);
    m_workspace.recycle({templatesDirectory() + QLatin1Char('/') + fileName},
                                [guard](const std::optional<QString> &error) {
                                    Dispatch::mainAsync([guard, error] {
                                        if (!guard)
                                            return;
                                        if (error)
                                            guard->setLastError(QStringLiteral("Silinemedi: ") + *error);
                                        guard->reloadTemplates();
                                    });
                                });
}

void ContextMenuStore::revealTemplatesFolder()
{
    const QString folder = templatesDirectory();
    FileSystem::makePath(folder);
    m_workspace.openURL(QUrl::fromLocalFile(folder).toString(), true, {});
}

void ContextMenuStore::openActionSettings(FileManagerFormat format)
{
    if (format == FileManagerFormat::fileManagerActions) {
        const QString tool = ToolPaths::path(QStringLiteral("caja-actions-config-tool"));
        if (FileSystem::isExecutableFile(tool)) {
            if (const std::optional<QString> error = m_workspace.launch({tool}))
                setLastError(*error);
            return;
        }
    }
    const QString folder = FileManagerActions::folder(format);
    FileSystem::makePath(folder);
    m_workspace.openURL(QUrl::fromLocalFile(folder).toString(), true, {});
}

void ContextMenuStore::addPinnedApps()
{
    Dialogs::ApplicationPanel panel;
    panel.title = QStringLiteral("Birlikte Aç menüsüne program ekle");
    panel.prompt = QStringLiteral("Ekle");
    panel.allowsMultipleSelection = true;
    panel.opensFiles = true;
    const std::optional<QStringList> chosen = m_dialogs.runApplicationPanel(panel);
    if (!chosen)
        return;
    for (const QString &path : *chosen) {
        const QList<PinnedApp> &pinnedApps = config().pinnedApps;
        const bool pinned = std::any_of(pinnedApps.cbegin(), pinnedApps.cend(),
                                        [&path](const PinnedApp &app) { return app.path == path; });
        if (pinned)
            continue;
        const QString name = path.endsWith(QLatin1String(".desktop"))
                                 ? m_workspace.applicationName(path)
                                 : AppDisplayName::fromBundleName(m_workspace.displayName(path));
        updateConfig([&path, &name](ContextMenuConfig &c) { c.pinnedApps.append(PinnedApp{path, name}); });
    }
}

void ContextMenuStore::removePinnedApp(const PinnedApp &app)
{
    updateConfig([&app](ContextMenuConfig &c) { c.pinnedApps.removeAll(app); });
}
