// The keyboard module on a private Xvfb: our layouts become groups of the server's keymap, the
// server types them, and the session's own changes reach the service. Judged by the server's
// keymap as xkbcomp dumps it, setxkbmap's query and the XKB state a second client reads.
#include "TempHome.h"
#include "XSession.h"
#include "platform/AppPaths.h"
#include "platform/Defaults.h"
#include "platform/InputSourceSystem.h"
#include "platform/ParsedKeylayout.h"
#include "platform/Workspace.h"
#include "platform/sim/SimDesktop.h"
#include "platform/x11/X11KeyboardSources.h"
#include "winkeys/WinKeysPrefs.h"
#include "winkeys/WinKeysService.h"
#include "winkeys/views/WinKeysMenu.h"

#include <QFile>
#include <QRegularExpression>
#include <xcb/xcb.h>
#define explicit explicit_
#include <xcb/xkb.h>
#undef explicit

namespace {

// A small stand-in for the generated symbols file: Turkish Q's ğ and its AltGr @, a dead key.
const char *const kSymbols = R"xkb(default partial alphanumeric_keys
xkb_symbols "turkishQ" {
    include "us(basic)"
    name[Group1] = "Turkish Q (Windows)";
    key <AD11> { [ gbreve, Gbreve ] };
    key <AD12> { [ udiaeresis, Udiaeresis, dead_diaeresis, dead_tilde ] };
    key <AD01> { type[Group1] = "FOUR_LEVEL_ALPHABETIC", [ q, Q, at, NoSymbol ] };
    include "level3(ralt_switch)"
};
)xkb";

const char *const kRegistry = R"xkb(<?xml version="1.0" encoding="UTF-8"?>
<xkbConfigRegistry version="1.1">
  <layoutList>
    <layout>
      <configItem><name>tessaran</name><description>Tessaran</description></configItem>
      <variantList>
        <variant><configItem><name>turkishQ</name><shortDescription>TRQ</shortDescription>
          <description>Türkçe Q (Windows) — Tessaran</description></configItem></variant>
      </variantList>
    </layout>
  </layoutList>
</xkbConfigRegistry>
)xkb";

const QString kOurs = QStringLiteral("tessaran(turkishQ)");

// The server as another client sees it.
class Judge
{
public:
    Judge() : m_conn(xcb_connect(XSession::display().toLatin1().constData(), nullptr))
    {
        xcb_xkb_use_extension_reply_t *reply =
            xcb_xkb_use_extension_reply(m_conn, xcb_xkb_use_extension(m_conn, 1, 0), nullptr);
        std::free(reply);
    }
    ~Judge() { xcb_disconnect(m_conn); }
    int group()
    {
        xcb_xkb_get_state_reply_t *state =
            xcb_xkb_get_state_reply(m_conn, xcb_xkb_get_state(m_conn, XCB_XKB_ID_USE_CORE_KBD), nullptr);
        const int group = state ? state->group : -1;
        std::free(state);
        return group;
    }

private:
    xcb_connection_t *m_conn;
};

// The symbols of one key in one group of the server's keymap (xkbcomp's dump), e.g. "gbreve, Gbreve".
QString serverSymbols(const QString &key, int group)
{
    int status = -1;
    const QString dump = QString::fromUtf8(
        XSession::run(QStringLiteral("xkbcomp"),
                      {QStringLiteral("-w0"), XSession::display(), QStringLiteral("-")}, &status));
    const int start = dump.indexOf(QStringLiteral("key <") + key + QStringLiteral(">"));
    if (status != 0 || start < 0)
        return QStringLiteral("(no dump)");
    const QString block = dump.mid(start, dump.indexOf(QStringLiteral("};"), start) - start);
    const QRegularExpression groupSyms(
        QStringLiteral("symbols\\[Group%1\\]\\s*=\\s*\\[([^\\]]*)\\]").arg(group + 1));
    if (const auto match = groupSyms.match(block); match.hasMatch())
        return match.captured(1).simplified();
    // A key with one group only lists it without a name.
    if (group == 0)
        if (const auto match = QRegularExpression(QStringLiteral("\\[([^\\]]*)\\]")).match(block);
            match.hasMatch())
            return match.captured(1).simplified();
    return QString();
}

QString query()
{
    return QString::fromUtf8(XSession::run(QStringLiteral("setxkbmap"), {QStringLiteral("-query")}));
}

class WinKeysSessionTest : public TempHomeTest
{
protected:
    void SetUp() override
    {
        TempHomeTest::SetUp();
        TESSARAN_REQUIRE_X11();
        // The user's session: two layouts and options of their own.
        ASSERT_EQ(setxkbmap({"-layout", "us,de", "-option", "", "-option",
                             "grp:alt_shift_toggle,caps:ctrl_modifier"}),
                  0);
        const QString config = AppPaths::configHome();
        writeFile(config + QStringLiteral("/xkb/symbols/tessaran"), kSymbols);
        writeFile(config + QStringLiteral("/xkb/rules/evdev.xml"), kRegistry);
        sources.reset(X11KeyboardSources::open(XSession::display().toLatin1(), config));
        ASSERT_TRUE(sources);
        ASSERT_TRUE(
            sources->select(QStringLiteral("us"))); // setxkbmap keeps the group an earlier test locked
        InputSources::setSystem(sources.get());
        service = std::make_unique<WinKeysService>(desktop, workspace, SessionEventStream::shared(),
                                                   Defaults::standard());
    }
    void TearDown() override
    {
        service.reset();
        InputSources::setSystem(nullptr);
        sources.reset();
        TempHomeTest::TearDown();
    }
    static int setxkbmap(const QStringList &arguments)
    {
        int status = -1;
        XSession::run(QStringLiteral("setxkbmap"), arguments, &status);
        return status;
    }
    // Adds our layout to the session and waits for the change to land.
    void enableOurs()
    {
        ASSERT_TRUE(service->enable(WinLayoutID::turkishQ));
        ASSERT_TRUE(waitUntil([this] { return !sources->busy(); }, 30000));
        ASSERT_TRUE(sources->lastFailure().isEmpty()) << sources->lastFailure().toStdString();
        ASSERT_TRUE(service->enabled().contains(WinLayoutID::turkishQ));
    }

    SimDesktop desktop;
    Workspace workspace;
    std::unique_ptr<X11KeyboardSources> sources;
    std::unique_ptr<WinKeysService> service;
};

TEST_F(WinKeysSessionTest, EnablingAddsAGroupSelectingTypesItAndRestoringGoesBack)
{
    EXPECT_TRUE(service->sessionLayouts());
    EXPECT_EQ(service->currentSourceID(), "us");
    EXPECT_TRUE(service->registered().contains(WinLayoutID::turkishQ)); // listed in the user's rules
    EXPECT_TRUE(service->enabled().isEmpty());

    enableOurs();
    // The user's groups and options stay; ours comes last, and setxkbmap sees it as its own.
    const QString names = query();
    EXPECT_TRUE(names.contains(QRegularExpression(QStringLiteral("layout:\\s+us,de,tessaran\\n"))))
        << names.toStdString();
    EXPECT_TRUE(names.contains(QRegularExpression(QStringLiteral("variant:\\s+,,turkishQ\\n"))))
        << names.toStdString();
    EXPECT_TRUE(names.contains(QStringLiteral("grp:alt_shift_toggle,caps:ctrl_modifier")))
        << names.toStdString();
    EXPECT_EQ(serverSymbols(QStringLiteral("AD11"), 1),
              QStringLiteral("udiaeresis, Udiaeresis, dead_diaeresis, dead_abovering"));
    EXPECT_EQ(service->currentSourceID(), "us"); // adding does not switch

    Judge judge;
    service->select(WinLayoutID::turkishQ);
    EXPECT_EQ(judge.group(), 2);
    EXPECT_EQ(service->currentSourceID(), kOurs);
    EXPECT_EQ(service->currentSourceName(), QString::fromUtf8("Türkçe Q (Windows) — Tessaran"));
    EXPECT_TRUE(service->currentIsOurs());
    EXPECT_EQ(Defaults::standard().value(WinKeysPrefs::lastMacLayout.name()).toString(), "us");
    // The server types ğ on the key right of P and @ with AltGr on Q.
    EXPECT_EQ(serverSymbols(QStringLiteral("AD11"), 2), QStringLiteral("gbreve, Gbreve"));
    EXPECT_EQ(serverSymbols(QStringLiteral("AD01"), 2), QStringLiteral("q, Q, at, NoSymbol"));
    EXPECT_TRUE(serverSymbols(QStringLiteral("RALT"), 2).contains(QStringLiteral("ISO_Level3_Shift")));

    // What the page compares against: the layout we came from, read from the server.
    const auto table = service->macLayoutTable();
    ASSERT_TRUE(table);
    EXPECT_EQ(table->second.keys.value(33).value(KeyTable::Combo::base), "[");
    EXPECT_EQ(table->second.keys.value(12).value(KeyTable::Combo::base), "q");
    const auto ours = InputSources::keyOutputs(kOurs);
    ASSERT_TRUE(ours);
    EXPECT_EQ(ours->value(33)[0], QString::fromUtf8("ğ"));
    EXPECT_EQ(ours->value(33)[1], QString::fromUtf8("Ğ"));
    EXPECT_EQ(ours->value(12)[2], "@");
    EXPECT_EQ(ours->value(30)[2], ParsedKeylayout::deadMarker + QString::fromUtf8("¨"));
    EXPECT_EQ(ours->value(30)[3], ParsedKeylayout::deadMarker + "~");

    service->restoreMacLayout();
    EXPECT_EQ(judge.group(), 0);
    EXPECT_EQ(service->currentSourceID(), "us");
    EXPECT_EQ(serverSymbols(QStringLiteral("AD11"), 0), QStringLiteral("bracketleft, braceleft"));

    // Taking ours out keeps the others and the layout in use.
    service->selectSource(QStringLiteral("de"));
    EXPECT_EQ(judge.group(), 1);
    ASSERT_TRUE(InputSources::disable(kOurs));
    ASSERT_TRUE(waitUntil([this] { return !sources->busy(); }, 30000));
    EXPECT_TRUE(query().contains(QRegularExpression(QStringLiteral("layout:\\s+us,de\\n"))))
        << query().toStdString();
    EXPECT_EQ(judge.group(), 1);
    EXPECT_EQ(service->currentSourceID(), "de");
    EXPECT_TRUE(service->enabled().isEmpty());
}

// "Güncelle" rewrites the symbols file; a layout of ours in the session types what the new file
// says at once, not after the next login. Installing itself adds no layout to the session.
TEST_F(WinKeysSessionTest, UpdatingRebuildsTheKeymapOfALayoutInUse)
{
    // The real files: the stand-ins are not ours to write over.
    const QString xkb = AppPaths::configHome() + QStringLiteral("/xkb");
    ASSERT_TRUE(QFile::remove(xkb + QStringLiteral("/symbols/tessaran")));
    ASSERT_TRUE(QFile::remove(xkb + QStringLiteral("/rules/evdev.xml")));
    service->install();
    ASSERT_TRUE(waitUntil([this] { return service->installed() && !sources->busy(); }, 30000));
    EXPECT_TRUE(service->enabled().isEmpty());
    EXPECT_TRUE(query().contains(QRegularExpression(QStringLiteral("layout:\\s+us,de\\n")))) << query().toStdString();
    enableOurs();
    const int ours = sources->rulesNames().groupOf(kOurs);
    ASSERT_EQ(ours, 2);
    EXPECT_FALSE(serverSymbols(QStringLiteral("LALT"), ours).contains(QStringLiteral("ISO_Level3_Shift")));

    WinLayoutBuildOptions both = service->build();
    both.altGr = AltGrMode::bothOptions;
    service->setBuild(both);
    ASSERT_FALSE(service->installedCurrent());
    service->install();
    ASSERT_TRUE(waitUntil([this] { return service->installedCurrent() && !sources->busy(); }, 30000));
    EXPECT_TRUE(sources->lastFailure().isEmpty()) << sources->lastFailure().toStdString();
    EXPECT_TRUE(serverSymbols(QStringLiteral("LALT"), ours).contains(QStringLiteral("ISO_Level3_Shift")))
        << serverSymbols(QStringLiteral("LALT"), ours).toStdString();
    // The user's groups and options are as they were.
    EXPECT_TRUE(query().contains(QRegularExpression(QStringLiteral("layout:\\s+us,de,tessaran\\n"))));
    EXPECT_TRUE(query().contains(QStringLiteral("grp:alt_shift_toggle,caps:ctrl_modifier")));
}

TEST_F(WinKeysSessionTest, AKeymapSetByAnotherProgramIsReadAgain)
{
    enableOurs();
    service->select(WinLayoutID::turkishQ);
    int heard = 0;
    QObject::connect(sources.get(), &InputSourceSystem::changed, service.get(), [&heard] { ++heard; });
    ASSERT_EQ(setxkbmap({"-layout", "tr,us", "-variant", "f,"}), 0);
    // setxkbmap writes the names after the keymap: the service ends on both.
    ASSERT_TRUE(waitUntil(
        [this] { return service->enabledLayouts().size() == 2 && service->enabled().isEmpty(); }, 30000));
    EXPECT_GT(heard, 0);
    EXPECT_EQ(service->enabledLayouts().at(0).id, "tr(f)");
    EXPECT_EQ(service->enabledLayouts().at(0).localizedName, "Turkish (F)"); // the system's registry
    EXPECT_EQ(service->enabledLayouts().at(0).shortName, "TR");
    // The server keeps the third group locked; keys of two groups wrap it round to the first.
    EXPECT_EQ(service->currentSourceID(), "tr(f)");
    EXPECT_FALSE(service->currentIsOurs());
    // Going back finds the remembered layout at its new place.
    Judge judge;
    service->restoreMacLayout();
    EXPECT_EQ(service->currentSourceID(), "us");
    EXPECT_EQ(judge.group(), 1);
}

// A windowed start has the system's layout names read on another thread, begun before the
// keyboard connection opens: the names are the same as those read at the first one asked for, in
// the session or not.
TEST_F(WinKeysSessionTest, LayoutNamesReadAheadAreThoseReadAtFirstUse)
{
    X11KeyboardSources::readSystemNamesAhead();
    X11KeyboardSources::readSystemNamesAhead(); // already under way: nothing more
    std::unique_ptr<X11KeyboardSources> ahead(
        X11KeyboardSources::open(XSession::display().toLatin1(), AppPaths::configHome()));
    ASSERT_TRUE(ahead);
    ahead->readNamesAhead();
    ahead->readNamesAhead(); // already under way: nothing more
    for (const char *id : {"us", "de", "tr(f)"}) {
        const auto early = ahead->lookUp(QString::fromLatin1(id));
        const auto atFirstUse = sources->lookUp(QString::fromLatin1(id));
        ASSERT_TRUE(early && atFirstUse) << id;
        EXPECT_EQ(early->localizedName, atFirstUse->localizedName) << id;
        EXPECT_EQ(early->shortName, atFirstUse->shortName) << id;
    }
    EXPECT_EQ(ahead->lookUp(QStringLiteral("tr(f)"))->localizedName, "Turkish (F)");
    EXPECT_EQ(ahead->sources(false).size(), 2);
}

// Every window's coming and going sets root properties: the rules names are listened for only
// between a keymap change and the writing of its names.
TEST_F(WinKeysSessionTest, TheRootsPropertiesAreHeardOnlyAfterAKeymapChange)
{
    EXPECT_FALSE(sources->watchingRootProperties());
    ASSERT_EQ(setxkbmap({"-layout", "tr,us", "-variant", "f,"}), 0);
    ASSERT_TRUE(waitUntil(
        [this] {
            return sources->rulesNames().layouts == QStringList{QStringLiteral("tr"), QStringLiteral("us")};
        },
        30000));
    EXPECT_TRUE(waitUntil([this] { return !sources->watchingRootProperties(); },
                          X11KeyboardSources::namesWatchMs + 5000));
    // Our own change writes the names itself.
    enableOurs();
    EXPECT_TRUE(waitUntil([this] { return !sources->watchingRootProperties(); },
                          X11KeyboardSources::namesWatchMs + 5000));
    EXPECT_EQ(sources->rulesNames().layouts.value(2), QStringLiteral("tessaran"));
}

// The user's evdev.xml names our layouts for every question the page and the menu ask; it is read
// again only when it changed.
TEST_F(WinKeysSessionTest, TheUsersRegistryIsReadOncePerChange)
{
    const int before = sources->userRegistryReads();
    for (int i = 0; i < 3; ++i) {
        service->refresh();
        EXPECT_EQ(service->enabledLayouts().size(), 2);
        EXPECT_TRUE(service->inputSource(kOurs, true));
    }
    EXPECT_LE(sources->userRegistryReads(), std::max(before, 1));
    const QString rules = AppPaths::configHome() + QStringLiteral("/xkb/rules/evdev.xml");
    writeFile(rules, QByteArray(kRegistry).replace("Türkçe Q (Windows)", "Türkçe Q (değişti)"));
    const int read = sources->userRegistryReads();
    service->refresh();
    EXPECT_EQ(sources->userRegistryReads(), read + 1);
    EXPECT_EQ(service->inputSource(kOurs, true)->localizedName, QString::fromUtf8("Türkçe Q (değişti) — Tessaran"));
}

// The menu switches between the layout used before ours and our enabled layouts; the session's
// other layouts are the desktop's indicator's to switch.
TEST_F(WinKeysSessionTest, MenuSwitchesBetweenThePreviousLayoutAndOurs)
{
    WinKeysMenu menu(*service);
    const auto titles = [&menu] {
        QStringList result;
        for (QAction *action : menu.actions())
            result << (action->isChecked() ? "✓ " : "") + action->text();
        return result;
    };
    Judge judge;
    // The session's own two layouts, none of ours: nothing to show.
    EXPECT_FALSE(menu.menuAction()->isVisible());
    EXPECT_TRUE(menu.actions().isEmpty());

    enableOurs();
    EXPECT_TRUE(menu.menuAction()->isVisible());
    const QStringList usInUse{QString::fromUtf8("✓ English (US) (önceki düzen)"),
                              QString::fromUtf8("Türkçe Q (Windows) — Tessaran")};
    EXPECT_EQ(titles(), usInUse);

    // Ours chosen elsewhere (the desktop's indicator): the first item leads back to the layout used
    // before it.
    ASSERT_TRUE(InputSources::select(kOurs));
    ASSERT_TRUE(waitUntil([this] { service->refresh(); return service->currentIsOurs(); }, 30000));
    EXPECT_EQ(titles(), (QStringList{QString::fromUtf8("English (US) (önceki düzen)"),
                                     QString::fromUtf8("✓ Türkçe Q (Windows) — Tessaran")}));
    menu.findChild<QAction *>(QStringLiteral("winkeys.menu.back"))->trigger();
    EXPECT_EQ(judge.group(), 0);
    EXPECT_EQ(service->currentSourceID(), "us");
    EXPECT_EQ(titles(), usInUse);
    // The checked item changes nothing.
    menu.findChild<QAction *>(QStringLiteral("winkeys.menu.back"))->trigger();
    EXPECT_EQ(judge.group(), 0);

    menu.findChild<QAction *>(QStringLiteral("winkeys.menu.turkishQ"))->trigger();
    EXPECT_EQ(judge.group(), 2);
    EXPECT_TRUE(menu.findChild<QAction *>(QStringLiteral("winkeys.menu.turkishQ"))->isChecked());
    EXPECT_EQ(Defaults::standard().value(WinKeysPrefs::lastMacLayout.name()).toString(), "us");
    menu.findChild<QAction *>(QStringLiteral("winkeys.menu.turkishQ"))->trigger();
    EXPECT_EQ(judge.group(), 2);

    // The desktop's indicator moves to the session's other layout: the check and the name follow
    // the group really in use, not the one remembered from before ours.
    ASSERT_TRUE(InputSources::select(QStringLiteral("de")));
    ASSERT_TRUE(waitUntil([this] { service->refresh(); return service->currentSourceID() == "de"; }, 30000));
    const auto german = service->inputSource(QStringLiteral("de"), true);
    ASSERT_TRUE(german);
    const QStringList germanInUse{QString::fromUtf8("✓ ") + german->localizedName + QString::fromUtf8(" (önceki düzen)"),
                                  QString::fromUtf8("Türkçe Q (Windows) — Tessaran")};
    EXPECT_EQ(titles(), germanInUse);
    // And it is the way back from ours.
    menu.findChild<QAction *>(QStringLiteral("winkeys.menu.turkishQ"))->trigger();
    EXPECT_EQ(judge.group(), 2);
    menu.findChild<QAction *>(QStringLiteral("winkeys.menu.back"))->trigger();
    EXPECT_EQ(judge.group(), 1);
    EXPECT_EQ(titles(), germanInUse);

    // Ours taken out of the session: nothing to switch to.
    ASSERT_EQ(setxkbmap({"-layout", "us"}), 0);
    EXPECT_TRUE(waitUntil([&menu] { return !menu.menuAction()->isVisible(); }, 30000));
}

} // namespace
