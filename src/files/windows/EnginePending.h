#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

// Until the file engine's path rules, places, volumes and preferences arrive, the windows use
// these reduced forms (home, "/", plain components, no volume names). Names kept apart from the
// engine's so nothing collides; each goes when its engine counterpart lands.
namespace FilesPending {

struct Crumb
{
    QString title;
    QString path;
    bool operator==(const Crumb &) const = default;
};

QList<Crumb> crumbs(const QString &path, const QString &home, const QString &rootName,
                    const QHash<QString, QString> &volumeNames);
std::optional<QString> resolve(const QString &typed, const QString &home,
                               const QHash<QString, QString> &environment, const QString &current);
QString displayName(const QString &path);
QString rootVolumeName();
QHash<QString, QString> volumeNamesByPath();
QString startFolder();
bool previewPane();
void setPreviewPane(bool on);
QString viewMode();
void setViewMode(const QString &mode);

} // namespace FilesPending
