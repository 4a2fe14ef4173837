#pragma once

#include "programs/ProgramInfo.h"
#include "programs/ProgramsStore.h"

#include <QDateTime>
#include <QStringList>
#include <optional>

// The pure parts of the programs page: rows, filters, tile texts and the command shown.
namespace ProgramsPageModel {

struct TileText
{
    QString value;
    QString detail;
    bool operator==(const TileText &) const = default;
};

TileText appsTile(const ProgramsStore &store);
TileText sizeTile(const ProgramsStore &store);
TileText brewTile(const ProgramsStore &store);

// "Deneme kipi: kök R — Çöp yerine Trash klasörü; brew ve yönetici komutu çalıştırılmaz."
QString testModeNotice(const ProgramsRoots &roots);

// Matches name, identifier or developer, case-insensitively; a blank query matches all.
bool matches(const ProgramInfo &app, const QString &developer, const QString &query);
QList<ProgramInfo> filtered(const QList<ProgramInfo> &apps, const QHash<QString, QString> &developers,
                            const QString &query, std::optional<ProgramSource> source);

// "Bugün", "Dün", "N gün önce" within a week, else the date; "—" without one.
QString lastUseText(const std::optional<QDateTime> &date,
                    const QDateTime &now = QDateTime::currentDateTime());

// Size column: "…" while unknown.
QString sizeText(const QHash<QString, qint64> &sizes, const QString &path);

// The administrator command as the sheet shows and copies it.
QString shownAdminCommand(const QStringList &paths, const QString &home);

} // namespace ProgramsPageModel
