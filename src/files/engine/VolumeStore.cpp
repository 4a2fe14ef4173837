#include "files/engine/VolumeStore.h"

#include "files/engine/FileFormat.h"
#include "platform/Dispatch.h"
#include "platform/NotificationCenter.h"

#include <QVariantMap>

#include <algorithm>

QString VolumeInfo::symbol() const
{
    if (isNetwork)
        return QStringLiteral("network");
    if (isRoot || isInternal)
        return QStringLiteral("internaldrive");
    if (!isRemovable)
        return QStringLiteral("externaldrive");
    return QStringLiteral("externaldrive.fill");
}

double VolumeInfo::usedFraction() const
{
    if (total < 1)
        return 0;
    return double(total - available) / double(total);
}

QString VolumeInfo::detailText() const
{
    if (total < 1)
        return {};
    return FileFormat::size(available) + QStringLiteral(" boş / ") + FileFormat::size(total);
}

VolumeStore::VolumeStore(NotificationCenter &notifications) : m_notifications(notifications) {}

VolumeStore::~VolumeStore()
{
    *m_alive = false;
}

QList<VolumeInfo> VolumeStore::volumesFrom(const QList<Volumes::Values> &values)
{
    QList<VolumeInfo> out;
    for (const Volumes::Values &v : values) {
        if (v.isBrowsable && !*v.isBrowsable)
            continue;
        const bool root = v.isRootFileSystem ? *v.isRootFileSystem : v.path == QLatin1String("/");
        if (!root && !Volumes::isInVolumesFolder(v.path))
            continue;
        VolumeInfo info;
        info.url = QUrl::fromLocalFile(v.path);
        info.available = v.availableCapacityForImportantUsage.value_or(v.availableCapacity.value_or(0));
        // "/" has no last component to fall back on.
        info.name = v.localizedName.value_or(
            v.name.value_or(root ? rootFallbackName : v.path.section(QLatin1Char('/'), -1)));
        info.total = v.totalCapacity.value_or(0);
        info.isRemovable = v.isRemovable.value_or(false) || v.isEjectable.value_or(false);
        info.isInternal = v.isInternal.value_or(false);
        info.isNetwork = v.isLocal.has_value() && !*v.isLocal;
        info.isRoot = root;
        out.append(info);
    }
    // Code-point order of the composed names, case counting.
    std::stable_sort(out.begin(), out.end(), [](const VolumeInfo &a, const VolumeInfo &b) {
        if (a.isRoot != b.isRoot)
            return a.isRoot;
        const QList<uint> ua = a.name.normalized(QString::NormalizationForm_C).toUcs4();
        const QList<uint> ub = b.name.normalized(QString::NormalizationForm_C).toUcs4();
        return std::lexicographical_compare(ua.begin(), ua.end(), ub.begin(), ub.end());
    });
    return out;
}

void VolumeStore::setActive(bool active)
{
    if (active == isActive())
        return;
    if (!active) {
        m_monitor.reset();
        m_activeWithoutMonitor = false;
        return;
    }
    m_monitor = std::make_unique<Volumes::MountMonitor>([this] { rescan(); });
    if (!m_monitor->isValid()) {
        m_monitor.reset();
        m_activeWithoutMonitor = true;
    }
    rescan();
}

void VolumeStore::postWillUnmount(const QString &mountPoint)
{
    m_notifications.post(Volumes::willUnmountNotification,
                         QVariantMap{{QStringLiteral("NSDevicePath"), mountPoint}});
}

void VolumeStore::rescan()
{
    const quint64 generation = ++m_generation;
    const Scanner scanner = m_scanner ? m_scanner : Scanner([] { return Volumes::mountedVolumes(); });
    const std::weak_ptr<bool> alive = m_alive;
    Dispatch::globalAsync([this, alive, generation, scanner] {
        QList<VolumeInfo> found = volumesFrom(scanner());
        Dispatch::mainAsync([this, alive, generation, found = std::move(found)]() mutable {
            if (alive.lock())
                apply(generation, std::move(found));
        });
    });
}

void VolumeStore::apply(quint64 generation, QList<VolumeInfo> volumes)
{
    // A scan that a newer one has overtaken could bring back a volume that is gone.
    if (generation != m_generation)
        return;
    if (volumes == m_volumes)
        return;
    for (const VolumeInfo &old : std::as_const(m_volumes)) {
        const bool stillMounted = std::any_of(volumes.cbegin(), volumes.cend(),
                                              [&old](const VolumeInfo &v) { return v.url == old.url; });
        if (!stillMounted)
            postWillUnmount(old.url.toLocalFile());
    }
    m_volumes = std::move(volumes);
    m_notifications.post(didChangeNotification);
}

QString VolumeStore::rootVolumeName() const
{
    for (const VolumeInfo &v : m_volumes)
        if (v.isRoot)
            return v.name;
    return rootFallbackName;
}

QMap<QString, QString> VolumeStore::volumeNamesByPath() const
{
    QMap<QString, QString> names;
    for (const VolumeInfo &v : m_volumes) {
        const QString path = v.url.toLocalFile();
        if (!names.contains(path))
            names.insert(path, v.name);
    }
    return names;
}

void VolumeStore::eject(const VolumeInfo &volume, std::function<void(const std::optional<QString> &)> completion)
{
    const Ejector ejector = m_ejector ? m_ejector : Ejector([](const QString &p) { return Volumes::eject(p); });
    const QString path = volume.url.toLocalFile();
    const QString name = volume.name;
    // Windows showing the volume leave it first, or their open folders would keep it busy.
    postWillUnmount(path);
    Dispatch::globalAsync([ejector, path, name, completion] {
        const bool failed = ejector(path).has_value();
        Dispatch::mainAsync([failed, name, completion] {
            if (completion)
                completion(failed ? std::optional<QString>(QStringLiteral("“") + name
                                                           + QStringLiteral("” çıkarılamadı: kullanımda olabilir."))
                                  : std::nullopt);
        });
    });
}
