#include "taskmanager/StartupRows.h"

#include "platform/FileSystem.h"
#include "shared/TurkishText.h"
#include "taskmanager/StartupRules.h"
#include "taskmanager/StartupScan.h"
#include "taskmanager/StartupSource.h"

#include <algorithm>
#include <climits>

const QList<StartupColumn> &StartupRows::columns()
{
    static const QList<StartupColumn> all{StartupColumn::name,  StartupColumn::kind,   StartupColumn::developer,
                                          StartupColumn::state, StartupColumn::impact, StartupColumn::program};
    return all;
}

QString StartupRows::title(StartupColumn column)
{
    switch (column) {
    case StartupColumn::name:
        return QStringLiteral("Ad");
    case StartupColumn::kind:
        return QStringLiteral("Tür");
    case StartupColumn::developer:
        return QStringLiteral("Geliştirici");
    case StartupColumn::state:
        return QStringLiteral("Durum");
    case StartupColumn::impact:
        return QStringLiteral("Etki*");
    case StartupColumn::program:
        return QStringLiteral("Program");
    }
    return {};
}

int StartupRows::minimumWidth(StartupColumn column)
{
    static const int widths[] = {110, 60, 50, 64, 50, 60};
    return widths[int(column)];
}

int StartupRows::idealWidth(StartupColumn column)
{
    static const int widths[] = {150, 88, 78, 76, 58, 100};
    return widths[int(column)];
}

QList<int> StartupRows::columnWidths(int available, const QList<int> &wanted)
{
    const QList<StartupColumn> &all = columns();
    QList<int> widths;
    int spare = available;
    for (StartupColumn column : all) {
        widths << minimumWidth(column);
        spare -= minimumWidth(column);
    }
    const auto give = [&](StartupColumn column, int upTo) {
        const int i = int(column);
        const int more = std::clamp(std::min(upTo, int(wanted.value(i))) - widths[i], 0, std::max(spare, 0));
        widths[i] += more;
        spare -= more;
    };
    // A name reads whole up to this before the columns with short texts are filled.
    constexpr int firstNameShare = 200;
    give(StartupColumn::name, firstNameShare);
    for (StartupColumn column : {StartupColumn::state, StartupColumn::impact, StartupColumn::kind})
        give(column, INT_MAX);
    for (StartupColumn column : {StartupColumn::name, StartupColumn::developer, StartupColumn::program})
        give(column, INT_MAX);
    if (spare > 0) {
        widths[int(StartupColumn::name)] += spare / 2;
        widths[int(StartupColumn::program)] += spare - spare / 2;
    }
    return widths;
}

QList<StartupRows::SortKey> StartupRows::defaultOrder()
{
    return {SortKey{StartupColumn::impact, false}};
}

QList<StartupRows::SortKey> StartupRows::clicked(const QList<SortKey> &order, StartupColumn column)
{
    SortKey key{column, true};
    if (!order.isEmpty() && order.first().column == column)
        key.ascending = !order.first().ascending;
    QList<SortKey> out{key};
    for (const SortKey &k : order)
        if (k.column != column)
            out.append(k);
    return out;
}

int StartupRows::stateRank(StartupState state)
{
    switch (state) {
    case StartupState::running:
        return 0;
    case StartupState::loaded:
    case StartupState::unknown:
        return 1;
    case StartupState::notLoaded:
    case StartupState::off:
        return 2;
    case StartupState::disabled:
        return 3;
    }
    return 3;
}

QString StartupRows::programValue(const StartupItem &item)
{
    if (item.program)
        return *item.program;
    return item.plistPath.value_or(QString());
}

namespace {

template <typename T>
int startupThreeWay(const T &a, const T &b)
{
    return a < b ? -1 : (b < a ? 1 : 0);
}

} // namespace

int StartupRows::compare(const StartupRow &a, const StartupRow &b, StartupColumn column)
{
    switch (column) {
    case StartupColumn::name:
        return TurkishText::compareNames(a.name, b.name);
    case StartupColumn::kind:
        return startupThreeWay(StartupKinds::rawValue(a.item.kind), StartupKinds::rawValue(b.item.kind));
    case StartupColumn::developer:
        return TurkishText::compareNames(a.developer, b.developer);
    case StartupColumn::state:
        return startupThreeWay(stateRank(a.item.state), stateRank(b.item.state));
    case StartupColumn::impact:
        return startupThreeWay(int(a.impact), int(b.impact));
    case StartupColumn::program:
        return startupThreeWay(programValue(a.item), programValue(b.item));
    }
    return 0;
}

QString StartupRows::lowered(const QString &text)
{
    // QString::toLower follows the default Unicode case mapping, whatever the locale.
    return text.toLower();
}

bool StartupRows::matches(const StartupRow &row, const QString &loweredQuery)
{
    return lowered(row.name).contains(loweredQuery) || lowered(row.item.label).contains(loweredQuery) ||
           lowered(row.developer).contains(loweredQuery) ||
           lowered(programValue(row.item)).contains(loweredQuery);
}

QList<StartupRow> StartupRows::filtered(const QList<StartupRow> &rows, const QString &query,
                                        std::optional<StartupKind> kind, const QList<SortKey> &order)
{
    const QString q = lowered(query);
    QList<StartupRow> out;
    for (const StartupRow &row : rows) {
        if (kind && row.item.kind != *kind)
            continue;
        if (!q.isEmpty() && !matches(row, q))
            continue;
        out.append(row);
    }
    std::stable_sort(out.begin(), out.end(), [&order](const StartupRow &a, const StartupRow &b) {
        for (const SortKey &key : order) {
            const int c = compare(a, b, key.column);
            if (c != 0)
                return key.ascending ? c < 0 : c > 0;
        }
        return false;
    });
    return out;
}

QString StartupRows::programCellText(const QString &value, const QString &home)
{
    QString root = home;
    while (root.size() > 1 && root.endsWith(QLatin1Char('/')))
        root.chop(1);
    if (root == QLatin1String("/"))
        return value;
    return FileSystem::abbreviateHome(value, root);
}

QString StartupRows::developerCellText(const QString &developer)
{
    return developer.isEmpty() ? QStringLiteral("—") : developer;
}

StartupAction StartupRows::action(const StartupItem &item, bool canToggle)
{
    if (!canToggle)
        return StartupAction::openSettings;
    // An entry the session skips though it is on offers what its file can still change.
    const bool off = item.state == StartupState::disabled ||
                     (item.state == StartupState::off && item.notStarting.isEmpty());
    return off ? StartupAction::enable : StartupAction::disable;
}

QString StartupRows::actionTitle(StartupAction action, bool inDetailBar)
{
    switch (action) {
    case StartupAction::openSettings:
        return inDetailBar ? QStringLiteral("Ayarlarda Aç") : QStringLiteral("Oturum Ayarlarını Aç");
    case StartupAction::enable:
        return QStringLiteral("Etkinleştir");
    case StartupAction::disable:
        return QStringLiteral("Devre Dışı Bırak…");
    }
    return {};
}

QList<StartupMenuEntry> StartupRows::menuEntries(const StartupItem &item, bool canToggle, bool ownerExists)
{
    QList<StartupMenuEntry> out;
    switch (action(item, canToggle)) {
    case StartupAction::openSettings:
        if (settingsChangeIt(item))
            out << StartupMenuEntry::openSettings;
        break;
    case StartupAction::enable:
        out << StartupMenuEntry::enable;
        break;
    case StartupAction::disable:
        out << StartupMenuEntry::disable;
        break;
    }
    if (!out.isEmpty())
        out << StartupMenuEntry::divider;
    if (item.plistPath)
        out << StartupMenuEntry::revealPlist;
    if (item.ownerAppPath && ownerExists)
        out << StartupMenuEntry::revealOwner;
    out << StartupMenuEntry::copyLabel;
    if (item.program)
        out << StartupMenuEntry::copyProgram;
    return out;
}

QString StartupRows::menuTitle(StartupMenuEntry entry)
{
    switch (entry) {
    case StartupMenuEntry::openSettings:
        return actionTitle(StartupAction::openSettings, false);
    case StartupMenuEntry::enable:
        return actionTitle(StartupAction::enable, false);
    case StartupMenuEntry::disable:
        return actionTitle(StartupAction::disable, false);
    case StartupMenuEntry::divider:
        return {};
    case StartupMenuEntry::revealPlist:
        return QStringLiteral("Dosyasını Dosya Yöneticisinde Göster");
    case StartupMenuEntry::revealOwner:
        return QStringLiteral("Sahibi Uygulamayı Göster");
    case StartupMenuEntry::copyLabel:
        return QStringLiteral("Etiketi Kopyala");
    case StartupMenuEntry::copyProgram:
        return QStringLiteral("Program Yolunu Kopyala");
    }
    return {};
}

std::optional<QString> StartupRows::revealPath(const StartupItem &item)
{
    if (item.plistPath)
        return item.plistPath;
    return item.helperPath;
}

QString StartupRows::scopeTitle(const StartupItem &item)
{
    return StartupSources::of(item).placeTitle(item);
}

bool StartupRows::settingsChangeIt(const StartupItem &item)
{
    return !StartupSources::of(item).switchedElsewhere();
}

QString StartupRows::settingsHelp(const StartupItem &item, const StartupSettings &settings)
{
    // The session settings keep autostart entries only; units are the service manager's.
    if (const std::optional<QString> elsewhere = StartupSources::of(item).switchedElsewhere())
        return scopeTitle(item) + QStringLiteral(" — ") + *elsewhere;
    if (!settings.available())
        return scopeTitle(item);
    return scopeTitle(item) + QStringLiteral(" — ") + settings.place();
}

bool StartupRows::labelRefused(const StartupItem &item)
{
    return item.scope != StartupScope::legacyLoginItem && !StartupCommands::labelUsable(item.label);
}

QString StartupRows::stateCellText(const StartupItem &item)
{
    if (labelRefused(item))
        return StartupCommands::invalidLabelText;
    // Off here because it is another desktop's: the row says where it starts.
    if (item.state == StartupState::off && !item.desktopWords.isEmpty())
        return item.desktopWords;
    return StartupStates::rawValue(item.state);
}

QStringList StartupRows::detailParts(const StartupItem &item)
{
    QStringList parts{scopeTitle(item)};
    if (labelRefused(item))
        parts << StartupCommands::invalidLabelText;
    if (!item.schedule.isEmpty())
        parts << QStringLiteral("Çalışma: ") + item.schedule;
    if (!item.otherDesktop.isEmpty())
        parts << item.otherDesktop;
    if (item.pid > 0)
        parts << QStringLiteral("PID ") + QString::number(item.pid);
    if (item.state == StartupState::unknown)
        if (const QString why = StartupSources::of(item).unknownText(item); !why.isEmpty())
            parts << why;
    if (item.invalid) {
        // Named for the file the item is: a desktop entry, a unit or a property list.
        parts << StartupSources::of(item).unreadText();
    }
    if (!item.unreadReason.isEmpty())
        parts << QStringLiteral("dosya okunmadı (") + item.unreadReason +
                     QStringLiteral("), oturum açılınca yine de başlayabilir");
    if (item.missingProgram)
        parts << QStringLiteral("program yok");
    return parts;
}

QString StartupRows::detailLine(const StartupItem &item)
{
    return detailParts(item).join(QStringLiteral(" · "));
}

QString StartupRows::countsText(int loginItems, int agents, int daemons)
{
    // Units are services, the user's and the system's alike; the kind picker tells them apart.
    return QString::number(loginItems) + QStringLiteral(" oturum · ") + QString::number(agents + daemons) +
           QStringLiteral(" servis");
}

std::optional<QString> StartupRows::selectMatch(const QList<StartupItem> &items, const QString &prefix)
{
    for (const StartupItem &item : items)
        if (item.label.startsWith(prefix))
            return item.id();
    return std::nullopt;
}
