#include "platform/AppPaths.h"
#include "platform/Dispatch.h"
#include "platform/FileSystem.h"
#include "programs/DesktopApps.h"
#include "programs/ProgramScan.h"
#include "programs/ProgramsStore.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <cmath>
#include <sys/stat.h>

// Sizes, developers and signatures, measured on the queue, and the cache that keeps sizes between runs.

QString ProgramsStore::sizeCacheURL() const
{
    if (isTestMode())
        return QFileInfo(m_roots.home).path() + QStringLiteral("/program-sizes.json");
    return AppPaths::cacheDir() + QStringLiteral("/ProgramSizes.json");
}

void ProgramsStore::loadSizeCache()
{
    m_sizeCache.clear();
    const auto bytes = ProgramScan::readSmallFile(sizeCacheURL());
    if (!bytes)
        return;
    const QJsonDocument document = QJsonDocument::fromJson(*bytes);
    if (!document.isObject())
        return;
    QHash<QString, qint64> cache;
    const QJsonObject object = document.object();
    for (auto it = object.begin(); it != object.end(); ++it) {
        const QJsonValue value = it.value();
        // Integers only: a fraction or a number past 2^53 does not decode.
        if (!value.isDouble())
            return;
        const double number = value.toDouble();
        if (number != std::floor(number) || std::fabs(number) > 9007199254740992.0)
            return;
        cache.insert(it.key(), qint64(number));
    }
    m_sizeCache = cache;
}

void ProgramsStore::startSizing()
{
    querySignatures();
    const quint64 generation = ++*m_generation;
    struct Item
    {
        QString path;
        QString key;
        bool sign;
        std::optional<ProgramInfo> app;
        QString stamp; // whose modification date keys the size
    };
    QList<Item> candidates;
    // A package's signature comes from apt in one query of its own (querySignatures).
    for (const ProgramInfo &app : std::as_const(m_apps))
        candidates << Item{app.path,
                           {},
                           !app.package || app.flatpakID.has_value(),
                           app,
                           DesktopApps::sizeStamp(app, m_roots)};
    if (const auto cellar = cellarURL(); cellar && QFileInfo(*cellar).isDir()) {
        for (const BrewFormula &formula : std::as_const(m_formulae)) {
            if (formula.name.isEmpty() || formula.name.contains(QLatin1Char('/')) ||
                formula.name == QLatin1String(".") || formula.name == QLatin1String(".."))
                continue; // only a plain folder name inside the Cellar
            candidates << Item{*cellar + QLatin1Char('/') + formula.name, {}, false, std::nullopt, {}};
        }
    }
    QList<Item> work;
    QSet<QString> workPaths;
    QHash<QString, qint64> known;
    for (Item &item : candidates) {
        struct stat st;
        std::optional<QDateTime> modified;
        if (::lstat(QFile::encodeName(item.stamp.isEmpty() ? item.path : item.stamp).constData(), &st) == 0)
            modified = QDateTime::fromMSecsSinceEpoch(qint64(st.st_mtim.tv_sec) * 1000 +
                                                      st.st_mtim.tv_nsec / 1000000);
        item.key = ProgramScan::sizeKey(item.path, modified);
        if (const auto cached = m_sizeCache.constFind(item.key); cached != m_sizeCache.constEnd()) {
            known.insert(item.path, *cached);
        } else if (!m_sizes.contains(item.path)) {
            work << item;
            workPaths.insert(item.path);
        }
        const bool vouchedFor = item.app && item.app->path.endsWith(QLatin1String(".desktop"))
                                 ? m_signatures.contains(item.path)
                                 : m_developers.contains(item.path);
        if (item.sign && !vouchedFor && !workPaths.contains(item.path)) {
            work << item;
            workPaths.insert(item.path);
        }
    }
    for (auto it = known.cbegin(); it != known.cend(); ++it)
        m_sizes.insert(it.key(), it.value());
    publish();
    if (work.isEmpty()) {
        m_sizing = false;
        publish();
        return;
    }
    m_sizing = true;
    publish();
    const QHash<QString, qint64> cache = m_sizeCache;
    const std::shared_ptr<std::atomic<quint64>> counter = m_generation;
    QPointer<ProgramsStore> self(this);
    const ProgramsRoots roots = m_roots;
    runOnWork([self, work, generation, cache, counter, roots] {
        auto superseded = [&] { return counter->load() != generation; };
        QHash<QString, qint64> sizes, cacheBatch;
        QHash<QString, QString> developers, signatures, teamIDs;
        double lastHandOver = Dispatch::now();
        auto handOver = [&](bool finished) {
            Dispatch::mainAsync([self, sizes, developers, signatures, teamIDs, cacheBatch, finished] {
                if (self)
                    self->applySizes(sizes, developers, signatures, teamIDs, cacheBatch, finished);
            });
            sizes.clear();
            developers.clear();
            signatures.clear();
            teamIDs.clear();
            cacheBatch.clear();
        };
        for (const Item &item : work) {
            if (superseded()) {
                handOver(false);
                return;
            }
            if (cache.isEmpty() || !cache.contains(item.key)) {
                if (const auto size = item.app ? DesktopApps::size(*item.app, roots, superseded)
                                               : ProgramScan::folderSize(item.path, superseded)) {
                    sizes.insert(item.path, *size);
                    cacheBatch.insert(item.key, *size);
                }
            }
            if (item.sign) {
                const SigningInfo info = item.app ? signingInfo(*item.app, roots) : signingInfo(item.path);
                if (info.developer) {
                    // A desktop entry's maker is its metadata's; what a signature tells is who vouches.
                    if (item.app && item.app->path.endsWith(QLatin1String(".desktop")))
                        signatures.insert(item.path, *info.developer);
                    else
                        developers.insert(item.path, *info.developer);
                    if (info.teamID)
                        teamIDs.insert(item.path, *info.teamID);
                }
            }
            if (Dispatch::now() - lastHandOver > 0.6) {
                handOver(false);
                lastHandOver = Dispatch::now();
            }
        }
        handOver(true);
    });
}

void ProgramsStore::cancelSizing()
{
    ++*m_generation;
    m_sizing = false;
    publish();
}

void ProgramsStore::applySizes(const QHash<QString, qint64> &sizes, const QHash<QString, QString> &developers,
                               const QHash<QString, QString> &signatures, const QHash<QString, QString> &teamIDs,
                               const QHash<QString, qint64> &cache, bool finished)
{
    for (auto it = sizes.cbegin(); it != sizes.cend(); ++it)
        m_sizes.insert(it.key(), it.value());
    for (auto it = developers.cbegin(); it != developers.cend(); ++it)
        m_developers.insert(it.key(), it.value());
    for (auto it = signatures.cbegin(); it != signatures.cend(); ++it)
        m_signatures.insert(it.key(), it.value());
    for (auto it = teamIDs.cbegin(); it != teamIDs.cend(); ++it)
        m_teamIDs.insert(it.key(), it.value());
    for (auto it = cache.cbegin(); it != cache.cend(); ++it)
        m_sizeCache.insert(it.key(), it.value());
    publish();
    if (finished) {
        m_sizing = false;
        publish();
        saveSizeCache();
    }
}

void ProgramsStore::saveSizeCache()
{
    QSet<QString> listed;
    for (const ProgramInfo &app : std::as_const(m_apps))
        listed.insert(app.path);
    if (const auto cellar = cellarURL()) {
        for (const BrewFormula &formula : std::as_const(m_formulae))
            listed.insert(*cellar + QLatin1Char('/') + formula.name);
    }
    QJsonObject object;
    for (auto it = m_sizeCache.cbegin(); it != m_sizeCache.cend(); ++it) {
        const QString pathPart = it.key().split(QLatin1Char('|'), Qt::SkipEmptyParts).value(0);
        if (listed.contains(pathPart))
            object.insert(it.key(), double(it.value()));
    }
    const QString file = sizeCacheURL();
    FileSystem::makePath(QFileInfo(file).path());
    FileSystem::atomicWrite(file, QJsonDocument(object).toJson(QJsonDocument::Compact));
}
