#include "programs/ProgramsPageModel.h"

#include "programs/ProgramCommands.h"
#include "programs/ProgramFormat.h"

#include <QFileInfo>
#include <QLocale>

namespace ProgramsPageModel {

TileText appsTile(const ProgramsStore &store)
{
    qsizetype user = 0;
    qsizetype system = 0;
    for (const ProgramInfo &app : store.apps())
        (app.isProtected ? system : user) += 1;
    return {QString::number(user), QStringLiteral("+ %1 sistem uygulaması").arg(system)};
}

TileText sizeTile(const ProgramsStore &store)
{
    std::optional<qint64> total;
    for (const ProgramInfo &app : store.apps()) {
        const auto found = store.sizes().constFind(app.path);
        if (found != store.sizes().constEnd())
            total = total.value_or(0) + *found;
    }
    return {ProgramFormat::bytes(total),
            store.sizing() ? QStringLiteral("Hesaplanıyor…") : QStringLiteral("Sistem uygulamaları dahil")};
}

TileText brewTile(const ProgramsStore &store)
{
    switch (store.brew().kind) {
    case ProgramsStore::BrewState::unknown:
        return store.isTestMode() ? TileText{QStringLiteral("—"), QStringLiteral("Deneme kipinde sorulmaz")}
                                  : TileText{QStringLiteral("…"), QStringLiteral("Soruluyor…")};
    case ProgramsStore::BrewState::missing:
        return {QStringLiteral("Yok"), QStringLiteral("Homebrew kurulu değil")};
    case ProgramsStore::BrewState::loading:
        return {QStringLiteral("…"), QStringLiteral("Soruluyor…")};
    case ProgramsStore::BrewState::ready: {
        qsizetype casks = 0;
        for (const ProgramInfo &app : store.apps())
            casks += app.caskToken ? 1 : 0;
        return {QStringLiteral("%1 cask").arg(casks),
                QStringLiteral("%1 formül").arg(store.formulae().size())};
    }
    case ProgramsStore::BrewState::failed:
        return {QStringLiteral("Hata"), store.brew().message};
    }
    return {};
}

QString testModeNotice(const ProgramsRoots &roots)
{
    const QString trash = roots.fakeTrash ? QFileInfo(*roots.fakeTrash).fileName() : QString();
    return QStringLiteral("Deneme kipi: kök ") + QFileInfo(roots.home).path() +
           QStringLiteral(" — Çöp yerine ") + trash +
           QStringLiteral(" klasörü; brew ve yönetici komutu çalıştırılmaz.");
}

bool matches(const ProgramInfo &app, const QString &developer, const QString &query)
{
    const QString needle = query.trimmed();
    if (needle.isEmpty())
        return true;
    return app.name.contains(needle, Qt::CaseInsensitive) ||
           app.bundleID.value_or(QString()).contains(needle, Qt::CaseInsensitive) ||
           developer.contains(needle, Qt::CaseInsensitive);
}

QList<ProgramInfo> filtered(const QList<ProgramInfo> &apps, const QHash<QString, QString> &developers,
                            const QString &query, std::optional<ProgramSource> source)
{
    QList<ProgramInfo> rows;
    for (const ProgramInfo &app : apps) {
        if (source && app.source() != *source)
            continue;
        if (matches(app, developers.value(app.path), query))
            rows << app;
    }
    return rows;
}

QString lastUseText(const std::optional<QDateTime> &date, const QDateTime &now)
{
    if (!date)
        return QStringLiteral("—");
    const qint64 days = date->date().daysTo(now.date());
    if (days <= 0)
        return QStringLiteral("Bugün");
    if (days == 1)
        return QStringLiteral("Dün");
    if (days < 7)
        return QStringLiteral("%1 gün önce").arg(days);
    return QLocale().toString(date->date(), QLocale::ShortFormat);
}

QString sizeText(const QHash<QString, qint64> &sizes, const QString &path)
{
    const auto found = sizes.constFind(path);
    return found == sizes.constEnd() ? QStringLiteral("…") : ProgramFormat::bytes(*found);
}

QString shownAdminCommand(const QStringList &paths, const QString &home)
{
    return ProgramCommands::adminShellCommand(paths, home, QStringLiteral("<tarih>"));
}

} // namespace ProgramsPageModel
