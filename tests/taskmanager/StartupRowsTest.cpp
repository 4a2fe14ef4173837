#include "taskmanager/StartupRows.h"

#include "taskmanager/StartupSource.h"

#include <gtest/gtest.h>

namespace {

StartupItem startupAgent(const QString &label, StartupScope scope = StartupScope::userAgent,
                         StartupKind kind = StartupKind::agent)
{
    StartupItem item;
    item.label = label;
    item.kind = kind;
    item.scope = scope;
    item.plistPath = QStringLiteral("/Users/al/Library/LaunchAgents/") + label + QStringLiteral(".plist");
    item.schedule = QStringLiteral("oturum açılınca");
    return item;
}

StartupRow startupRow(const StartupItem &item, const QString &name, const QString &developer,
                      StartupImpact impact)
{
    return StartupRow{item, name, developer, impact};
}

QStringList rowLabels(const QList<StartupRow> &rows)
{
    QStringList out;
    for (const StartupRow &row : rows)
        out << row.item.label;
    return out;
}

// The store's order: three scanned items, then a legacy login item.
QList<StartupRow> storeRows()
{
    StartupItem sync = startupAgent(QStringLiteral("com.example.sync"));
    sync.program = QStringLiteral("/Applications/Sync.app/Contents/MacOS/Sync");
    sync.state = StartupState::running;
    StartupItem indexer = startupAgent(QStringLiteral("org.tools.indexer"), StartupScope::systemDaemon,
                                       StartupKind::daemon);
    indexer.plistPath = QStringLiteral("/Library/LaunchDaemons/org.tools.indexer.plist");
    indexer.state = StartupState::disabled;
    StartupItem brew = startupAgent(QStringLiteral("homebrew.mxcl.redis"));
    brew.program = QStringLiteral("/opt/homebrew/bin/redis-server");
    brew.state = StartupState::loaded;
    StartupItem notes;
    notes.label = QStringLiteral("Notlar");
    notes.kind = StartupKind::loginItem;
    notes.scope = StartupScope::legacyLoginItem;
    notes.program = QStringLiteral("/Applications/Notlar.app");
    notes.state = StartupState::loaded;
    return {startupRow(sync, QStringLiteral("Sync"), QStringLiteral("Example Inc."), StartupImpact::low),
            startupRow(indexer, QStringLiteral("tools indexer"), QString(), StartupImpact::none),
            startupRow(brew, QStringLiteral("homebrew mxcl redis"), QStringLiteral("Indie Dev"), StartupImpact::low),
            startupRow(notes, QStringLiteral("Notlar"), QString(), StartupImpact::low)};
}

TEST(StartupRowsTest, SearchLowersBothSidesAndLooksAtFourFieldsOnly)
{
    const QList<StartupRow> rows = storeRows();
    const struct
    {
        QString query;
        QStringList labels; // in the default order
    } cases[] = {
        {QString(), {"com.example.sync", "homebrew.mxcl.redis", "Notlar", "org.tools.indexer"}},
        {"SYNC", {"com.example.sync"}},                         // name, upper case query
        {"MXCL.R", {"homebrew.mxcl.redis"}},                    // label only
        {"INDIE", {"homebrew.mxcl.redis"}},                     // developer, default mapping of "I"
        {"/opt/homebrew/bin", {"homebrew.mxcl.redis"}},         // program
        {"launchdaemons/org", {"org.tools.indexer"}},           // plist path when there is no program
        {"notlar.app", {"Notlar"}},                             // a legacy item's program
        {"oturum açılınca", {}},                                // schedule is never searched
        {"kullanıcı ajanı", {}},                                // nor the scope's title
        {"example sync", {}},                                   // the query is one piece
        {"ı", {}},                                              // dotless ı is not i
    };
    for (const auto &c : cases)
        EXPECT_EQ(rowLabels(StartupRows::filtered(rows, c.query, std::nullopt, StartupRows::defaultOrder())),
                  c.labels)
            << c.query.toStdString();
}

TEST(StartupRowsTest, KindFilterWithQuery)
{
    const QList<StartupRow> rows = storeRows();
    EXPECT_EQ(rowLabels(StartupRows::filtered(rows, "TOOLS", StartupKind::daemon, StartupRows::defaultOrder())),
              QStringList{"org.tools.indexer"});
    EXPECT_TRUE(StartupRows::filtered(rows, "sync", StartupKind::daemon, StartupRows::defaultOrder()).isEmpty());
    EXPECT_EQ(rowLabels(StartupRows::filtered(rows, "", StartupKind::loginItem, StartupRows::defaultOrder())),
              QStringList{"Notlar"});
}

TEST(StartupRowsTest, SortOrders)
{
    const QList<StartupRow> rows = storeRows();
    using K = StartupRows::SortKey;
    const struct
    {
        QList<K> order;
        QStringList labels;
    } cases[] = {
        // Impact, highest first; equal impacts keep the store's order, legacy items last.
        {StartupRows::defaultOrder(), {"com.example.sync", "homebrew.mxcl.redis", "Notlar", "org.tools.indexer"}},
        {{K{StartupColumn::state, true}},
         {"com.example.sync", "homebrew.mxcl.redis", "Notlar", "org.tools.indexer"}},
        {{K{StartupColumn::state, false}},
         {"org.tools.indexer", "homebrew.mxcl.redis", "Notlar", "com.example.sync"}},
        // An empty developer sorts as the empty text.
        {{K{StartupColumn::developer, true}},
         {"org.tools.indexer", "Notlar", "com.example.sync", "homebrew.mxcl.redis"}},
        {{K{StartupColumn::name, true}}, {"homebrew.mxcl.redis", "Notlar", "com.example.sync", "org.tools.indexer"}},
        {{K{StartupColumn::kind, true}}, {"com.example.sync", "homebrew.mxcl.redis", "Notlar", "org.tools.indexer"}},
        {{K{StartupColumn::program, true}},
         {"Notlar", "com.example.sync", "org.tools.indexer", "homebrew.mxcl.redis"}},
        {{K{StartupColumn::impact, true}, K{StartupColumn::name, false}},
         {"org.tools.indexer", "com.example.sync", "Notlar", "homebrew.mxcl.redis"}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(rowLabels(StartupRows::filtered(rows, "", std::nullopt, c.order)), c.labels)
            << StartupRows::title(c.order.first().column).toStdString() << c.order.first().ascending;
}

TEST(StartupRowsTest, HeaderClicksPutTheColumnFirstAndTurnItsDirection)
{
    using K = StartupRows::SortKey;
    QList<K> order = StartupRows::defaultOrder();
    order = StartupRows::clicked(order, StartupColumn::name);
    EXPECT_EQ(order, (QList<K>{{StartupColumn::name, true}, {StartupColumn::impact, false}}));
    order = StartupRows::clicked(order, StartupColumn::name);
    EXPECT_EQ(order, (QList<K>{{StartupColumn::name, false}, {StartupColumn::impact, false}}));
    order = StartupRows::clicked(order, StartupColumn::impact);
    EXPECT_EQ(order, (QList<K>{{StartupColumn::impact, true}, {StartupColumn::name, false}}));
}

TEST(StartupRowsTest, ProgramCellShortensOnlyTheHomeFolderItself)
{
    const struct
    {
        QString value, home, shown;
    } cases[] = {
        {"/Users/al/bin/x", "/Users/al", "~/bin/x"},
        {"/Users/alice/bin/x", "/Users/al", "/Users/alice/bin/x"},
        {"/Users/al", "/Users/al", "~"},
        {"/Users/al/bin/x", "/Users/al/", "~/bin/x"},
        {"/opt/Users/al/x", "/Users/al", "/opt/Users/al/x"},
        {"/Users/al/a/Users/al/b", "/Users/al", "~/a/Users/al/b"},
        {"/usr/bin/true", "/", "/usr/bin/true"},
        {"relative/tool", "", "relative/tool"},
        {"", "/Users/al", ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(StartupRows::programCellText(c.value, c.home), c.shown)
            << c.value.toStdString() << " in " << c.home.toStdString();
    EXPECT_EQ(StartupRows::developerCellText(""), "—");
    EXPECT_EQ(StartupRows::developerCellText("Example Inc."), "Example Inc.");
}

TEST(StartupRowsTest, MenuActionAndDetailLine)
{
    using E = StartupMenuEntry;
    StartupItem running = startupAgent("com.example.sync");
    running.state = StartupState::running;
    running.pid = 412;
    running.program = "/Applications/Sync.app/Contents/MacOS/Sync";
    running.ownerAppPath = "/Applications/Sync.app";
    StartupItem off = startupAgent("com.example.off");
    off.state = StartupState::off;
    off.invalid = true;
    off.schedule.clear();
    StartupItem helper;
    helper.label = "com.example.helper";
    helper.kind = StartupKind::loginItem;
    helper.scope = StartupScope::appBundled;
    helper.helperPath = "/Applications/X.app/Contents/Library/LoginItems/H.app";
    helper.program = helper.helperPath;
    helper.schedule = "oturum açılınca";
    helper.state = StartupState::loaded;
    StartupItem legacy;
    legacy.label = "Notlar";
    legacy.kind = StartupKind::loginItem;
    legacy.scope = StartupScope::legacyLoginItem;
    legacy.missingProgram = true;
    legacy.state = StartupState::loaded;

    const struct
    {
        const char *what;
        StartupItem item;
        bool canToggle;
        bool ownerExists;
        StartupAction action;
        QList<E> menu;
        QString detail;
        std::optional<QString> reveal;
    } cases[] = {
        {"running user agent", running, true, true, StartupAction::disable,
         {E::disable, E::divider, E::revealPlist, E::revealOwner, E::copyLabel, E::copyProgram},
         "Kullanıcı ajanı (~/.config/autostart, ~/.config/systemd/user) · Çalışma: oturum açılınca · PID 412",
         running.plistPath},
        {"deleted owner", running, true, false, StartupAction::disable,
         {E::disable, E::divider, E::revealPlist, E::copyLabel, E::copyProgram},
         "Kullanıcı ajanı (~/.config/autostart, ~/.config/systemd/user) · Çalışma: oturum açılınca · PID 412", running.plistPath},
        {"off, unreadable, no program", off, true, false, StartupAction::enable,
         {E::enable, E::divider, E::revealPlist, E::copyLabel},
         "Kullanıcı ajanı (~/.config/autostart, ~/.config/systemd/user) · plist okunamadı", off.plistPath},
        {"helper", helper, false, false, StartupAction::openSettings,
         {E::openSettings, E::divider, E::copyLabel, E::copyProgram},
         "Uygulama paketinde, sistem tarafından kayıtlı (SMAppService) · Çalışma: oturum açılınca",
         helper.helperPath},
        {"legacy, program missing", legacy, false, false, StartupAction::openSettings,
         {E::openSettings, E::divider, E::copyLabel},
         "Oturum açılınca açılan uygulama · program yok", std::nullopt},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(StartupRows::action(c.item, c.canToggle), c.action) << c.what;
        EXPECT_EQ(StartupRows::menuEntries(c.item, c.canToggle, c.ownerExists), c.menu) << c.what;
        EXPECT_EQ(StartupRows::detailLine(c.item), c.detail) << c.what;
        EXPECT_EQ(StartupRows::revealPath(c.item), c.reveal) << c.what;
    }
    StartupItem disabled = off;
    disabled.state = StartupState::disabled;
    EXPECT_EQ(StartupRows::action(disabled, true), StartupAction::enable);
    StartupItem loaded = running;
    loaded.state = StartupState::loaded;
    EXPECT_EQ(StartupRows::action(loaded, true), StartupAction::disable);
    StartupSettings session;
    session.kind = StartupSettings::Kind::program;
    EXPECT_EQ(StartupRows::settingsHelp(helper, session),
              "Uygulama paketinde, sistem tarafından kayıtlı (SMAppService) — oturum ayarları");
    EXPECT_EQ(StartupRows::settingsHelp(helper, StartupSettings()),
              "Uygulama paketinde, sistem tarafından kayıtlı (SMAppService)");

    // An autostart entry is a session item, wherever it lies; a unit an agent or a service, which
    // the session settings do not change.
    const auto item = [](StartupKind kind, StartupScope scope, const QString &file, const QString &source) {
        StartupItem made;
        made.label = QStringLiteral("ornek");
        made.kind = kind;
        made.scope = scope;
        made.plistPath = file;
        made.source = &StartupSources::named(source);
        return made;
    };
    const struct
    {
        StartupItem item;
        QString scope;
        QString help;
    } places[] = {
        {item(StartupKind::loginItem, StartupScope::userAgent, "/ev/.config/autostart/ornek.desktop",
              "autostart"),
         "Kullanıcının oturum öğesi (~/.config/autostart)",
         "Kullanıcının oturum öğesi (~/.config/autostart) — oturum ayarları"},
        {item(StartupKind::loginItem, StartupScope::systemAgent, "/etc/xdg/autostart/ornek.desktop",
              "autostart"),
         "Bütün kullanıcılar için oturum öğesi (/etc/xdg/autostart)",
         "Bütün kullanıcılar için oturum öğesi (/etc/xdg/autostart) — oturum ayarları"},
        {item(StartupKind::agent, StartupScope::userAgent, "/ev/.config/systemd/user/ornek.service", "unit"),
         "Kullanıcının systemd birimi (~/.config/systemd/user)",
         "Kullanıcının systemd birimi (~/.config/systemd/user) — yönetici olarak systemctl ile değiştirilir"},
        {item(StartupKind::daemon, StartupScope::systemDaemon, "/etc/systemd/system/ornek.service", "unit"),
         "Sistem servisi (/etc/systemd/system)",
         "Sistem servisi (/etc/systemd/system) — yönetici olarak systemctl ile değiştirilir"},
    };
    for (const auto &place : places) {
        EXPECT_EQ(StartupRows::detailParts(place.item).first(), place.scope);
        EXPECT_EQ(StartupRows::settingsHelp(place.item, session), place.help);
    }
    // A unit nothing here may switch offers no "Ayarlarda Aç": the session settings cannot open
    // it. (Before: the session settings, which list autostart entries only.) A session item does.
    using E = StartupMenuEntry;
    const struct
    {
        StartupItem item;
        bool offered;
        QList<E> menu;
    } locked[] = {
        {places[0].item, true, {E::openSettings, E::divider, E::revealPlist, E::copyLabel}},
        {places[1].item, true, {E::openSettings, E::divider, E::revealPlist, E::copyLabel}},
        {places[2].item, false, {E::revealPlist, E::copyLabel}},
        {places[3].item, false, {E::revealPlist, E::copyLabel}},
    };
    for (const auto &c : locked) {
        EXPECT_EQ(StartupRows::settingsChangeIt(c.item), c.offered) << c.item.plistPath->toStdString();
        EXPECT_EQ(StartupRows::menuEntries(c.item, false, false), c.menu) << c.item.plistPath->toStdString();
    }
    // A file that could not be read is named for what it is.
    const struct
    {
        QString file;
        QString source;
        QString unread;
    } unreadable[] = {
        {"/ev/.config/autostart/ornek.desktop", "autostart", "girdi dosyası okunamadı"},
        {"/ev/.config/systemd/user/ornek.service", "unit", "birim dosyası okunamadı"},
        {"/ev/Library/LaunchAgents/ornek.plist", "launchd", "plist okunamadı"},
    };
    for (const auto &c : unreadable) {
        StartupItem broken = item(StartupKind::agent, StartupScope::userAgent, c.file, c.source);
        broken.invalid = true;
        EXPECT_EQ(StartupRows::detailParts(broken).last(), c.unread) << c.file.toStdString();
    }
    EXPECT_EQ(StartupRows::countsText(0, 0, 0), "0 oturum · 0 servis");
}

// The name is read whole before the short columns get their full texts, and the program column
// gives way first; a wide table splits what is left between name and program.
TEST(StartupRowsTest, ColumnWidthsGiveTheNameItsRoomFirst)
{
    // name, kind, developer, state, impact, program
    const QList<int> wanted{240, 112, 78, 104, 58, 300};
    const struct
    {
        int available;
        QList<int> widths;
    } cases[] = {
        {300, {110, 60, 50, 64, 50, 60}},     // less than the least: the least widths
        {580, {200, 108, 50, 104, 58, 60}},   // the name first, then state, impact, kind
        {720, {240, 112, 78, 104, 58, 128}},  // every wish but the program's
        {1000, {294, 112, 78, 104, 58, 354}}, // the rest split
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.available);
        const QList<int> widths = StartupRows::columnWidths(c.available, wanted);
        EXPECT_EQ(widths, c.widths);
        if (c.available >= 394) {
            int sum = 0;
            for (int w : widths)
                sum += w;
            EXPECT_EQ(sum, c.available);
        }
    }
}

TEST(StartupRowsTest, SelectMatchTakesTheFirstLabelWithThePrefix)
{
    const QList<StartupItem> items{startupAgent("com.example.a"), startupAgent("com.tessaran.deneme.b"),
                                   startupAgent("com.tessaran.deneme.c")};
    EXPECT_EQ(StartupRows::selectMatch(items, "com.tessaran.deneme."), items.at(1).id());
    EXPECT_EQ(StartupRows::selectMatch(items, ""), items.at(0).id());
    EXPECT_EQ(StartupRows::selectMatch(items, "COM.example"), std::nullopt);
    EXPECT_EQ(StartupRows::selectMatch({}, ""), std::nullopt);
}

} // namespace
