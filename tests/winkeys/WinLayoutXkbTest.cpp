// The generated XKB files judged by libxkbcommon itself: xkbcli compiles each variant from the
// user folder and lists it from evdev.xml, and the compiled keymap holds the Windows tables. On
// purpose with this machine's own XKB data beside the user folder, as the session reads it.
#include "platform/Trash.h"
#include "winkeys/WinLayoutXkb.h"

#include "ConcurrentAppender.h"
#include "TempHome.h"
#include "WinKeysTestSupport.h"
#include "winkeys/WinLayoutCompose.h"
#include "platform/FileSystem.h"
#include "platform/ForeignFile.h"
#include "winkeys/WinLayoutIcon.h"
#include "winkeys/WinScanMap.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <gtest/gtest.h>
#include <memory>
#include <sys/stat.h>
#include <xkbcommon/xkbcommon.h>

namespace WinLayoutXkb {
void PrintTo(const Failure &failure, std::ostream *out)
{
    *out << "errno " << failure.code << " " << failure.path.toStdString() << " " << failure.reason.toStdString();
}
} // namespace WinLayoutXkb

namespace {

struct XkbFree
{
    void operator()(xkb_context *c) const { xkb_context_unref(c); }
    void operator()(xkb_keymap *k) const { xkb_keymap_unref(k); }
    void operator()(xkb_state *s) const { xkb_state_unref(s); }
};
using Context = std::unique_ptr<xkb_context, XkbFree>;
using Keymap = std::unique_ptr<xkb_keymap, XkbFree>;
using State = std::unique_ptr<xkb_state, XkbFree>;

struct ToolRun
{
    int status = -1;
    QByteArray out;
    QString errors;
};

ToolRun xkbcli(const QStringList &arguments)
{
    ToolRun run;
    const QString tool = QStandardPaths::findExecutable(QStringLiteral("xkbcli"));
    if (tool.isEmpty()) {
        run.errors = QStringLiteral("xkbcli is not installed (libxkbcommon-tools)");
        return run;
    }
    QProcess process;
    process.start(tool, arguments);
    if (!process.waitForFinished(60000)) {
        process.kill();
        process.waitForFinished();
    }
    run.out = process.readAllStandardOutput();
    run.errors = QString::fromUtf8(process.readAllStandardError());
    run.status = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    return run;
}

QString keysymName(xkb_keysym_t keysym)
{
    char name[64];
    return xkb_keysym_get_name(keysym, name, sizeof name) > 0 ? QString::fromLatin1(name) : QString();
}

// What one level of a compiled key types: its character, "dead:<char>" for a dead key, "" for none.
QString levelText(xkb_keymap *keymap, xkb_keycode_t key, int level)
{
    const xkb_keysym_t *syms = nullptr;
    const int count = xkb_keymap_key_get_syms_by_level(keymap, key, 0, level, &syms);
    if (count != 1 || syms[0] == XKB_KEY_NoSymbol || syms[0] == XKB_KEY_VoidSymbol)
        return QString();
    const QString name = keysymName(syms[0]);
    static const QHash<QString, QString> dead{
        {QStringLiteral("dead_circumflex"), QStringLiteral("^")}, {QStringLiteral("dead_acute"), QStringLiteral("´")},
        {QStringLiteral("dead_grave"), QStringLiteral("`")},      {QStringLiteral("dead_diaeresis"), QStringLiteral("¨")},
        {QStringLiteral("dead_tilde"), QStringLiteral("~")},
    };
    if (name.startsWith(QLatin1String("dead_")))
        return QStringLiteral("dead:") + dead.value(name, name);
    const char32_t scalar = xkb_keysym_to_utf32(syms[0]);
    return scalar ? QString::fromUcs4(&scalar, 1) : QStringLiteral("?") + name;
}

QString expectedText(const WinKeyEntry &row, int state)
{
    const auto it = row.outputs.constFind(state);
    if (it == row.outputs.constEnd())
        return QString();
    return it->dead ? QStringLiteral("dead:") + it->text : it->text;
}

class WinLayoutXkbTest : public TempHomeTest
{
protected:
    QString root() const { return home() + QStringLiteral("/.config/xkb"); }
    QString rules() const { return WinLayoutXkb::rulesPath(root()); }
    QString symbols() const { return WinLayoutXkb::symbolsPath(root()); }
    std::optional<QByteArray> bytes(const QString &path) const { return FileSystem::readAll(path); }

    Keymap compile(WinLayoutID id)
    {
        const ToolRun run = xkbcli({QStringLiteral("compile-keymap"), QStringLiteral("--include"), root(),
                                QStringLiteral("--include-defaults"), QStringLiteral("--layout"),
                                WinLayoutXkb::layoutName, QStringLiteral("--variant"), WinLayoutXkb::variantName(id)});
        EXPECT_EQ(run.status, 0) << run.errors.toStdString();
        EXPECT_FALSE(run.errors.contains(QLatin1String("rror"))) << run.errors.toStdString();
        if (run.status != 0)
            return nullptr;
        return Keymap(xkb_keymap_new_from_string(m_context.get(), run.out.constData(), XKB_KEYMAP_FORMAT_TEXT_V1,
                                                 XKB_KEYMAP_COMPILE_NO_FLAGS));
    }
    // The system's lists and the user's, as desktops read them ($XDG_CONFIG_HOME/xkb is this home's).
    QString listed() { return QString::fromUtf8(xkbcli({QStringLiteral("list")}).out); }

    Context m_context{xkb_context_new(xkb_context_flags(XKB_CONTEXT_NO_DEFAULT_INCLUDES | XKB_CONTEXT_NO_ENVIRONMENT_NAMES))};
};

TEST_F(WinLayoutXkbTest, EveryVariantCompilesAndTypesTheWindowsTable)
{
    ASSERT_EQ(WinLayoutXkb::install(root()), std::nullopt);
    for (WinLayoutID id : WinLayouts::allCases) {
        SCOPED_TRACE(WinLayouts::toString(id).toStdString());
        const Keymap keymap = compile(id);
        ASSERT_TRUE(keymap);
        const bool altGr = id != WinLayoutID::usEnglish;
        EXPECT_EQ(WinLayoutXkb::usesAltGr(id), altGr);
        const QList<int> states = altGr ? QList<int>{0, 1, 6, 7} : QList<int>{0, 1};
        const WinLayoutSource source = WinLayouts::source(id);
        const xkb_keycode_t ralt = xkb_keymap_key_by_name(keymap.get(), "RALT");
        const xkb_keycode_t caps = xkb_keymap_key_by_name(keymap.get(), "CAPS");
        EXPECT_EQ(source.keys.size(), 50);
        for (const WinKeyEntry &row : source.keys) {
            const QString name = WinScanMap::xkbKeyName(row.scancode);
            SCOPED_TRACE(name.toStdString());
            const xkb_keycode_t key = xkb_keymap_key_by_name(keymap.get(), name.toLatin1().constData());
            ASSERT_NE(key, XKB_KEYCODE_INVALID);
            if (row.scancode == 0x53) { // the keypad's decimal key: its character with Num Lock
                EXPECT_EQ(keysymName([&] {
                              const xkb_keysym_t *s = nullptr;
                              xkb_keymap_key_get_syms_by_level(keymap.get(), key, 0, 0, &s);
                              return s ? s[0] : XKB_KEY_NoSymbol;
                          }()),
                          "KP_Delete");
                EXPECT_EQ(levelText(keymap.get(), key, 1), expectedText(row, 0));
                continue;
            }
            EXPECT_EQ(int(xkb_keymap_num_levels_for_key(keymap.get(), key, 0)), int(states.size()));
            for (int level = 0; level < states.size(); ++level) {
                const QString expected = row.scancode == 0x39 ? QStringLiteral(" ") : expectedText(row, states[level]);
                EXPECT_EQ(levelText(keymap.get(), key, level), expected) << "level " << level + 1;
            }

            // Caps Lock as the row's caps column says: bit 0 for Shift, bit 2 for AltGr too.
            State state(xkb_state_new(keymap.get()));
            xkb_state_update_key(state.get(), caps, XKB_KEY_DOWN);
            xkb_state_update_key(state.get(), caps, XKB_KEY_UP);
            const int cap = row.scancode == 0x39 ? 0 : row.cap;
            EXPECT_EQ(int(xkb_state_key_get_level(state.get(), key, 0)), (cap & 1) ? 1 : 0);
            xkb_state_update_key(state.get(), ralt, XKB_KEY_DOWN);
            const int withAltGr = !altGr ? ((cap & 1) ? 1 : 0) : ((cap & 5) == 5 ? 3 : 2);
            EXPECT_EQ(int(xkb_state_key_get_level(state.get(), key, 0)), withAltGr);
        }
    }
}

// What the Windows user types first: ğ on the key right of P, @ on AltGr+Q; US keeps right Alt.
TEST_F(WinLayoutXkbTest, RightAltIsAltGrOnTheTurkishLayoutsOnly)
{
    ASSERT_EQ(WinLayoutXkb::install(root()), std::nullopt);
    const auto typed = [](xkb_keymap *keymap, const char *key, bool ralt) {
        State state(xkb_state_new(keymap));
        if (ralt)
            xkb_state_update_key(state.get(), xkb_keymap_key_by_name(keymap, "RALT"), XKB_KEY_DOWN);
        char text[16] = {};
        xkb_state_key_get_utf8(state.get(), xkb_keymap_key_by_name(keymap, key), text, sizeof text);
        return QString::fromUtf8(text);
    };
    const Keymap q = compile(WinLayoutID::turkishQ);
    ASSERT_TRUE(q);
    EXPECT_EQ(typed(q.get(), "AD11", false), "ğ");
    EXPECT_EQ(typed(q.get(), "AD01", true), "@");
    EXPECT_EQ(typed(q.get(), "AD08", true), "i");
    const Keymap f = compile(WinLayoutID::turkishF);
    ASSERT_TRUE(f);
    EXPECT_EQ(typed(f.get(), "AD01", false), "f");
    EXPECT_EQ(typed(f.get(), "AD01", true), "@");
    const Keymap us = compile(WinLayoutID::usEnglish);
    ASSERT_TRUE(us);
    EXPECT_EQ(typed(us.get(), "AD01", true), "q");
    State usState(xkb_state_new(us.get()));
    xkb_state_update_key(usState.get(), xkb_keymap_key_by_name(us.get(), "RALT"), XKB_KEY_DOWN);
    EXPECT_EQ(xkb_state_mod_name_is_active(usState.get(), XKB_MOD_NAME_ALT, XKB_STATE_MODS_EFFECTIVE), 1);

    EXPECT_TRUE(WinLayoutXkb::installed(root()));
    EXPECT_TRUE(WinLayoutXkb::current(root()));
    EXPECT_EQ(bytes(symbols()), WinLayoutXkb::symbolsText().toUtf8());
}

// With both Alt keys asked for as AltGr, the left one types the third level too, as xkbcli compiles
// it; the right-only file is then no longer current, and the other way round.
TEST_F(WinLayoutXkbTest, BothAltKeysAsAltGrWhenAsked)
{
    const WinLayoutBuildOptions both{MacKeyboardKind::iso, AltGrMode::bothOptions};
    const WinLayoutBuildOptions right{MacKeyboardKind::iso, AltGrMode::rightOptionOnly};
    ASSERT_EQ(WinLayoutXkb::install(root(), both), std::nullopt);
    EXPECT_TRUE(WinLayoutXkb::current(root(), both));
    EXPECT_FALSE(WinLayoutXkb::current(root(), right));
    const auto typed = [](xkb_keymap *keymap, const char *modifier, const char *key) {
        State state(xkb_state_new(keymap));
        xkb_state_update_key(state.get(), xkb_keymap_key_by_name(keymap, modifier), XKB_KEY_DOWN);
        char text[16] = {};
        xkb_state_key_get_utf8(state.get(), xkb_keymap_key_by_name(keymap, key), text, sizeof text);
        return QString::fromUtf8(text);
    };
    const Keymap q = compile(WinLayoutID::turkishQ);
    ASSERT_TRUE(q);
    EXPECT_EQ(typed(q.get(), "LALT", "AD01"), "@");
    EXPECT_EQ(typed(q.get(), "RALT", "AD01"), "@");

    ASSERT_EQ(WinLayoutXkb::install(root(), right), std::nullopt);
    EXPECT_TRUE(WinLayoutXkb::current(root(), right));
    const Keymap rightOnly = compile(WinLayoutID::turkishQ);
    ASSERT_TRUE(rightOnly);
    EXPECT_EQ(typed(rightOnly.get(), "LALT", "AD01"), "q"); // Alt for shortcuts
    EXPECT_EQ(typed(rightOnly.get(), "RALT", "AD01"), "@");
}

// Removing sends our file to the Trash, where it can be taken back; nothing else of it is left.
TEST_F(WinLayoutXkbTest, RemovalGoesToTheTrash)
{
    ASSERT_EQ(WinLayoutXkb::install(root()), std::nullopt);
    const QByteArray installed = bytes(symbols()).value_or(QByteArray());
    ASSERT_FALSE(installed.isEmpty());
    ASSERT_EQ(WinLayoutXkb::uninstall(root()), std::nullopt);
    EXPECT_FALSE(QFileInfo::exists(symbols()));
    const QString trash = FileSystem::homeTrashFolder();
    EXPECT_EQ(bytes(trash + QStringLiteral("/files/tessaran")), installed);
    const auto info = bytes(trash + QStringLiteral("/info/tessaran.trashinfo"));
    ASSERT_TRUE(info);
    EXPECT_TRUE(info->contains("Path=")) << info->constData();
}

// An entry an earlier version wrote (language codes as short names) is not current: the page offers
// the update, and installing writes the short names again.
TEST_F(WinLayoutXkbTest, OlderShortNamesAreOfferedAnUpdate)
{
    ASSERT_EQ(WinLayoutXkb::install(root()), std::nullopt);
    ASSERT_TRUE(WinLayoutXkb::current(root()));
    const auto written = bytes(rules());
    ASSERT_TRUE(written);
    QByteArray older = *written;
    for (const char *shortName : {"TRQ", "TRF", "US"})
        older.replace(QByteArray("<shortDescription>").append(shortName).append("</shortDescription>"),
                      QByteArray("<shortDescription>tr</shortDescription>"));
    ASSERT_NE(older, *written);
    writeFile(rules(), older);
    EXPECT_TRUE(WinLayoutXkb::installed(root()));
    EXPECT_FALSE(WinLayoutXkb::current(root()));
    ASSERT_EQ(WinLayoutXkb::install(root()), std::nullopt);
    EXPECT_EQ(bytes(rules()), written);
    EXPECT_TRUE(WinLayoutXkb::current(root()));
}

const char kUserRules[] = R"(<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE xkbConfigRegistry SYSTEM "xkb.dtd">
<xkbConfigRegistry version="1.1">
  <layoutList>
    <layout>
      <configItem>
        <name>benim</name>
        <description>Benim düzenim</description>
      </configItem>
    </layout>
  </layoutList>
  <optionList>
    <group allowMultipleSelection="true">
      <configItem>
        <name>benim</name>
        <description>Benim seçeneklerim</description>
      </configItem>
      <option>
        <configItem>
          <name>benim:caps</name>
          <description>Caps Escape olur</description>
        </configItem>
      </option>
    </group>
  </optionList>
</xkbConfigRegistry>
)";

TEST_F(WinLayoutXkbTest, RulesKeepTheUsersEntriesAcrossInstallAndUninstall)
{
    const struct
    {
        const char *name;
        std::optional<QByteArray> before;
        bool sameAfterUninstall; // byte for byte; otherwise only the user's entries must be kept
    } cases[] = {
        {"no file", std::nullopt, true},
        {"user's layout and options", QByteArray(kUserRules), true},
        {"one line", QByteArray(R"(<xkbConfigRegistry><layoutList><layout><configItem><name>benim</name>)"
                                R"(</configItem></layout></layoutList></xkbConfigRegistry>)"),
         true},
        {"empty list", QByteArray("<?xml version=\"1.0\"?>\n<xkbConfigRegistry>\n  <layoutList/>\n"
                                  "</xkbConfigRegistry>\n"),
         false},
        {"options only", QByteArray("<xkbConfigRegistry version=\"1.1\">\n  <optionList>\n    <group>\n"
                                    "      <configItem><name>benim</name></configItem>\n    </group>\n"
                                    "  </optionList>\n</xkbConfigRegistry>\n"),
         false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QDir(root()).removeRecursively();
        if (c.before)
            writeFile(rules(), *c.before);
        ASSERT_EQ(WinLayoutXkb::install(root()), std::nullopt);
        const auto installed = bytes(rules());
        ASSERT_TRUE(installed);
        EXPECT_TRUE(WinLayoutXkb::listsLayouts(QString::fromUtf8(*installed))) << installed->constData();
        const QString list = listed();
        for (WinLayoutID id : WinLayouts::allCases)
            EXPECT_TRUE(list.contains(QStringLiteral("variant: '%1'").arg(WinLayoutXkb::variantName(id))))
                << list.toStdString() << installed->constData();
        EXPECT_TRUE(list.contains(QStringLiteral("Türkçe Q (Windows) — Tessaran")));
        // Desktop indicators show the short names our menu shows.
        for (WinLayoutID id : WinLayouts::allCases)
            EXPECT_TRUE(list.contains(QStringLiteral("variant: '%1'\n  brief: '%2'")
                                          .arg(WinLayoutXkb::variantName(id), WinLayoutIcon::groupShortName(id))))
                << list.toStdString();
        EXPECT_EQ(list.contains(QLatin1String("layout: 'benim'")), c.before && c.before->contains("<layout>"))
            << list.toStdString();
        if (c.before && c.before->contains("benim:caps")) {
            EXPECT_TRUE(list.contains(QLatin1String("benim:caps"))) << list.toStdString();
        }
        // Installing again changes nothing.
        ASSERT_EQ(WinLayoutXkb::install(root()), std::nullopt);
        EXPECT_EQ(bytes(rules()), installed);

        ASSERT_EQ(WinLayoutXkb::uninstall(root()), std::nullopt);
        EXPECT_FALSE(QFileInfo::exists(symbols()));
        const auto after = bytes(rules());
        if (c.sameAfterUninstall) {
            EXPECT_EQ(after, c.before);
        } else {
            ASSERT_TRUE(after);
            EXPECT_FALSE(after->contains("tessaran"));
            EXPECT_EQ(after->contains("benim"), c.before->contains("benim"));
            EXPECT_TRUE(WinLayoutXkb::withLayouts(QString::fromUtf8(*after)).text) << after->constData();
        }
    }
}

// A user's file that does not read as the layout list is never written over, and then nothing
// is written at all; uninstalling leaves everything too.
TEST_F(WinLayoutXkbTest, MalformedRulesAreRefusedAndNothingIsWritten)
{
    const struct
    {
        const char *name;
        QByteArray text; // empty: a FIFO
        const char *reason;
    } cases[] = {
        {"unclosed", "<xkbConfigRegistry><layoutList><layout>", "XML bozuk, satır 1"},
        {"another root", "<?xml version=\"1.0\"?>\n<html><body/></html>\n", "kök öğe xkbConfigRegistry değil"},
        {"not UTF-8", "<xkbConfigRegistry>\xff\xfe</xkbConfigRegistry>", "UTF-8 değil"},
        {"undeclared entity", "<xkbConfigRegistry>&nbsp;</xkbConfigRegistry>", "XML bozuk, satır 1"},
        {"fifo", QByteArray(), "okunamadı (normal bir dosya değil)"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QDir(root()).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(root() + "/rules"));
        if (c.text.isEmpty())
            ASSERT_EQ(::mkfifo(QFile::encodeName(rules()).constData(), 0644), 0);
        else
            writeFile(rules(), c.text);

        const auto failure = WinLayoutXkb::install(root());
        ASSERT_TRUE(failure);
        EXPECT_EQ(failure->path, rules());
        EXPECT_TRUE(failure->reason.startsWith(QString::fromUtf8(c.reason))) << failure->reason.toStdString();
        EXPECT_TRUE(failure->reason.endsWith(QString::fromUtf8("dosyaya dokunulmadı."))) << failure->reason.toStdString();
        EXPECT_FALSE(QFileInfo::exists(root() + "/symbols"));
        if (!c.text.isEmpty()) {
            EXPECT_EQ(bytes(rules()), c.text);
        }
        EXPECT_FALSE(WinLayoutXkb::installed(root()));

        // Installed before the file went bad: uninstalling keeps both files.
        writeFile(symbols(), WinLayoutXkb::symbolsText().toUtf8());
        EXPECT_TRUE(WinLayoutXkb::uninstall(root()));
        EXPECT_TRUE(QFileInfo::exists(symbols()));
        EXPECT_FALSE(WinLayoutXkb::current(root()));
    }
}

// Nesting costs no more than the text: a file far deeper than the list ever is stops at the limit
// with its reason, one just under it is edited and given back as it was.
TEST_F(WinLayoutXkbTest, NestingIsBounded)
{
    const auto nested = [](int levels) -> QString {
        return QStringLiteral("<xkbConfigRegistry>\n<layoutList>\n<layout>") +
               QStringLiteral("<a>").repeated(levels) + QStringLiteral("</a>").repeated(levels) +
               QStringLiteral("</layout>\n</layoutList>\n</xkbConfigRegistry>\n");
    };
    for (const int levels : {20000, 700000 / 7}) {
        const WinLayoutXkb::RulesEdit edit = WinLayoutXkb::withLayouts(nested(levels));
        EXPECT_FALSE(edit.text);
        EXPECT_EQ(edit.problem, QStringLiteral("öğeler 256 düzeyden derin iç içe, satır 3"));
        EXPECT_FALSE(WinLayoutXkb::withoutLayouts(nested(levels)).text);
    }
    const QString under = nested(WinLayoutXkb::rulesDepthLimit - 4);
    const WinLayoutXkb::RulesEdit added = WinLayoutXkb::withLayouts(under);
    ASSERT_TRUE(added.text) << added.problem.toStdString();
    EXPECT_TRUE(WinLayoutXkb::listsLayouts(*added.text));
    EXPECT_EQ(WinLayoutXkb::withoutLayouts(*added.text).text, under);
}

TEST_F(WinLayoutXkbTest, ForeignFilesStay)
{
    // Someone else's symbols file of our name is neither written over nor removed.
    const QByteArray theirs = "default xkb_symbols \"basic\" { include \"us\" };\n";
    writeFile(symbols(), theirs);
    const auto failure = WinLayoutXkb::install(root());
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->path, symbols());
    EXPECT_FALSE(QFileInfo::exists(rules()));
    EXPECT_FALSE(WinLayoutXkb::installed(root()));
    EXPECT_EQ(WinLayoutXkb::uninstall(root()), std::nullopt);
    EXPECT_EQ(bytes(symbols()), theirs);

    // Our file with a block of the user's added stays on uninstall; the other files in the
    // folders stay too, and a variant the user put into our layout keeps the layout listed.
    QDir(root()).removeRecursively();
    const QString mine = root() + "/symbols/benim";
    writeFile(mine, theirs);
    writeFile(root() + "/rules/evdev", "! layout = symbols\n  benim = pc+benim\n");
    ASSERT_EQ(WinLayoutXkb::install(root()), std::nullopt);
    QString text = QString::fromUtf8(*bytes(rules()));
    const QString userVariant = QStringLiteral("<variant><configItem><name>kendi</name>"
                                               "<description>Kendi değişkem</description></configItem></variant>");
    text.replace(QStringLiteral("  </variantList>"), QStringLiteral("  ") + userVariant + QStringLiteral("\n    </variantList>"));
    writeFile(rules(), text.toUtf8());
    ASSERT_EQ(WinLayoutXkb::install(root()), std::nullopt); // keeps their variant
    EXPECT_TRUE(bytes(rules())->contains(userVariant.toUtf8()));
    EXPECT_TRUE(WinLayoutXkb::current(root()));
    EXPECT_TRUE(listed().contains(QLatin1String("variant: 'kendi'"))) << listed().toStdString();

    const QByteArray extended = WinLayoutXkb::symbolsText().toUtf8() + "\nxkb_symbols \"kendi\" { include \"us\" };\n";
    writeFile(symbols(), extended);
    EXPECT_FALSE(WinLayoutXkb::installed(root()));
    EXPECT_EQ(WinLayoutXkb::uninstall(root()), std::nullopt);
    EXPECT_EQ(bytes(symbols()), extended);
    EXPECT_EQ(bytes(mine), theirs);
    EXPECT_TRUE(QFileInfo::exists(root() + "/rules/evdev"));
    const QString after = QString::fromUtf8(*bytes(rules()));
    EXPECT_TRUE(after.contains(userVariant)) << after.toStdString();
    EXPECT_FALSE(after.contains(QLatin1String("turkishQ")));
    EXPECT_TRUE(listed().contains(QLatin1String("variant: 'kendi'")));
}

// Rules kept in the user's dotfiles through a link are written at the link's target, which keeps
// its permissions.
TEST_F(WinLayoutXkbTest, LinkedRulesAreWrittenThrough)
{
    const auto mode = [](const QString &path) {
        struct stat st;
        return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 07777) : -1;
    };
    const QString target = home() + "/dotfiles/evdev.xml";
    writeFile(target, kUserRules);
    ASSERT_EQ(::chmod(QFile::encodeName(target).constData(), 0600), 0);
    ASSERT_TRUE(QDir().mkpath(root() + "/rules"));
    ASSERT_TRUE(QFile::link(target, rules()));
    ASSERT_EQ(WinLayoutXkb::install(root()), std::nullopt);
    EXPECT_TRUE(QFileInfo(rules()).isSymLink());
    EXPECT_TRUE(WinLayoutXkb::listsLayouts(QString::fromUtf8(*bytes(target))));
    EXPECT_EQ(mode(target), 0600);
    ASSERT_EQ(WinLayoutXkb::uninstall(root()), std::nullopt);
    EXPECT_TRUE(QFileInfo(rules()).isSymLink());
    EXPECT_EQ(bytes(target), QByteArray(kUserRules));
    EXPECT_EQ(mode(target), 0600);
}

// Programs appending to the user's Compose file and evdev.xml every millisecond (comments, which
// keep each file what it is) while the layouts are installed and removed again and again: every
// line they wrote is there once, and nothing of ours is left at the end.
TEST_F(WinLayoutXkbTest, ProgramsAppendingToComposeAndRulesLoseNoLine)
{
    const QString compose = home() + QStringLiteral("/.XCompose");
    writeFile(compose, "include \"%L\"\n", 0600);
    writeFile(rules(), kUserRules);
    ConcurrentAppender composeAppender(compose, "# appended ");
    ConcurrentAppender rulesAppender(rules(), "<!-- appended ", " -->");
    ASSERT_TRUE(composeAppender.started() && rulesAppender.started());
    for (int round = 0; round < 20; ++round) {
        const auto installed = WinLayoutXkb::install(root(), WinKeysTest::isoRight, {compose});
        EXPECT_EQ(installed, std::nullopt) << round << ": " << (installed ? installed->reason.toStdString() : "");
        const auto removed = WinLayoutXkb::uninstall(root(), {compose});
        EXPECT_EQ(removed, std::nullopt) << round << ": " << (removed ? removed->reason.toStdString() : "");
    }
    composeAppender.finish();
    rulesAppender.finish();
    const QByteArray composeText = bytes(compose).value_or(QByteArray());
    const QByteArray rulesText = bytes(rules()).value_or(QByteArray());
    EXPECT_EQ(composeAppender.missingFrom(composeText), QList<unsigned long>());
    EXPECT_EQ(rulesAppender.missingFrom(rulesText), QList<unsigned long>());
    EXPECT_TRUE(composeText.startsWith("include \"%L\"\n"));
    EXPECT_FALSE(composeText.contains(WinLayoutCompose::endLine.toUtf8()));
    EXPECT_FALSE(WinLayoutXkb::listsLayouts(QString::fromUtf8(rulesText)));
    EXPECT_TRUE(rulesText.contains("<name>benim</name>"));
}

// Another program (the desktop's keyboard settings, a dotfiles sync) rewrites evdev.xml while ours
// is being written: its change is read again and kept, on install and on uninstall alike; a link
// to nothing is refused, not replaced by a file that the uninstall would then delete.
TEST_F(WinLayoutXkbTest, AChangeMadeWhileWritingTheRulesIsKept)
{
    writeFile(rules(), kUserRules);
    QByteArray theirs = kUserRules;
    theirs.replace("<name>benim</name>\n        <description>Benim düzenim</description>",
                   "<name>ikinci</name>\n        <description>İkinci düzen</description>");
    ASSERT_NE(theirs, QByteArray(kUserRules));
    for (const bool adding : {true, false}) {
        SCOPED_TRACE(adding ? "install" : "uninstall");
        int calls = 0;
        ForeignFile::setReplaceHook([&](const QString &target) {
            if (target.endsWith(QLatin1String("/evdev.xml")) && calls++ == 0) {
                // What the other program writes: the file as it read it, one layout renamed.
                QFile file(target);
                ASSERT_TRUE(file.open(QIODevice::ReadOnly));
                QByteArray now = file.readAll();
                file.close();
                now.replace(adding ? "<name>benim</name>" : "<name>ikinci</name>",
                            adding ? "<name>ikinci</name>" : "<name>ucuncu</name>");
                ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
                file.write(now);
            }
        });
        ASSERT_EQ(adding ? WinLayoutXkb::install(root()) : WinLayoutXkb::uninstall(root()), std::nullopt);
        ForeignFile::setReplaceHook({});
        EXPECT_EQ(calls, 2);
        const QString text = QString::fromUtf8(bytes(rules()).value_or(QByteArray()));
        EXPECT_TRUE(text.contains(adding ? QStringLiteral("<name>ikinci</name>") : QStringLiteral("<name>ucuncu</name>")))
            << text.toStdString();
        EXPECT_EQ(WinLayoutXkb::listsLayouts(text), adding);
    }

    QDir(root()).removeRecursively();
    ASSERT_TRUE(QDir().mkpath(root() + "/rules"));
    ASSERT_TRUE(QFile::link(home() + "/dotfiles/yok.xml", rules()));
    const auto refused = WinLayoutXkb::install(root());
    ASSERT_TRUE(refused.has_value());
    EXPECT_TRUE(QFileInfo(rules()).isSymLink());
    EXPECT_FALSE(QFileInfo::exists(home() + "/dotfiles/yok.xml"));
}

} // namespace
