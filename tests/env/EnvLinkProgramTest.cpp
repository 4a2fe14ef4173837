#include "TempHome.h"
#include "env/EnvConfig.h"
#include "env/EnvScript.h"
#include "platform/SystemInfo.h"

#include <QDir>
#include <QFile>
#include <sys/stat.h>

namespace {

QString envProgramRead(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

int envProgramMode(const QString &path)
{
    struct stat info
    {
    };
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? int(info.st_mode & 07777) : -1;
}

} // namespace

// The built program on a substitute home: linking at start writes the document, the script and
// the profile block there, and nothing into the real home.
TEST_F(TempHomeTest, EnvHomeLinkFlagsOfTheBuiltProgram)
{
    const QString dir = scratch() + QStringLiteral("/yedek ev");
    ASSERT_TRUE(QDir().mkpath(dir));
    const EnvPaths paths(dir);
    // The program links where this account's own shell reads.
    const QString profilePath = ShellLink::forShell(SystemInfo::accountShell(), paths).ownFiles.first();
    writeFile(profilePath, "export EDITOR=vim\n");

    const auto app = startApplication({QStringLiteral("--select"), QStringLiteral("envvars"),
                                       QStringLiteral("--env-home"), dir, QStringLiteral("--env-link")});
    // Generous: the program starts slowly while a parallel test run loads the machine.
    const bool written = waitUntil(
        [&] {
            return QFile::exists(paths.configFile()) && QFile::exists(paths.scriptFile()) &&
                   EnvScript::hasBlock(envProgramRead(profilePath));
        },
        90000);
    const bool ended = endApplication(*app);
    const QString errors = QString::fromUtf8(app->readAllStandardError());
    ASSERT_TRUE(written) << qPrintable(errors);
    EXPECT_TRUE(ended) << qPrintable(errors);
    EXPECT_EQ(app->exitCode(), 0) << qPrintable(errors);

    EXPECT_EQ(envProgramMode(paths.configFile()), 0600);
    EXPECT_EQ(envProgramMode(paths.scriptFile()), 0600);
    const QString profile = envProgramRead(profilePath);
    EXPECT_TRUE(profile.startsWith(QStringLiteral("export EDITOR=vim\n"))) << qPrintable(profile);
    EXPECT_EQ(profile.count(EnvScript::block()), 1) << qPrintable(profile);
    EXPECT_FALSE(QFile::exists(home() + QStringLiteral("/.zprofile")));
    EXPECT_FALSE(QFile::exists(home() + QStringLiteral("/.profile")));
    EXPECT_FALSE(QFile::exists(dir + QStringLiteral("/.bash_profile")));
    EXPECT_FALSE(QFile::exists(home() + QStringLiteral("/.config/tessaran/env.json")));
}
