// The command line's registration and removal: the lines it prints, and the built program doing
// both without a window.
#include "contextmenu/ContextMenuCommandLine.h"

#include "QtPrint.h"
#include "TempHome.h"
#include "contextmenu/FileManagerActions.h"
#include "shared/ContextMenuConfig.h"

#include <QFile>
#include <QProcessEnvironment>

namespace {

TEST(ContextMenuCommandLine, OneLinePerFileWritten)
{
    const QList<WrittenActions> written = {
        {FileManagerFormat::thunar, QStringLiteral("/h/.config/Thunar/uca.xml"), 9},
        {FileManagerFormat::nautilus, QStringLiteral("/h/scripts/Tessaran/Yol\tKopyala\n"), 1},
    };
    EXPECT_EQ(ContextMenuCommandLine::lines(written),
              (QStringList{QStringLiteral("Thunar\t/h/.config/Thunar/uca.xml\t9"),
                           QStringLiteral("Nautilus\t/h/scripts/Tessaran/Yol?Kopyala?\t1")}));
}

class ContextMenuCommandLineRun : public TempHomeTest
{
protected:
    void TearDown() override
    {
        qputenv("PATH", m_savedPath);
        TempHomeTest::TearDown();
    }
    // Dolphin and Thunar are this desktop's file managers, for the program and for the test
    // judging its files alike (desktop entries are the test's own already).
    QProcessEnvironment desktop()
    {
        writeScript(scratch() + QStringLiteral("/bin/dolphin"), "exit 0\n");
        writeScript(scratch() + QStringLiteral("/bin/thunar"), "exit 0\n");
        qputenv("PATH", TestSupport::sealedPath({scratch() + QStringLiteral("/bin")}));
        return QProcessEnvironment::systemEnvironment();
    }
    QString state(FileManagerFormat format) const
    {
        const ContextMenuConfig config =
            ContextMenuConfig::load(home() + QStringLiteral("/.local/share/tessaran/ContextMenu.json"));
        return toString(FileManagerActions::state(
            format, config,
            QStringLiteral(
                TESSARAN_BUILD_DIR
                "/Tessaran.app/Contents/PlugIns/TessaranFinder.appex/Contents/MacOS/TessaranFinder")));
    }

    QByteArray m_savedPath = qgetenv("PATH");
};

TEST_F(ContextMenuCommandLineRun, RegisterPrintsWhatItWroteAndUnregisterRemovesIt)
{
    const QProcessEnvironment env = desktop();
    const ProgramRun registered =
        runApplication({QStringLiteral("--contextmenu-register-print")}, 60000, env);
    ASSERT_EQ(registered.status, 0) << registered.errors.toStdString();
    ASSERT_FALSE(registered.lines.isEmpty());
    QStringList managers;
    for (const QString &line : registered.lines) {
        const QStringList fields = line.split(u'\t');
        ASSERT_EQ(fields.size(), 3) << line.toStdString();
        managers.append(fields[0]);
        EXPECT_TRUE(fields[1].startsWith(home() + u'/')) << line.toStdString();
        EXPECT_TRUE(QFile::exists(fields[1])) << line.toStdString();
        EXPECT_GT(fields[2].toInt(), 0) << line.toStdString();
    }
    managers.removeDuplicates();
    EXPECT_EQ(managers, (QStringList{QStringLiteral("Dolphin"), QStringLiteral("Thunar")}));
    EXPECT_EQ(state(FileManagerFormat::dolphin), QStringLiteral("registered"));
    EXPECT_EQ(state(FileManagerFormat::thunar), QStringLiteral("registered"));
    EXPECT_EQ(state(FileManagerFormat::nemo), QStringLiteral("notRegistered"));

    const ProgramRun removed = runApplication({QStringLiteral("--contextmenu-unregister")}, 60000, env);
    EXPECT_EQ(removed.status, 0) << removed.errors.toStdString();
    EXPECT_TRUE(removed.lines.isEmpty());
    for (FileManagerFormat format : FileManagerActions::allFormats)
        EXPECT_EQ(state(format), QStringLiteral("notRegistered"))
            << FileManagerActions::formatId(format).toStdString();
}

} // namespace
