// env.json and the start files as a careless disk or another program may leave them: read through
// the bounded reader, refused at once with a Turkish reason, and never written over.
#include "DamagedFiles.h"
#include "TempHome.h"
#include "env/EnvStore.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace {

QByteArray envHostileDocument(int count)
{
    EnvConfig config;
    for (int i = 0; i < count; ++i)
        config.vars.append(EnvVar(QStringLiteral("V%1").arg(i), QStringLiteral("x")));
    return config.toJson();
}

} // namespace

TEST_F(TempHomeTest, HostileEnvDocumentIsRefusedAtOnceWithAReason)
{
    using DamagedFiles::Kind;
    const struct
    {
        DamagedFiles::Case file;
        const char *message;
    } rows[] = {
        {{"a FIFO", Kind::fifo, {}}, "env.json okunamadı: normal bir dosya değil"},
        {{"a link to /dev/zero", Kind::zeroLink, {}}, "env.json okunamadı: dosya bir sembolik bağlantı"},
        {{"100 MB", Kind::huge, {}}, "env.json okunamadı: dosya 16 MB sınırından büyük"},
        {{"a folder", Kind::folder, {}}, "env.json okunamadı: normal bir dosya değil"},
        {{"10.001 variables", Kind::bytes, envHostileDocument(10001)},
         "env.json okunamadı: 10.001 değişken var; en çok 10.000 değişken okunur"},
    };
    const QString document = EnvPaths(home()).configFile();
    for (const auto &row : rows) {
        SCOPED_TRACE(row.file.name);
        QDir(EnvPaths(home()).configDir()).removeRecursively();
        ASSERT_TRUE(DamagedFiles::make(row.file, document));
        EnvStore store(home(), true);
        EXPECT_EQ(store.message(), QString::fromUtf8(row.message));
        EXPECT_EQ(store.config(), EnvConfig());
        EXPECT_TRUE(DamagedFiles::keptAsMade(row.file, document));
    }

    // At the cap the document loads whole.
    QDir(EnvPaths(home()).configDir()).removeRecursively();
    writeFile(document, envHostileDocument(int(EnvConfig::maxVariables)));
    EnvStore store(home(), true);
    EXPECT_EQ(store.message(), std::nullopt);
    EXPECT_EQ(store.config().vars.size(), EnvConfig::maxVariables);
}

TEST_F(TempHomeTest, HostileStartFilesAreNeitherWaitedOnNorWrittenOver)
{
    using DamagedFiles::Kind;
    const DamagedFiles::Case cases[] = {
        {"a FIFO", Kind::fifo, {}},
        {"a link to /dev/zero", Kind::zeroLink, {}},
        {"100 MB", Kind::huge, {}},
        {"a folder", Kind::folder, {}},
        {"mode 000", Kind::unreadable, "export A=1\n"},
    };
    const EnvPaths paths(home());
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        if (!DamagedFiles::applies(c))
            continue;
        for (const QString &profile : {paths.zprofile(), paths.bashProfile()}) {
            QFile::remove(profile);
            QDir(profile).removeRecursively();
            ASSERT_TRUE(DamagedFiles::make(c, profile));
        }
        EnvStore store(home(), true);
        store.update([](EnvConfig &config) { config.bash = true; });
        store.linkToShell();
        store.unlinkFromShell();
        EXPECT_FALSE(store.zshLinked());
        EXPECT_FALSE(store.bashLinked());
        for (const QString &profile : {paths.zprofile(), paths.bashProfile()})
            EXPECT_TRUE(DamagedFiles::keptAsMade(c, profile)) << qPrintable(profile);
        EXPECT_TRUE(QDir(home())
                        .entryList({QStringLiteral(".*profile.*")}, QDir::Hidden | QDir::AllEntries)
                        .isEmpty());
    }
}
