#include "programs/OrphanScan.h"

#include "programs/ProgramFormat.h"
#include "shared/ShellWord.h"

#include <QHash>
#include <QRegularExpression>

namespace {

const QString kOrphanLaunchAgents = QStringLiteral("LaunchAgents");
const QString kOrphanGroupContainers = QStringLiteral("Group Containers");

bool orphanNameCharacterOk(char32_t c)
{
    return c == U'-' || c == U'_' || c == U'.' || ShellWord::isAlphanumeric(c);
}

} // namespace

namespace OrphanScan {

const QList<LeftoverScan::Category> &categories()
{
    static const QList<LeftoverScan::Category> table = [] {
        QList<LeftoverScan::Category> rows;
        for (const LeftoverScan::Category &category : LeftoverScan::userCategories()) {
            if (category.dir != QLatin1String("Logs"))
                rows << category;
        }
        return rows;
    }();
    return table;
}

const QStringList &protectedPrefixes()
{
    static const QStringList prefixes = {
        QStringLiteral("com.apple."),   QStringLiteral("group.com.apple."), QStringLiteral("systemgroup."),
        QStringLiteral("homebrew."),    QStringLiteral("org.cups."),        QStringLiteral("org.openssh."),
        QStringLiteral("com.openssh."), QStringLiteral("org.ntp."),         QStringLiteral("org.postfix."),
        QStringLiteral("org.isc."),     QStringLiteral("com.vix."),         QStringLiteral("org.macports."),
        QStringLiteral("pbs"),          QStringLiteral("loginwindow"),      QStringLiteral("apple"),
        QStringLiteral("is.workflow."), QStringLiteral("developer.apple."), QStringLiteral("tvappservices"),
        QStringLiteral("com.apple"),
    };
    return prefixes;
}

const QStringList &topLevelNames()
{
    static const QStringList names = QStringLiteral("com org net io de jp dev app co us uk fr ru cn me tv ch "
                                                    "nl se it es at be ca au info tr pl cz kr in br eu "
                                                    "is fi dk no sh ai so cc xyz ly im to")
                                         .split(QLatin1Char(' '));
    return names;
}

QString vendorPrefix(const QString &identifier)
{
    const QStringList pieces = identifier.toLower().split(QLatin1Char('.'), Qt::SkipEmptyParts);
    return pieces.mid(0, 2).join(QLatin1Char('.'));
}

QStringList vendorPrefixes(const QSet<QString> &identifiers)
{
    QStringList prefixes;
    for (const QString &identifier : identifiers)
        prefixes << vendorPrefix(identifier);
    return prefixes;
}

std::optional<QString> identifier(const QString &entry, bool group)
{
    QString name = entry;
    for (const char *suffix : {".plist", ".savedState", ".binarycookies"}) {
        if (name.endsWith(QLatin1String(suffix))) {
            name.chop(qsizetype(qstrlen(suffix)));
            break;
        }
    }
    if (group) {
        if (!name.startsWith(QLatin1String("group.")))
            return std::nullopt;
        name.remove(0, 6);
    }
    static const QRegularExpression uuid(
        QStringLiteral("\\.[0-9A-Fa-f]{8}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{12}$"));
    if (const QRegularExpressionMatch hit = uuid.match(name); hit.hasMatch())
        name.truncate(hit.capturedStart());
    const QStringList pieces = name.split(QLatin1Char('.'));
    if (pieces.size() < 2 || pieces.contains(QString()))
        return std::nullopt;
    for (char32_t c : QStringView(name).toUcs4()) {
        if (!orphanNameCharacterOk(c))
            return std::nullopt;
    }
    const QString first = pieces.first().toLower();
    if (topLevelNames().contains(first))
        return name;
    if (pieces.size() < 3 || first.size() >= 9)
        return std::nullopt;
    for (QChar c : first) {
        if (!c.isLetter())
            return std::nullopt;
    }
    return name;
}

bool isProtected(const QString &identifier)
{
    const QString lower = identifier.toLower();
    for (const QString &prefix : protectedPrefixes()) {
        if (lower.startsWith(prefix))
            return true;
    }
    return false;
}

bool isInstalled(const QString &identifier, const QSet<QString> &installed)
{
    const QString id = identifier.toLower();
    for (const QString &other : installed) {
        const QString known = other.toLower();
        if (id == known || id.startsWith(known + QLatin1Char('.')) || known.startsWith(id + QLatin1Char('.')))
            return true;
    }
    return false;
}

QList<OrphanGroup> scan(const ProgramsRoots &roots, const QSet<QString> &installedGiven,
                        const Functions &functions)
{
    // Desktop entries stand for their applications by their id without ".desktop".
    QSet<QString> installed;
    for (QString id : installedGiven) {
        if (id.endsWith(QLatin1String(".desktop")))
            id.chop(8);
        installed.insert(id);
    }
    const QStringList vendorList = vendorPrefixes(installed);
    const QSet<QString> vendors(vendorList.begin(), vendorList.end());
    QList<OrphanGroup> groups;
    QHash<QString, qsizetype> byKey;
    auto owned = [&functions](const QString &name) { return functions.owned && functions.owned(name); };
    auto addItem = [&](const QString &id, const LeftoverItem &item) {
        const QString key = id.toLower();
        const auto found = byKey.constFind(key);
        if (found == byKey.constEnd()) {
            byKey.insert(key, groups.size());
            groups << OrphanGroup{id, {item}, item.certain, item.reason};
            return;
        }
        OrphanGroup &existing = groups[*found];
        existing.items << item;
        if (!item.certain) {
            existing.certain = false;
            existing.reason = item.reason;
        }
    };
    // A program that still exists: an absolute path on disk, or a bare name installed.
    auto programThere = [&](const QString &program) {
        return program.startsWith(QLatin1Char('/')) ? functions.exists(program) : owned(program);
    };

    for (const LeftoverScan::Category &category : categories()) {
        const QString folder = roots.home + QStringLiteral("/Library/") + category.dir;
        const QStringList entries = functions.list(folder).value_or(QStringList());
        const bool launchAgents = category.dir == kOrphanLaunchAgents;
        for (const QString &entry : entries) {
            if (entry.startsWith(QLatin1Char('.')))
                continue;
            const bool group =
                category.dir == kOrphanGroupContainers || entry.startsWith(QLatin1String("group."));
            const auto id = identifier(entry, group);
            if (!id || isProtected(*id) || isInstalled(*id, installed))
                continue;
            const QString path = folder + QLatin1Char('/') + entry;
            LeftoverItem item{path, category.title, false, true, {}, {}};
            if (!launchAgents) {
                if (functions.isRegistered(*id))
                    continue;
                if (group || vendors.contains(vendorPrefix(*id))) {
                    item.certain = false;
                    item.reason = QStringLiteral("aynı üreticinin kurulu uygulaması var — emin değil");
                } else {
                    item.reason = QStringLiteral("bu kimlikle kurulu uygulama yok");
                }
            } else {
                const auto program = functions.launchProgram(path);
                if (!program || functions.exists(*program))
                    continue;
                item.reason = QStringLiteral("çalıştırdığı program yok: ") + *program;
            }
            addItem(*id, item);
        }
    }

    for (const LeftoverScan::XdgFolder &folder : LeftoverScan::xdgFolders(roots)) {
        const bool flatpakData = folder.category.dir == QLatin1String(".var/app");
        for (const QString &entry : functions.list(folder.path).value_or(QStringList())) {
            if (entry.startsWith(QLatin1Char('.')) || LeftoverScan::isDesktopOwn(entry))
                continue;
            const QString path = folder.path + QLatin1Char('/') + entry;
            LeftoverItem item{path, folder.category.title, false, true, {}, {}};
            if (flatpakData) {
                if (isInstalled(entry, installed) || owned(entry))
                    continue;
                item.reason = QStringLiteral("bu kimlikle kurulu Flatpak yok");
                addItem(entry, item);
                continue;
            }
            const auto id = identifier(entry, false);
            if (id) {
                if (isProtected(*id) || isInstalled(*id, installed) || owned(*id) ||
                    functions.isRegistered(*id))
                    continue;
                if (vendors.contains(vendorPrefix(*id))) {
                    item.certain = false;
                    item.reason = QStringLiteral("aynı üreticinin kurulu uygulaması var — emin değil");
                } else {
                    item.reason = QStringLiteral("bu kimlikle kurulu uygulama yok");
                }
                addItem(*id, item);
                continue;
            }
            // A plain name may be any program's, installed by hand or not by the package manager:
            // never sure.
            static const QRegularExpression fileSuffix(
                QStringLiteral("\\.(conf|ini|json|xml|toml|cfg|rc|db|sqlite|log|lock)$"),
                QRegularExpression::CaseInsensitiveOption);
            QString name = entry;
            name.remove(fileSuffix);
            if (name.isEmpty() || isInstalled(name, installed) || owned(name))
                continue;
            item.certain = false;
            item.reason = QStringLiteral("bu adla kurulu program yok — emin değil");
            addItem(name, item);
        }
    }

    // Autostart entries and user services whose program is gone.
    auto startFiles = [&](const QString &folder, const QString &suffix, const QString &title,
                          const std::function<std::optional<QString>(const QString &)> &program) {
        for (const QString &entry : functions.list(folder).value_or(QStringList())) {
            if (entry.startsWith(QLatin1Char('.')) || !entry.endsWith(suffix))
                continue;
            const QString stemmed = entry.chopped(suffix.size());
            if (isInstalled(stemmed, installed) || owned(stemmed))
                continue;
            const QString path = folder + QLatin1Char('/') + entry;
            const auto started = program(path);
            if (!started || started->isEmpty() || programThere(*started))
                continue;
            addItem(
                stemmed,
                LeftoverItem{
                    path, title, false, true, QStringLiteral("çalıştırdığı program yok: ") + *started, {}});
        }
    };
    startFiles(LeftoverScan::autostartFolder(roots), QStringLiteral(".desktop"),
               LeftoverScan::kAutostartTitle, &LeftoverScan::autostartProgram);
    startFiles(LeftoverScan::userUnitFolder(roots), QStringLiteral(".service"),
               LeftoverScan::kUserServiceTitle, &LeftoverScan::unitProgram);

    QSet<QString> strongTitles;
    for (const LeftoverScan::Category &category : LeftoverScan::userCategories()) {
        if (QStringList{QStringLiteral("Saved Application State"), QStringLiteral("Containers"),
                        QStringLiteral("Application Scripts"), QStringLiteral("Application Support")}
                .contains(category.dir))
            strongTitles.insert(category.title);
    }
    for (const LeftoverScan::Category &category : LeftoverScan::xdgCategories()) {
        if (category.dir != QLatin1String(".config") && category.dir != QLatin1String(".cache"))
            strongTitles.insert(category.title);
    }
    for (OrphanGroup &group : groups) {
        if (!group.certain || group.items.isEmpty())
            continue;
        const bool onlyAgents =
            std::all_of(group.items.cbegin(), group.items.cend(), [](const LeftoverItem &item) {
                return item.category == LeftoverScan::kAutostartTitle ||
                       item.category == LeftoverScan::kUserServiceTitle;
            });
        if (onlyAgents)
            continue;
        const bool strong =
            std::any_of(group.items.cbegin(), group.items.cend(),
                        [&](const LeftoverItem &item) { return strongTitles.contains(item.category); });
        if (!strong) {
            group.certain = false;
            group.reason = QStringLiteral(
                "yalnız tercih/önbellek izi (bir komut satırı aracına ait olabilir) — emin değil");
        }
    }
    ProgramFormat::sortOrphanGroups(groups);
    return groups;
}

} // namespace OrphanScan
