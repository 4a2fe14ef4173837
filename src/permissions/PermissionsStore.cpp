#include "permissions/PermissionsStore.h"

#include "app/CommandRunner.h"
#include "permissions/PermissionsFlags.h"
#include "permissions/PortalEntries.h"
#include "permissions/PrivacySwitches.h"
#include "permissions/TCCCatalog.h"
#include "permissions/TCCCommands.h"
#include "platform/AccessibilityTrust.h"
#include "platform/AppPaths.h"
#include "platform/Desktop.h"
#include "platform/Dispatch.h"
#include "platform/FileSystem.h"
#include "platform/LaunchArgs.h"
#include "platform/PortalPermissions.h"
#include "platform/PrivacyAccess.h"
#include "platform/PrivacySettings.h"
#include "platform/SystemSettings.h"
#include "platform/Workspace.h"
#include "programs/ProgramsStore.h"
#include "shared/AppDisplayName.h"

#include <QFileInfo>
#include <QUrl>
#include <dirent.h>

namespace {

const QString kStoreTCCFolder = QStringLiteral("Library/Application Support/com.apple.TCC");
const QString kStoreTCCRelative = kStoreTCCFolder + QStringLiteral("/TCC.db");
constexpr double kStoreResetTimeout = 10.0;

PermissionsStore::OwnStatus storeGrantedOrDenied(bool granted)
{
    return granted ? PermissionsStore::OwnStatus::granted : PermissionsStore::OwnStatus::denied;
}

} // namespace

PermissionsStore::PermissionsStore(Desktop &desktop, QObject *parent)
    : QObject(parent), m_utility(&Dispatch::globalAsync), m_desktop(desktop),
      m_userInitiated(&Dispatch::globalAsync)
{
}

QString PermissionsStore::label(OwnStatus status)
{
    switch (status) {
    case OwnStatus::granted:
        return QStringLiteral("Verildi");
    case OwnStatus::denied:
        return QStringLiteral("Verilmedi");
    case OwnStatus::notDetermined:
        return QStringLiteral("Sorulmadı");
    case OwnStatus::limited:
        return QStringLiteral("Sınırlı");
    case OwnStatus::notNeeded:
        return QStringLiteral("Gerekmiyor");
    }
    return {};
}

PermissionsStore::OwnStatus PermissionsStore::ruleA(int raw)
{
    if (raw == 3)
        return OwnStatus::granted;
    if (raw == 0)
        return OwnStatus::notDetermined;
    return OwnStatus::denied;
}

PermissionsStore::OwnStatus PermissionsStore::ruleB(int raw)
{
    if (raw == 0)
        return OwnStatus::notDetermined;
    if (raw == 1 || raw == 2)
        return OwnStatus::denied;
    return OwnStatus::granted;
}

PermissionsStore::OwnStatus PermissionsStore::ruleC(int raw)
{
    switch (raw) {
    case 3:
        return OwnStatus::granted;
    case 4:
        return OwnStatus::limited;
    case 0:
        return OwnStatus::notDetermined;
    default:
        return OwnStatus::denied;
    }
}

std::optional<QString> PermissionsStore::tccDBOverride()
{
    return LaunchArgs::value(PermissionsFlags::tccDb);
}

QString PermissionsStore::userDB()
{
    if (const auto override = tccDBOverride())
        return *override;
    return FileSystem::homePath(kStoreTCCRelative);
}

QString PermissionsStore::systemDB()
{
    return FileSystem::systemPath(QLatin1Char('/') + kStoreTCCRelative);
}

bool PermissionsStore::probeFullDiskAccess(const QString &home)
{
    return ProgramsStore::probeFullDiskAccess(home);
}

void PermissionsStore::setMessage(const std::optional<QString> &message)
{
    if (m_message == message)
        return;
    m_message = message;
    Q_EMIT changed();
}

void PermissionsStore::refreshOwn()
{
    using PA = PrivacyAccess::Resource;
    const QString unused = QStringLiteral("Kullanılmıyor");
    QList<OwnPermission> own{
        {QStringLiteral("kTCCServiceAccessibility"),
         AccessibilityTrust::permissionExists() ? storeGrantedOrDenied(AccessibilityTrust::isTrusted())
                                                : OwnStatus::notNeeded,
         QStringLiteral("Pencere Yaslama, Alt-Tab, Kapat Tuşuyla Çık, Windows Klavyesi kısayolları")},
        {QStringLiteral("kTCCServiceScreenCapture"),
         m_desktop.screenCapturePermissionExists() ? storeGrantedOrDenied(m_desktop.preflightScreenCaptureAccess())
                                                   : OwnStatus::notNeeded,
         QStringLiteral("Alt-Tab pencere önizlemeleri (isteğe bağlı)")},
        {QStringLiteral("kTCCServiceListenEvent"),
         PrivacyAccess::listenEventPermissionExists() ? storeGrantedOrDenied(PrivacyAccess::listenEventGranted())
                                                      : OwnStatus::notNeeded,
         unused},
        // Always the real home: the override database says nothing about this program's access.
        // No privacy folder, no such permission: the program reads what its user may read.
        {QStringLiteral("kTCCServiceSystemPolicyAllFiles"),
         QFileInfo::exists(FileSystem::homePath(kStoreTCCFolder))
             ? storeGrantedOrDenied(probeFullDiskAccess(FileSystem::homeFolder()))
             : OwnStatus::notNeeded,
         QStringLiteral("Bu sayfa (izin listesi) ve Programlar'da kapsayıcı boyutları")},
        {QStringLiteral("kTCCServiceCamera"), ruleA(PrivacyAccess::authorizationStatus(PA::camera)), unused},
        {QStringLiteral("kTCCServiceMicrophone"), ruleA(PrivacyAccess::authorizationStatus(PA::microphone)),
         unused},
        {QStringLiteral("kTCCServiceAddressBook"), ruleA(PrivacyAccess::authorizationStatus(PA::contacts)),
         unused},
        {QStringLiteral("kTCCServiceCalendar"), ruleB(PrivacyAccess::authorizationStatus(PA::calendars)),
         unused},
        {QStringLiteral("kTCCServicePhotos"), ruleC(PrivacyAccess::authorizationStatus(PA::photos)), unused},
        {QStringLiteral("Location"), ruleB(PrivacyAccess::authorizationStatus(PA::location)), unused},
    };
    if (own == m_own)
        return;
    m_own = std::move(own);
    Q_EMIT changed();
}

void PermissionsStore::reload()
{
    refreshOwn();
    // The privacy databases where they can be read (an override, or their folder); otherwise
    // this desktop's permission store, when the session has one.
    const bool databases = tccDBOverride().has_value() || probeFullDiskAccess(FileSystem::homeFolder());
    const bool desktopStore = !databases && PortalPermissions::available();
    const bool access = databases || desktopStore;
    if (access != m_fullDiskAccess || desktopStore != m_desktopStore) {
        m_fullDiskAccess = access;
        m_desktopStore = desktopStore;
        Q_EMIT changed();
    }
    if (!m_fullDiskAccess) {
        m_entries.clear();
        m_notShown = 0;
        m_switchedOff.clear();
        m_loaded = true;
        Q_EMIT changed();
        return;
    }
    if (m_loading)
        return;
    m_loading = true;
    Q_EMIT changed();
    const QString userPath = userDB();
    const std::optional<QString> systemPath =
        tccDBOverride() ? std::nullopt : std::optional<QString>(systemDB());
    // The read may outlive the store (a page closed meanwhile): it touches nothing of it.
    m_utility([guard = QPointer<QObject>(this), this, userPath, systemPath, desktopStore] {
        ReadOutcome outcome = desktopStore ? readDesktopStore() : readDatabases(userPath, systemPath);
        Dispatch::mainAsync(
            guard, [this, outcome = std::move(outcome)]() mutable { publishRead(std::move(outcome)); });
    });
}

PermissionsStore::ReadOutcome PermissionsStore::readDatabases(const QString &userPath,
                                                              const std::optional<QString> &systemPath)
{
    ReadOutcome outcome;
    TCCReadResult user = TCCReader::read(userPath, TCCSource::user);
    if (user.ok())
        outcome.entries = std::move(user.entries);
    else
        outcome.userError = user.error;
    if (systemPath) {
        TCCReadResult system = TCCReader::read(*systemPath, TCCSource::system);
        if (system.ok())
            outcome.entries.append(std::move(system.entries));
        else
            outcome.systemError = system.error;
    }
    return outcome;
}

PermissionsStore::ReadOutcome PermissionsStore::readDesktopStore()
{
    ReadOutcome outcome;
    const PortalPermissions::ReadResult read =
        PortalPermissions::read(PortalPermissions::tables(AppPaths::dataHome()));
    if (read.error)
        outcome.userError = TCCReadError::readFailed(*read.error);
    else
        outcome.entries = PortalEntries::fromGrants(read.grants);
    outcome.notShown = read.notShown;
    outcome.switchedOff = PrivacySwitches::switchedOff();
    return outcome;
}

void PermissionsStore::publishRead(ReadOutcome outcome)
{
    m_entries = std::move(outcome.entries);
    m_userError = std::move(outcome.userError);
    m_systemError = std::move(outcome.systemError);
    m_notShown = outcome.notShown;
    m_switchedOff = std::move(outcome.switchedOff);
    m_loading = false;
    m_loaded = true;
    Q_EMIT changed();
}

std::optional<QString> PermissionsStore::appURL(const QString &bundleID)
{
    if (const auto it = m_appURLs.constFind(bundleID); it != m_appURLs.constEnd())
        return *it;
    const std::optional<QString> found = m_desktop.applicationPath(bundleID);
    m_appURLs.insert(bundleID, found);
    return found;
}

QString PermissionsStore::displayName(const QString &client)
{
    if (const auto it = m_names.constFind(client); it != m_names.constEnd())
        return *it;
    QString name;
    if (client.startsWith(QLatin1Char('/'))) {
        name = QFileInfo(client).fileName();
    } else if (const auto app = appURL(client)) {
        name = AppDisplayName::fromBundleName(m_desktop.displayNameAtPath(*app));
    } else {
        name = client;
    }
    m_names.insert(client, name);
    return name;
}

bool PermissionsStore::clientExists(const QString &client)
{
    if (client.startsWith(QLatin1Char('/')))
        return QFileInfo::exists(client);
    return appURL(client).has_value();
}

QImage PermissionsStore::icon(const QString &client)
{
    if (const auto it = m_icons.constFind(client); it != m_icons.constEnd())
        return *it;
    QString path;
    if (client.startsWith(QLatin1Char('/'))) {
        path = client;
    } else {
        const auto app = appURL(client);
        if (!app)
            return {};
        path = *app;
    }
    if (!QFileInfo::exists(path))
        return {};
    QImage image = m_desktop.iconForFile(path);
    if (image.isNull())
        return {};
    image = image.scaled(32, 32, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    m_icons.insert(client, image);
    return image;
}

void PermissionsStore::reset(const QStringList &argv, const QString &label)
{
    if (argv.isEmpty())
        return;
    const QString command = TCCCommands::displayText(argv);
    if (isDryRun()) {
        setMessage(QStringLiteral("Deneme kipi: komut çalıştırılmadı — ") + command);
        return;
    }
    m_userInitiated([guard = QPointer<QObject>(this), this, argv, label, command] {
        CommandResult result;
        if (PortalEntries::isResetCommand(argv)) {
            // The store's own calls; flatpak need not be installed for what its command does.
            const std::optional<QString> error = PortalEntries::run(argv, AppPaths::dataHome());
            result.status = error ? 1 : 0;
            result.err = error.value_or(QString());
        } else {
            result =
                CommandRunner::run(argv.first(), argv.mid(1), std::nullopt, std::nullopt, kStoreResetTimeout);
        }
        Dispatch::mainAsync(guard, [this, result, label, command] {
            if (result.ok()) {
                setMessage(label +
                           QStringLiteral(" sıfırlandı; uygulama bir dahaki sefere yeniden izin ister. (") +
                           command + QLatin1Char(')'));
            } else {
                QString detail = result.err.trimmed();
                if (detail.isEmpty())
                    detail = QStringLiteral("çıkış ") + QString::number(result.status);
                setMessage(QStringLiteral("Sıfırlanamadı (") + command + QStringLiteral("): ") + detail);
            }
            reload();
        });
    });
}

std::optional<QStringList> PermissionsStore::resetArguments(const TCCEntry &entry) const
{
    return m_desktopStore ? PortalEntries::resetArguments(entry) : TCCCommands::resetArguments(entry);
}

std::optional<QStringList> PermissionsStore::resetAllArguments(const QString &client) const
{
    return m_desktopStore ? PortalEntries::resetAllArguments(client) : TCCCommands::resetAllArguments(client);
}

bool PermissionsStore::settingsAvailable()
{
    return SystemSettings::available() || PrivacySettings::application().has_value();
}

QString PermissionsStore::settingsHelp(const TCCServiceInfo &service)
{
    if (const auto app = PrivacySettings::application()) {
        const QString name = app->name.isEmpty() ? QStringLiteral("İzin ayarları") : app->name;
        return name + QStringLiteral(" açılır; izinler orada uygulama uygulama değiştirilir.");
    }
    return service.settingsURL();
}

bool PermissionsStore::settingsOpenAtService()
{
    return !PrivacySettings::application().has_value();
}

void PermissionsStore::openSettings(const TCCServiceInfo &service)
{
    if (const auto app = PrivacySettings::application()) {
        Workspace::shared().openApplication(app->path);
        return;
    }
    // A link that does not parse is never handed on.
    const QUrl url(service.settingsURL(), QUrl::StrictMode);
    if (url.isValid() && !url.scheme().isEmpty())
        SystemSettings::open(service.settingsURL());
}

void PermissionsStore::openFullDiskAccessSettings()
{
    openSettings(TCCCatalog::byID().value(QStringLiteral("kTCCServiceSystemPolicyAllFiles")));
}
