#include "platform/Dispatch.h"
#include "platform/FileSystem.h"
#include "platform/PrivilegedRunner.h"
#include "platform/Trash.h"
#include "programs/LeftoverScan.h"
#include "programs/PackageNames.h"
#include "programs/ProgramCommands.h"
#include "programs/ProgramRemoval.h"
#include "programs/ProgramScan.h"
#include "programs/ProgramTrash.h"
#include "programs/ProgramsStore.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QPointer>
#include <sys/stat.h>

// Removal: the moves to the Trash, a manager's uninstall, the administrator's items, and undo.

namespace {

bool isInside(const QString &path, const QString &folder)
{
    return !path.isEmpty() && !folder.isEmpty() && path.startsWith(folder + QLatin1Char('/'));
}

// Under test roots nothing leaves the test folder: the item's folder must resolve inside it and
// the Trash must be a real folder directly in it (or not exist yet).
std::optional<QString> testRootRefusal(const QString &path, const QString &fakeTrash)
{
    const QString root = FileSystem::resolvedPath(QFileInfo(fakeTrash).path());
    QString trimmed = path;
    while (trimmed.size() > 1 && trimmed.endsWith(QLatin1Char('/')))
        trimmed.chop(1);
    const QString name = ProgramScan::fileName(trimmed);
    if (root.isEmpty() || name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..") ||
        !isInside(FileSystem::resolvedPath(QFileInfo(trimmed).path()) + QLatin1Char('/') + name, root))
        return QStringLiteral("deneme kökünün dışında");
    struct stat st;
    if (::lstat(QFile::encodeName(fakeTrash).constData(), &st) == 0) {
        if (!S_ISDIR(st.st_mode) ||
            FileSystem::resolvedPath(QFileInfo(FileSystem::resolvedPath(fakeTrash)).path()) != root)
            return QStringLiteral("deneme Çöp Sepeti gerçek bir klasör değil");
    }
    return std::nullopt;
}

} // namespace

ProgramsStore::MoveOutcome ProgramsStore::defaultMover(const QString &path,
                                                       const std::optional<QString> &fakeTrash)
{
    if (fakeTrash) {
        if (auto refusal = testRootRefusal(path, *fakeTrash))
            return refusal;
    }
    const ProgramTrash::Moved moved = ProgramTrash::moveToTrash(path, fakeTrash);
    if (moved.error)
        return std::optional<QString>(
            moved.error->message.isEmpty() ? FileSystem::errorText(moved.error->code) : moved.error->message);
    return {std::nullopt, moved.path};
}

QString ProgramsStore::adminStamp()
{
    return QLocale(QLocale::English, QLocale::UnitedStates)
        .toString(QDateTime::currentDateTime(), QStringLiteral("yyyyMMdd-HHmmss"));
}

void ProgramsStore::trash(const QStringList &paths, Completion completion)
{
    trashPaths(paths, false, std::move(completion));
}

void ProgramsStore::trashPaths(const QStringList &paths, bool stopOnFirstFailure, Completion completion,
                               std::function<void(const QList<MovedItem> &)> record)
{
    const std::optional<QString> fakeTrash = m_roots.fakeTrash;
    const Mover mover = m_mover;
    runOnWork([paths, fakeTrash, mover, stopOnFirstFailure, completion, record] {
        int moved = 0;
        QStringList failed;
        QList<MovedItem> items;
        for (qsizetype i = 0; i < paths.size(); ++i) {
            const MoveOutcome outcome = mover(paths[i], fakeTrash);
            if (outcome.error) {
                failed << ProgramScan::fileName(paths[i]);
                if (i == 0 && stopOnFirstFailure)
                    break;
                continue;
            }
            ++moved;
            if (!outcome.destination.isEmpty())
                items << MovedItem{paths[i], outcome.destination};
        }
        Dispatch::mainAsync([completion, moved, failed, record, items] {
            if (record)
                record(items);
            if (completion)
                completion(moved, failed);
        });
    });
}

void ProgramsStore::undoRemoval(Completion completion)
{
    const QList<MovedItem> items = m_lastRemoval;
    m_lastRemoval.clear();
    publish();
    const bool realTrash = !m_roots.fakeTrash.has_value();
    QPointer<ProgramsStore> self(this);
    runOnWork([self, items, realTrash, completion] {
        int back = 0;
        QStringList failed;
        for (const MovedItem &item : items) {
            FileSystem::makePath(QFileInfo(item.original).path());
            if (FileSystem::renameNoReplace(item.trashed, item.original)) {
                failed << ProgramScan::fileName(item.original);
                continue;
            }
            ++back;
            if (realTrash)
                FileSystem::forgetTrashed(item.trashed);
        }
        Dispatch::mainAsync([self, back, failed, completion] {
            if (!self)
                return;
            if (failed.isEmpty())
                self->setMessage(QString::number(back) + QStringLiteral(" öğe yerine geri kondu."));
            else
                self->setMessage(QString::number(back) + QStringLiteral(" öğe geri kondu; konamayan: ") +
                                 failed.join(QStringLiteral(", ")));
            self->refresh(true);
            if (completion)
                completion(back, failed);
        });
    });
}

void ProgramsStore::finishUninstall(const QString &name, int moved, const QStringList &failed)
{
    QList<ProgramInfo> kept;
    for (const ProgramInfo &app : std::as_const(m_apps)) {
        if (ProgramScan::exists(app.path))
            kept << app;
    }
    m_apps = kept;
    publish();
    if (failed.isEmpty())
        setMessage(QStringLiteral("“") + name + QStringLiteral("” ve ") + QString::number(moved - 1) +
                   QStringLiteral(" artık Çöp Sepeti'ne taşındı. Geri almak için Çöp Sepeti › Geri Yükle."));
    else
        setMessage(QString::number(moved) + QStringLiteral(" öğe taşındı; taşınamayan: ") +
                   failed.join(QStringLiteral(", ")));
}

void ProgramsStore::uninstall(const UninstallPlan &plan, const QSet<QString> &selected, Completion completion)
{
    if (plan.app.isProtected)
        return;
    // Only the latest removal can be put back; the button must not undo an older one.
    m_lastRemoval.clear();
    QStringList leftovers;
    for (const LeftoverItem &item : plan.leftovers) {
        if (!item.needsAdmin && selected.contains(item.path))
            leftovers << item.path;
    }
    const QString name = plan.app.name;
    QPointer<ProgramsStore> self(this);
    auto record = [self](const QList<MovedItem> &items) {
        if (!self)
            return;
        self->m_lastRemoval = items;
        self->publish();
    };
    if (ProgramRemoval::kind(plan.app) == ProgramRemoval::Kind::trash) {
        // The entry (or bundle) first: one that stays keeps its program and leftovers, which would
        // be orphaned from a working application.
        QStringList own = plan.trashItems.isEmpty() ? QStringList{plan.app.path} : plan.trashItems;
        const qsizetype ownCount = own.size();
        trashPaths(
            own + leftovers, true,
            [self, name, completion, ownCount](int moved, const QStringList &failed) {
                if (!self)
                    return;
                // The message counts the leftovers beside the application itself.
                const int extra = int(ownCount) - 1;
                self->finishUninstall(name, failed.isEmpty() ? moved - extra : moved, failed);
                if (completion)
                    completion(moved, failed);
            },
            record);
        return;
    }
    // A package or a Flatpak: its manager removes it; the chosen leftovers follow only when it did.
    if (const std::optional<QString> refused = ProgramRemoval::refusal(plan.app)) {
        setMessage(*refused);
        if (completion)
            Dispatch::mainAsync([completion] { completion(0, {}); });
        return;
    }
    const QString command = ProgramRemoval::commandLine(plan.app);
    m_lastCommand = command;
    publish();
    if (isTestMode()) {
        setMessage(QStringLiteral("Deneme kipi: kaldırma komutu çalıştırılmadı: ") + command);
        if (completion)
            Dispatch::mainAsync([completion] { completion(0, {}); });
        return;
    }
    const ProgramInfo app = plan.app;
    // "apt-get remove" keeps the package's configuration: the message says what would purge it.
    QStringList configuration;
    for (const LeftoverItem &item : plan.leftovers) {
        if (!item.package.isEmpty() && app.package &&
            item.package == app.package->section(QLatin1Char(':'), 0, 0))
            configuration << item.path;
    }
    Dispatch::globalAsync([self, app, leftovers, name, completion, record, configuration] {
        const ProgramRemoval::Outcome outcome = ProgramRemoval::run(app);
        bool configurationKept = false;
        for (const QString &path : configuration)
            configurationKept = configurationKept || FileSystem::exists(path);
        const QString purgeHint =
            configurationKept
                ? QStringLiteral(" Yapılandırma dosyaları kaldı; silmek için: pkexec apt-get purge -y -- ") +
                      app.package->section(QLatin1Char(':'), 0, 0)
                : QString();
        Dispatch::mainAsync([self, outcome, leftovers, name, completion, record, purgeHint] {
            if (!self)
                return;
            if (!outcome.ran || outcome.status != 0) {
                // pkexec ends with 126 when the password dialog is dismissed, 127 when it could
                // not ask or run (no agent, not allowed): then its own line says why.
                if (outcome.ran && (outcome.status == PrivilegedRunner::kDismissed ||
                                    outcome.status == PrivilegedRunner::kNotAuthorized))
                    self->setMessage(PrivilegedRunner::failureText(
                        PrivilegedRunner::Result{outcome.output, outcome.status}));
                else if (!outcome.ran)
                    self->setMessage(
                        QStringLiteral("Kaldırma komutu çalıştırılamadı ya da zaman aşımına uğradı."));
                else
                    self->setMessage(QStringLiteral("Kaldırma komutu başarısız oldu (çıkış kodu %1).")
                                         .arg(outcome.status));
                if (completion)
                    completion(0, {});
                return;
            }
            self->trashPaths(
                leftovers, false,
                [self, name, completion, purgeHint](int moved, const QStringList &failed) {
                    if (!self)
                        return;
                    QList<ProgramInfo> kept;
                    for (const ProgramInfo &other : std::as_const(self->m_apps)) {
                        if (ProgramScan::exists(other.path))
                            kept << other;
                    }
                    self->m_apps = kept;
                    self->publish();
                    if (failed.isEmpty())
                        self->setMessage(QStringLiteral("“") + name + QStringLiteral("” kaldırıldı; ") +
                                         QString::number(moved) +
                                         QStringLiteral(" artık Çöp Sepeti'ne taşındı.") + purgeHint);
                    else
                        self->setMessage(QStringLiteral("“") + name + QStringLiteral("” kaldırıldı; ") +
                                         QString::number(moved) +
                                         QStringLiteral(" artık taşındı; taşınamayan: ") +
                                         failed.join(QStringLiteral(", ")) +
                                         (purgeHint.isEmpty() ? QString() : QLatin1Char('.') + purgeHint));
                    if (completion)
                        completion(moved, failed);
                },
                record);
        });
    });
}

void ProgramsStore::removeAdminItems(const QStringList &requested)
{
    QList<LeftoverItem> items;
    for (const QString &path : requested)
        items << LeftoverItem{path, {}, true, false, {}, {}};
    removeAdminItems(items);
}

void ProgramsStore::removeAdminItems(const QList<LeftoverItem> &requested)
{
    m_lastRemoval.clear();
    // Only whole first-level entries of the system folders, and packages by a valid name.
    QStringList allowed;
    for (const LeftoverScan::Category &category : LeftoverScan::systemCategories())
        allowed << m_roots.systemLibrary + QLatin1Char('/') + category.dir;
    allowed << LeftoverScan::adminFolders(m_roots);
    QStringList paths, packages, configFiles;
    for (const LeftoverItem &item : requested) {
        if (!item.package.isEmpty()) {
            if (!PackageNames::isDebianPackage(item.package))
                continue;
            if (!packages.contains(item.package))
                packages << item.package;
            configFiles << item.path;
            continue;
        }
        const QString &path = item.path;
        const QString name = ProgramScan::fileName(path);
        if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..") ||
            path.endsWith(QLatin1Char('/')))
            continue;
        if (allowed.contains(path.left(path.size() - name.size() - 1)) && !paths.contains(path))
            paths << path;
    }
    const QStringList names = ProgramCommands::adminTrashNames(paths, adminStamp());
    if (isTestMode()) {
        // Shown, not run: the places the items would take in the home Trash.
        QStringList destinations;
        for (const QString &name : names)
            destinations << FileSystem::homeTrashFolder() + QStringLiteral("/files/") + name;
        m_lastCommand = ProgramCommands::adminShellCommand(paths, destinations, packages);
        publish();
        setMessage(QStringLiteral("Deneme kipi: yönetici komutu çalıştırılmadı."));
        return;
    }
    // Each item goes to the Trash of its own volume; its info file is written now, as the user, so
    // the Trash lists it and can put it back.
    QStringList moving, destinations, infoFiles;
    for (qsizetype i = 0; i < paths.size(); ++i) {
        const FileSystem::TrashSlot slot = FileSystem::reserveTrashSlot(paths.at(i), names.at(i));
        if (slot.error)
            continue;
        moving << paths.at(i);
        destinations << slot.target;
        infoFiles << slot.infoPath;
    }
    m_lastCommand = ProgramCommands::adminShellCommand(moving, destinations, packages);
    publish();
    const QString script = ProgramCommands::adminScript(moving, destinations, packages);
    const bool nothing = moving.isEmpty() && packages.isEmpty();
    QPointer<ProgramsStore> self(this);
    Dispatch::globalAsync([self, script, paths, moving, infoFiles, packages, configFiles, nothing] {
        const PrivilegedRunner::Result result =
            nothing ? PrivilegedRunner::Result{} : PrivilegedRunner::run(script);
        QStringList left;
        // The script reports only its last command, so look for what stayed; an item that stayed
        // gives its reserved place in the Trash back.
        for (qsizetype i = 0; i < moving.size(); ++i)
            if (FileSystem::exists(moving.at(i)))
                QFile::remove(infoFiles.at(i));
        const bool ran = result.ok() || result.ran();
        if (ran) {
            for (const QString &path : paths + configFiles) {
                if (FileSystem::exists(path))
                    left << ProgramScan::fileName(path);
            }
        }
        Dispatch::mainAsync([self, result, ran, left, moving, packages, nothing] {
            if (!self)
                return;
            // Success is said only for a command that ran and ended well.
            if (nothing)
                self->setMessage(QStringLiteral("Yönetici işlemi yapılmadı; taşınabilecek öğe yok."));
            else if (!ran)
                self->setMessage(PrivilegedRunner::failureText(result));
            else if (!left.isEmpty())
                self->setMessage(
                    QStringLiteral("Yönetici işlemi tamamlanmadı; ") +
                    (packages.isEmpty() ? QStringLiteral("taşınamayan: ") : QStringLiteral("kalan: ")) +
                    left.join(QStringLiteral(", ")));
            else if (!result.ok())
                self->setMessage(QStringLiteral("Yönetici işlemi tamamlanmadı; komut başarısız oldu (çıkış kodu %1).")
                                     .arg(result.status));
            else if (packages.isEmpty())
                self->setMessage(QStringLiteral("Sistem artıkları Çöp Sepeti'ne taşındı."));
            else if (moving.isEmpty())
                self->setMessage(
                    QStringLiteral("Paket yapılandırması apt-get purge ile silindi (Çöp Sepeti'ne gitmez)."));
            else
                self->setMessage(
                    QStringLiteral("Sistem artıkları Çöp Sepeti'ne taşındı; paket yapılandırması "
                                   "apt-get purge ile silindi (Çöp Sepeti'ne gitmez)."));
            // A purged package that was still installed has gone with its configuration.
            if (ran && !packages.isEmpty()) {
                QList<ProgramInfo> kept;
                for (const ProgramInfo &app : std::as_const(self->m_apps)) {
                    if (ProgramScan::exists(app.path))
                        kept << app;
                }
                self->m_apps = kept;
                self->publish();
            }
        });
    });
}
