// The dead keys' Compose block judged by libxkbcommon's own Compose engine (the one Qt and the
// Wayland desktops type through), and its edits of the user's Compose files.
#include "winkeys/WinLayoutCompose.h"

#include "TempHome.h"
#include "WinKeysTestSupport.h"
#include "platform/FileSystem.h"
#include "platform/ForeignFile.h"
#include "platform/ParsedKeylayout.h"
#include "winkeys/WinLayoutXkb.h"

#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>
#include <memory>
#include <sys/stat.h>
#include <xkbcommon/xkbcommon-compose.h>
#include <xkbcommon/xkbcommon.h>

namespace {

struct ComposeFree
{
    void operator()(xkb_context *c) const { xkb_context_unref(c); }
    void operator()(xkb_compose_table *t) const { xkb_compose_table_unref(t); }
    void operator()(xkb_compose_state *s) const { xkb_compose_state_unref(s); }
};

// What libxkbcommon types for the keysyms in a row through a Compose file's text; "(not
// composed)" when the sequence does not end in a result.
class Composer
{
public:
    explicit Composer(const QByteArray &text)
        : m_context(xkb_context_new(XKB_CONTEXT_NO_DEFAULT_INCLUDES)),
          m_table(xkb_compose_table_new_from_buffer(m_context.get(), text.constData(), size_t(text.size()), "C",
                                                    XKB_COMPOSE_FORMAT_TEXT_V1, XKB_COMPOSE_COMPILE_NO_FLAGS))
    {
    }
    bool valid() const { return m_table != nullptr; }
    QString type(const QStringList &keysyms) const
    {
        std::unique_ptr<xkb_compose_state, ComposeFree> state(
            xkb_compose_state_new(m_table.get(), XKB_COMPOSE_STATE_NO_FLAGS));
        for (const QString &name : keysyms)
            xkb_compose_state_feed(state.get(), xkb_keysym_from_name(name.toLatin1().constData(),
                                                                     XKB_KEYSYM_NO_FLAGS));
        if (xkb_compose_state_get_status(state.get()) != XKB_COMPOSE_COMPOSED)
            return QStringLiteral("(not composed)");
        char buffer[64];
        xkb_compose_state_get_utf8(state.get(), buffer, sizeof buffer);
        return QString::fromUtf8(buffer);
    }

private:
    std::unique_ptr<xkb_context, ComposeFree> m_context;
    std::unique_ptr<xkb_compose_table, ComposeFree> m_table;
};

// What the layouts' own tables say, and what Windows types for a character the table lacks: the
// accent, then the character.
TEST(WinLayoutCompose, DeadKeysTypeWhatTheLayoutsTablesSay)
{
    const Composer composer(WinLayoutCompose::block().toUtf8());
    ASSERT_TRUE(composer.valid());
    const struct
    {
        QStringList keys;
        QString typed;
    } cases[] = {
        {{"dead_diaeresis", "space"}, "¨"},
        {{"dead_acute", "space"}, "´"},
        {{"dead_circumflex", "space"}, "^"},
        {{"dead_grave", "space"}, "`"},
        {{"dead_tilde", "space"}, "~"},
        {{"dead_circumflex", "a"}, "â"},
        {{"dead_circumflex", "Iabovedot"}, "Î"},
        {{"dead_acute", "idotless"}, "í"},
        {{"dead_grave", "I"}, "Ì"},
        {{"dead_tilde", "N"}, "Ñ"},
        {{"dead_diaeresis", "y"}, "ÿ"}, // Turkish F's table
        // Not in the table: the accent and the character, never another composition.
        {{"dead_diaeresis", "t"}, "¨t"},
        {{"dead_tilde", "e"}, "~e"},
        {{"dead_acute", "scedilla"}, "´ş"},
        {{"dead_circumflex", "1"}, "^1"},
        {{"dead_acute", "quotedbl"}, "´\""},
        {{"dead_grave", "backslash"}, "`\\"},
        {{"dead_tilde", "EuroSign"}, "~€"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(composer.type(c.keys), c.typed) << c.keys.join(' ').toStdString();

    // Every sequence ends in one result; a dead key the layouts do not have is not touched.
    for (const WinLayoutCompose::Sequence &s : WinLayoutCompose::sequences())
        EXPECT_EQ(composer.type({s.dead, s.next}), s.result) << s.dead.toStdString() << " " << s.next.toStdString();
    EXPECT_EQ(composer.type({"dead_caron", "c"}), "(not composed)");
}

// Compose keys on keysyms, so a sequence of ours would change what another layout of the user
// types with the same dead key: US International's ´ then Space types ' by the locale's table.
// Those dead keys are left to the locale's table; the others are ours still.
TEST(WinLayoutCompose, OtherLayoutsDeadKeysKeepTheLocalesSequences)
{
    // As the locale's table has them (en_US.UTF-8).
    const QByteArray locale = "<dead_acute> <space> : \"'\"\n<dead_diaeresis> <space> : \"\\\"\"\n"
                              "<dead_acute> <a> : \"á\"\n<dead_circumflex> <space> : \"^\"\n";
    EXPECT_EQ(Composer(locale + WinLayoutCompose::block().toUtf8()).type({"dead_acute", "space"}), "´");

    // US International's keys as the session's keymap gives them: ' and " dead, ~ and ^ too.
    const QString dead = ParsedKeylayout::deadMarker;
    const QHash<int, std::array<QString, 4>> usIntl{
        {39, {dead + "´", dead + "¨", "á", "Á"}},
        {50, {dead + "`", dead + "~", "`", "~"}},
        {22, {"6", dead + "^", "¼", "^"}},
        {0, {"a", "A", "á", "Á"}},
    };
    const QStringList leftOut = WinLayoutCompose::sharedDeadKeys(usIntl);
    EXPECT_EQ(leftOut, (QStringList{"dead_acute", "dead_circumflex", "dead_diaeresis", "dead_grave", "dead_tilde"}));

    const QStringList some{"dead_acute", "dead_diaeresis"};
    const Composer composer(locale + WinLayoutCompose::block(some).toUtf8());
    ASSERT_TRUE(composer.valid());
    EXPECT_EQ(composer.type({"dead_acute", "space"}), "'");
    EXPECT_EQ(composer.type({"dead_diaeresis", "space"}), "\"");
    EXPECT_EQ(composer.type({"dead_acute", "a"}), "á");
    EXPECT_EQ(composer.type({"dead_acute", "t"}), "(not composed)");
    EXPECT_EQ(composer.type({"dead_tilde", "space"}), "~"); // ours still
    for (const WinLayoutCompose::Sequence &s : WinLayoutCompose::sequences(some))
        EXPECT_FALSE(some.contains(s.dead)) << s.dead.toStdString();

    // A block written before the other layout came is offered as an update.
    const QString text = *WinLayoutCompose::withBlock(std::nullopt).text;
    EXPECT_TRUE(WinLayoutCompose::hasCurrentBlock(text));
    EXPECT_FALSE(WinLayoutCompose::hasCurrentBlock(text, some));
    EXPECT_EQ(WinLayoutCompose::accent("dead_diaeresis"), "¨");
}

class WinLayoutComposeFiles : public TempHomeTest
{
protected:
    QString dotFile() const { return home() + "/.XCompose"; }
    QString config() const { return home() + "/.config"; }
    std::optional<WinLayoutXkb::Failure> install(const QStringList &files)
    {
        return WinLayoutXkb::install(home() + "/.config/xkb", WinKeysTest::isoRight, files);
    }
    std::optional<WinLayoutXkb::Failure> uninstall(const QStringList &files)
    {
        return WinLayoutXkb::uninstall(home() + "/.config/xkb", files);
    }
};

// Which file each reader takes: XCOMPOSEFILE for libX11 and libxkbcommon, GTK's own file or
// ~/.XCompose for GTK, and libxkbcommon's XDG file when the user has one.
TEST_F(WinLayoutComposeFiles, TargetsAreTheFilesEachReaderTakes)
{
    EXPECT_EQ(WinLayoutCompose::targets(home(), config(), QString()), QStringList{dotFile()});
    EXPECT_EQ(WinLayoutCompose::targets(home(), config(), "/elsewhere/Compose"),
              (QStringList{"/elsewhere/Compose", dotFile()}));
    writeFile(config() + "/XCompose", "include \"%L\"\n");
    writeFile(config() + "/gtk-3.0/Compose", "include \"%L\"\n");
    EXPECT_EQ(WinLayoutCompose::targets(home(), config(), QString()),
              (QStringList{dotFile(), config() + "/XCompose", config() + "/gtk-3.0/Compose"}));
    EXPECT_EQ(WinLayoutCompose::candidates(home(), config(), QString()),
              (QStringList{dotFile(), config() + "/XCompose", config() + "/gtk-3.0/Compose",
                           config() + "/gtk-4.0/Compose"}));
}

// A new file starts with the locale's table; the user's file keeps every byte outside our block,
// also without a line break at its end, and taking the block out gives it back as it was.
TEST_F(WinLayoutComposeFiles, TheUsersLinesStayByteForByte)
{
    const QString block = WinLayoutCompose::block();
    ASSERT_EQ(install({dotFile()}), std::nullopt);
    EXPECT_EQ(QString::fromUtf8(*FileSystem::readAll(dotFile())), "include \"%L\"\n\n" + block);
    ASSERT_EQ(uninstall({dotFile()}), std::nullopt);
    EXPECT_FALSE(QFileInfo::exists(dotFile())); // only what we wrote was in it

    for (const QByteArray &mine : {QByteArray("include \"%L\"\n<Multi_key> <t> <m> : \"™\"\n"),
                                   QByteArray("# mine\n<Multi_key> <c> <c> : \"ç\""), QByteArray("\n\n")}) {
        writeFile(dotFile(), mine, 0600);
        ASSERT_EQ(install({dotFile()}), std::nullopt);
        const QString written = QString::fromUtf8(*FileSystem::readAll(dotFile()));
        EXPECT_TRUE(written.startsWith(QString::fromUtf8(mine))) << mine.constData();
        EXPECT_TRUE(WinLayoutCompose::hasCurrentBlock(written));
        EXPECT_EQ(QFileInfo(dotFile()).permissions() & QFileDevice::ReadOther, 0); // still private
        // Installed again: the same text.
        ASSERT_EQ(install({dotFile()}), std::nullopt);
        EXPECT_EQ(QString::fromUtf8(*FileSystem::readAll(dotFile())), written);
        ASSERT_EQ(uninstall({dotFile()}), std::nullopt);
        EXPECT_EQ(*FileSystem::readAll(dotFile()), mine);
    }
}

// An older block is replaced where it stands, the user's lines after it staying after it; a file
// in the user's dotfiles through a link is written at its target.
TEST_F(WinLayoutComposeFiles, AnOlderBlockIsReplacedInPlaceAndLinksKept)
{
    const QByteArray before = "include \"%L\"\n";
    const QByteArray after = "<Multi_key> <e> <e> : \"ə\"\n";
    const QByteArray old = (WinLayoutCompose::beginLine + "\n<dead_acute> <space> : \"'\"\n" +
                            WinLayoutCompose::endLine + "\n")
                               .toUtf8();
    const QString dotfiles = home() + "/dotfiles/XCompose";
    writeFile(dotfiles, before + old + after);
    ASSERT_TRUE(QFile::link(dotfiles, dotFile()));
    ASSERT_EQ(install({dotFile()}), std::nullopt);
    EXPECT_TRUE(QFileInfo(dotFile()).isSymLink());
    EXPECT_EQ(QString::fromUtf8(*FileSystem::readAll(dotfiles)),
              QString::fromUtf8(before) + WinLayoutCompose::block() + QString::fromUtf8(after));
    ASSERT_EQ(uninstall({dotFile()}), std::nullopt);
    EXPECT_EQ(*FileSystem::readAll(dotfiles), before + after);
}

// A begin line without its end, or a file that is not UTF-8, is left as it is and nothing is
// written; the page gets the reason.
TEST_F(WinLayoutComposeFiles, AFileThatCannotBeEditedStopsTheInstall)
{
    const QByteArray broken = (WinLayoutCompose::beginLine + "\n<Multi_key> <a> <a> : \"å\"\n").toUtf8();
    for (const QByteArray &text : {broken, QByteArray("<Multi_key> <o> <o> : \"\xf6\"\n")}) {
        writeFile(dotFile(), text);
        const auto failure = install({dotFile()});
        ASSERT_TRUE(failure);
        EXPECT_EQ(failure->path, dotFile());
        EXPECT_TRUE(failure->reason.endsWith("dosyaya dokunulmadı.")) << failure->reason.toStdString();
        EXPECT_EQ(*FileSystem::readAll(dotFile()), text);
        EXPECT_FALSE(QFileInfo::exists(home() + "/.config/xkb/symbols/tessaran"));
        EXPECT_TRUE(WinLayoutXkb::state(home() + "/.config/xkb", WinKeysTest::isoRight, {dotFile()}).rulesProblem);
    }
}

// The line break we gave a last line that had none ends the user's line once they wrote below our
// block: taking the block out leaves it there, and their two lines stay two.
TEST_F(WinLayoutComposeFiles, ALineWrittenBelowTheBlockStaysItsOwnLine)
{
    writeFile(dotFile(), "include \"%L\"\n<Multi_key> <c> <c> : \"ç\"");
    ASSERT_EQ(install({dotFile()}), std::nullopt);
    QByteArray written = *FileSystem::readAll(dotFile());
    written += "<Multi_key> <o> <o> : \"ö\"\n";
    writeFile(dotFile(), written);
    ASSERT_EQ(uninstall({dotFile()}), std::nullopt);
    EXPECT_EQ(*FileSystem::readAll(dotFile()),
              "include \"%L\"\n<Multi_key> <c> <c> : \"ç\"\n<Multi_key> <o> <o> : \"ö\"\n");
}

// A link to nothing (dotfiles not checked out yet) is not replaced by a file of ours, which taking
// the block out would then delete: the install stops and says why, and the link stays.
TEST_F(WinLayoutComposeFiles, ALinkToNothingIsLeftAsItIs)
{
    const QString missing = home() + "/dotfiles/XCompose";
    ASSERT_TRUE(QFile::link(missing, dotFile()));
    const auto failure = install({dotFile()});
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->path, dotFile());
    EXPECT_EQ(failure->reason, ForeignFile::danglingLink);
    EXPECT_EQ(QFileInfo(dotFile()).symLinkTarget(), missing);
    EXPECT_FALSE(QFileInfo::exists(missing));
    ASSERT_EQ(uninstall({dotFile()}), std::nullopt);
    EXPECT_EQ(QFileInfo(dotFile()).symLinkTarget(), missing);
}

// Another program's change made while ours is written is kept: the file replaced is the file
// read, else it is read again and the block applied to what it holds then.
TEST_F(WinLayoutComposeFiles, AChangeMadeWhileWritingIsKept)
{
    const QString dotfiles = home() + "/dotfiles/XCompose";
    writeFile(dotfiles, "include \"%L\"\n", 0600);
    ASSERT_TRUE(QFile::link(dotfiles, dotFile()));
    const QByteArray theirs = "<Multi_key> <e> <e> : \"ə\"\n";
    for (const bool adding : {true, false}) {
        SCOPED_TRACE(adding ? "install" : "uninstall");
        int calls = 0;
        ForeignFile::setReplaceHook([&](const QString &target) {
            // The rules file is rewritten the same way: only the Compose file is changed here.
            if (target.endsWith(QLatin1String("/evdev.xml")))
                return;
            if (calls++ == 0) {
                QFile file(target);
                ASSERT_TRUE(file.open(QIODevice::Append));
                file.write(theirs);
            }
        });
        ASSERT_EQ(adding ? install({dotFile()}) : uninstall({dotFile()}), std::nullopt);
        ForeignFile::setReplaceHook({});
        EXPECT_EQ(calls, 2);
        const QString text = QString::fromUtf8(*FileSystem::readAll(dotfiles));
        EXPECT_EQ(text.count(QString::fromUtf8(theirs)), adding ? 1 : 2) << text.toStdString();
        EXPECT_EQ(WinLayoutCompose::hasCurrentBlock(text), adding);
        EXPECT_TRUE(QFileInfo(dotFile()).isSymLink());
        EXPECT_EQ(QFileInfo(dotfiles).permissions() & QFileDevice::ReadOther, 0);
    }
}

// An install from before the Compose block is offered as an update.
TEST_F(WinLayoutComposeFiles, AMissingBlockIsAnUpdate)
{
    const QString root = home() + "/.config/xkb";
    ASSERT_EQ(WinLayoutXkb::install(root), std::nullopt);
    EXPECT_TRUE(WinLayoutXkb::current(root));
    EXPECT_FALSE(WinLayoutXkb::current(root, WinKeysTest::isoRight, {dotFile()}));
    ASSERT_EQ(install({dotFile()}), std::nullopt);
    EXPECT_TRUE(WinLayoutXkb::current(root, WinKeysTest::isoRight, {dotFile()}));
}

} // namespace
