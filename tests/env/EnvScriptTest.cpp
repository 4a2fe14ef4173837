#include "env/EnvScript.h"

#include "platform/PropertyList.h"

#include <QTimeZone>
#include <gtest/gtest.h>

namespace {

const QString kHead = QStringLiteral(
    "# Tessaran tarafından üretildi — elle düzenleme; Tessaran › Ortam Değişkenleri'nden değiştir.\n"
    "# Kabuk: giriş dosyalarındaki Tessaran bloğu (~/.zprofile, ~/.profile …) bu dosyayı kaynaklar.\n");

EnvConfig envScriptDoc(const QList<std::pair<QString, QString>> &vars, const QStringList &path = {})
{
    EnvConfig config;
    for (const auto &[name, value] : vars)
        config.vars.append(EnvVar(name, value));
    config.path = path;
    return config;
}

TEST(EnvScriptText, EnvShHoldsExportsAndOnePathBlock)
{
    EXPECT_EQ(EnvScript::envSh(EnvConfig()), kHead);

    const EnvConfig config =
        envScriptDoc({{QStringLiteral("EDITOR"), QStringLiteral("vim")},
                      {QStringLiteral("MSG"), QStringLiteral("it's")},
                      {QStringLiteral("PATH"), QStringLiteral("/x")},
                      {QStringLiteral("HOME"), QStringLiteral("/x")},
                      {QStringLiteral("2X"), QStringLiteral("y")}},
                     {QStringLiteral("~/bin"), QStringLiteral("/opt/x/"), QStringLiteral("/opt/x"), QString(),
                      QStringLiteral("/a"), QStringLiteral("/a//")});
    const QString expected =
        kHead +
        QStringLiteral(
            "export EDITOR='vim'\n"
            "export MSG='it'\\''s'\n"
            "for __tessaran_p in '/a' '/opt/x/' \"$HOME\"'/bin'; do\n"
            "  case \":$PATH:\" in *\":$__tessaran_p:\"*) ;; *) PATH=\"$__tessaran_p:$PATH\" ;; esac\n"
            "done\n"
            "unset __tessaran_p\n"
            "export PATH\n");
    EXPECT_EQ(EnvScript::envSh(config), expected);
    // "/" and "//" share one key.
    EXPECT_TRUE(EnvScript::envSh(envScriptDoc({}, {QStringLiteral("/"), QStringLiteral("//")}))
                    .contains(QStringLiteral("for __tessaran_p in '/'; do")));
}

TEST(EnvScriptText, ProfileBlockInsertionAndRemoval)
{
    const QString block = EnvScript::block();
    struct Case
    {
        QString name;
        QString profile;
        QString with;
        QString without;
    };
    const QList<Case> cases{
        {QStringLiteral("empty"), QString(), block + QLatin1Char('\n'), QString()},
        // The user's blank lines stay; ours is the one before the block.
        {QStringLiteral("trailing line feeds"), QStringLiteral("export A=1\n\n\n"),
         QStringLiteral("export A=1\n\n\n\n") + block + QLatin1Char('\n'), QStringLiteral("export A=1\n\n\n")},
        // The break we gave the last line goes with the block while that line is still the last.
        {QStringLiteral("no final line feed"), QStringLiteral("export A=1"),
         QStringLiteral("export A=1\n\n") + EnvScript::beginMarker + QStringLiteral(" ↵\n") + EnvScript::sourceLine +
             QLatin1Char('\n') + EnvScript::endMarker + QLatin1Char('\n'),
         QStringLiteral("export A=1")},
        {QStringLiteral("line, blank, block"), QStringLiteral("x\n\n") + block + QLatin1Char('\n'),
         QStringLiteral("x\n\n") + block + QLatin1Char('\n'), QStringLiteral("x\n")},
        {QStringLiteral("block only"), block + QLatin1Char('\n'), block + QLatin1Char('\n'), QString()},
        {QStringLiteral("indented markers"),
         QStringLiteral("a\n  ") + EnvScript::beginMarker + QStringLiteral("\nold\n") + EnvScript::endMarker +
             QStringLiteral("\t\nb\n"),
         QStringLiteral("a\nb\n\n") + block + QLatin1Char('\n'), QStringLiteral("a\nb\n")},
        {QStringLiteral("CRLF block keeps the CRLF lines around it"),
         QStringLiteral("a\r\n\r\n") + EnvScript::beginMarker + QStringLiteral("\r\nold\r\n") +
             EnvScript::endMarker + QStringLiteral("\r\nb\r\n"),
         QStringLiteral("a\r\nb\r\n\n") + block + QLatin1Char('\n'), QStringLiteral("a\r\nb\r\n")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        EXPECT_EQ(EnvScript::withBlock(c.profile), c.with);
        EXPECT_EQ(EnvScript::withoutBlock(c.profile), c.without);
        EXPECT_TRUE(EnvScript::hasBlock(c.with));
        // Stable after one more pass (the empty profile settles on its second).
        const QString twice = EnvScript::withBlock(EnvScript::withBlock(c.with));
        EXPECT_EQ(EnvScript::withBlock(twice), twice);
    }

}

// Only one begin line followed by one end line is a block. Anything else is broken and both
// transforms hand it back untouched: cutting at a lone or misplaced marker loses the user's lines.
TEST(EnvScriptText, BrokenMarkersLeaveTheTextAlone)
{
    const QString b = EnvScript::beginMarker;
    const QString e = EnvScript::endMarker;
    using State = EnvScript::BlockState;
    struct Case
    {
        const char *name;
        QString profile;
        State state;
    };
    const QList<Case> cases{
        {"no markers", QStringLiteral("a\nb\n"), State::none},
        {"markers only inside other text", QStringLiteral("echo '") + b + QStringLiteral("'\n"), State::none},
        {"lone begin", QStringLiteral("a\n") + b + QStringLiteral("\nmine\nmore\n"), State::broken},
        {"end before begin", QStringLiteral("a\n") + e + QStringLiteral("\nmine\n") + b + QStringLiteral("\nz\n"),
         State::broken},
        {"begin-less end", QStringLiteral("a\n") + e + QStringLiteral("\nmine\n"), State::broken},
        {"two begins", QStringLiteral("a\n") + b + QStringLiteral("\nmine\n") + b + QStringLiteral("\nx\n") + e,
         State::broken},
        {"two blocks", EnvScript::block() + QStringLiteral("\nmine\n") + EnvScript::block(), State::broken},
        {"CRLF block", QStringLiteral("a\r\n") + b + QStringLiteral("\r\nx\r\n") + e + QStringLiteral("\r\n"),
         State::wellFormed},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(EnvScript::blockState(c.profile), c.state);
        EXPECT_EQ(EnvScript::hasBlock(c.profile), c.state == State::wellFormed);
        if (c.state == State::broken) {
            EXPECT_EQ(EnvScript::withBlock(c.profile), c.profile);
            EXPECT_EQ(EnvScript::withoutBlock(c.profile), c.profile);
        }
    }
}

TEST(EnvScriptText, BackupNamesAreDatedToTheSecond)
{
    const QDateTime date(QDate(2026, 3, 7), QTime(9, 5, 2));
    EXPECT_EQ(EnvScript::backupName(QStringLiteral(".zprofile"), date),
              QStringLiteral(".zprofile.tessaran-bak-20260307-090502"));
}

TEST(EnvScriptText, SessionCommandsAndScript)
{
    const QString ada = QStringLiteral("/home/ada");
    const QString session = QStringLiteral("/usr/local/bin:/usr/bin:/bin");
    EnvConfig config =
        envScriptDoc({{QStringLiteral("EDITOR"), QStringLiteral("vim")}}, {QStringLiteral("~/bin")});
    EXPECT_EQ(EnvScript::commandScript(EnvScript::sessionCommands(config, ada, session)),
              QStringLiteral("'systemctl' '--user' 'set-environment' 'EDITOR=vim'; 'systemctl' '--user' "
                             "'set-environment' 'PATH=/home/ada/bin:/usr/local/bin:/usr/bin:/bin'"));

    // ~/bin and /home/ada/bin become one folder; invalid names and what the session file leaves out
    // are skipped; with no session PATH known, the usual system folders follow.
    config = envScriptDoc({{QStringLiteral("HOME"), QStringLiteral("/x")},
                           {QStringLiteral("2X"), QStringLiteral("y")},
                           {QStringLiteral("REF"), QStringLiteral("$HOME/y")}},
                          {QStringLiteral("~/bin"), QStringLiteral(" /home/ada/bin/ "), QStringLiteral("/usr/bin")});
    auto commands = EnvScript::sessionCommands(config, ada, QString());
    ASSERT_EQ(commands.size(), 1);
    EXPECT_EQ(commands.last().last(), QStringLiteral("PATH=/home/ada/bin:/usr/bin:/bin:/usr/sbin:/sbin"));
    EXPECT_EQ(EnvScript::commandVerb(commands.last()), QStringLiteral("set-environment"));
    EXPECT_EQ(EnvScript::commandName(commands.last()), QStringLiteral("PATH"));
    EXPECT_TRUE(EnvScript::sessionCommands(envScriptDoc({}, {QString()}), ada, session).isEmpty());

    // An empty value is no variable at the next login (environment.d drops it): the running
    // session loses it too, never holds an empty one.
    config = envScriptDoc({{QStringLiteral("EMPTY"), QString()}, {QStringLiteral("KEPT"), QStringLiteral("k")}}, {});
    EXPECT_FALSE(EnvScript::environmentConf(config, ada).text.contains(QStringLiteral("EMPTY")));
    EXPECT_EQ(EnvScript::commandScript(EnvScript::sessionCommands(config, ada, session)),
              QStringLiteral("'systemctl' '--user' 'unset-environment' 'EMPTY'; 'systemctl' '--user' "
                             "'set-environment' 'KEPT=k'"));
    EXPECT_EQ(EnvScript::commandScript({}), QString());

    const auto unsets = EnvScript::unsetCommands(
        {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")}, {QStringLiteral("B")});
    ASSERT_EQ(unsets.size(), 2);
    EXPECT_EQ(unsets.first(), (EnvScript::Command{QStringLiteral("systemctl"), QStringLiteral("--user"),
                                                  QStringLiteral("unset-environment"), QStringLiteral("A")}));
    EXPECT_EQ(EnvScript::commandName(unsets.last()), QStringLiteral("C"));
}

TEST(EnvScriptText, SystemPathCommand)
{
    const auto command = EnvScript::systemPathCommand(
        {QStringLiteral("/opt/my tools"), QString(), QStringLiteral("/opt/it's")});
    ASSERT_TRUE(command);
    // The file is written whole through printf; what it does is judged by a real sh elsewhere.
    EXPECT_TRUE(command->startsWith(
        QStringLiteral("do shell script \"/bin/mkdir -p /etc/profile.d && /usr/bin/printf '%s\\\\n' ")));
    EXPECT_TRUE(command->endsWith(QStringLiteral(
        " > /etc/profile.d/tessaran.sh && /bin/chmod 644 /etc/profile.d/tessaran.sh\" with administrator privileges")));
    const QString removal = QStringLiteral(
        "do shell script \"/bin/rm -f /etc/profile.d/tessaran.sh\" with administrator privileges");
    EXPECT_EQ(EnvScript::systemPathCommand({}), removal);
    EXPECT_EQ(EnvScript::systemPathCommand({QString(), QString()}), removal);
    EXPECT_FALSE(EnvScript::systemPathCommand({QStringLiteral("/a\nb")}));
    EXPECT_FALSE(EnvScript::systemPathCommand({QStringLiteral("/a\rb")}));
    EXPECT_TRUE(EnvScript::systemPathCommand({QStringLiteral("/a\"b")})->contains(QStringLiteral("'\\\\''/a\\\"b'\\\\''")));
}

} // namespace
