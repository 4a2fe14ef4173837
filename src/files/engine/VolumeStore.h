#pragma once

#include "platform/Volumes.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>

struct VolumeInfo
{
    QUrl url;
    QString name;
    qint64 total = 0;
    qint64 available = 0;
    bool isRemovable = false;
    bool isInternal = false;
    bool isNetwork = false;
    bool isRoot = false;

    bool operator==(const VolumeInfo &) const = default;

    QString symbol() const;
    double usedFraction() const;
    QString detailText() const;
};

class NotificationCenter;

// The mounted volumes, boot volume first; follows mount changes while active and announces them
// on `notifications`. Main thread.
class VolumeStore
{
public:
    static inline const QString didChangeNotification = QStringLiteral("TessaranFilesVolumesDidChange");
    // The root file system's name when it has no label (and before the first scan).
    static inline const QString rootFallbackName = QStringLiteral("Dosya Sistemi");
    using Scanner = std::function<QList<Volumes::Values>()>;
    using Ejector = std::function<std::optional<QString>(const QString &mountPoint)>;

    explicit VolumeStore(NotificationCenter &notifications);
    ~VolumeStore();

    const QList<VolumeInfo> &volumes() const { return m_volumes; }
    void setActive(bool active);
    bool isActive() const { return m_monitor != nullptr || m_activeWithoutMonitor; }
    void rescan();
    QString rootVolumeName() const;
    QMap<QString, QString> volumeNamesByPath() const;
    // `completion` runs on the main queue with nothing, or the message to show.
    void eject(const VolumeInfo &volume, std::function<void(const std::optional<QString> &)> completion);

    // The filter and order of a scan, apart from where its values come from.
    static QList<VolumeInfo> volumesFrom(const QList<Volumes::Values> &values);

    // Seams for tests: where scans read and how ejects run; scans run when posted.
    void setScanner(Scanner scanner) { m_scanner = std::move(scanner); }
    void setEjector(Ejector ejector) { m_ejector = std::move(ejector); }
    int scansStarted() const { return int(m_generation); }

private:
    void apply(quint64 generation, QList<VolumeInfo> volumes);
    void postWillUnmount(const QString &mountPoint);

    NotificationCenter &m_notifications;

    QList<VolumeInfo> m_volumes;
    std::unique_ptr<Volumes::MountMonitor> m_monitor;
    bool m_activeWithoutMonitor = false;
    Scanner m_scanner;
    Ejector m_ejector;
    quint64 m_generation = 0;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};
