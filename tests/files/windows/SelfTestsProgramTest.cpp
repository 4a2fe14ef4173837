#include "TempHome.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

namespace {

struct SelfTestOutput
{
    int exitCode = -1;
    QStringList lines;
};

SelfTestOutput selfTestProgram(const QStringList &arguments, const QString &home)
{
    QProcess program;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("HOME"), home);
    program.setProcessEnvironment(environment);
    program.start(QStringLiteral(TESSARAN_BUILD_DIR "/Tessaran.app/Contents/MacOS/Tessaran"), arguments);
    if (!program.waitForFinished(100000))
        return {};
    return {program.exitCode(),
            QString::fromUtf8(program.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts)};
}

void selfTestWrite(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(path.section('/', 0, -2));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// The file-operation fixture; the large file is sparse.
void selfTestFixture(const QString &s, bool withFirst = true)
{
    for (const char *name :
         {"dosya1.txt", "dosya2.txt", "dosya10.txt", "Notlar.txt", "dosya21.txt", "README.md"})
        if (withFirst || QLatin1String(name) != QLatin1String("dosya1.txt"))
            selfTestWrite(s + '/' + QString::fromUtf8(name), QByteArray(name) + " içerik\n");
    QDir().mkpath(s + "/Hedef");
    QDir().mkpath(s + "/Projeler/Mobil");
    selfTestWrite(s + "/Projeler/Web/src/app.js", "js");
    selfTestWrite(s + "/Projeler/Web/index.html", "<html>");
    selfTestWrite(s + "/Büyük/video-arşiv.bin", {});
    QFile::resize(s + "/Büyük/video-arşiv.bin", 419430400);
}

} // namespace

TEST_F(TempHomeTest, FileOperationSelfTestProgram)
{
    QTemporaryDir tmp(QStringLiteral("/tmp/fmwin-selftest-XXXXXX"));
    ASSERT_TRUE(tmp.isValid());
    selfTestFixture(tmp.path());
    const SelfTestOutput full = selfTestProgram({"--files-selftest", tmp.path()}, home());
    // Every scenario judges only the scratch folder and the temporary home, so all of them must
    // pass here too, as root and on a loaded machine alike.
    ASSERT_EQ(full.lines.size(), 25) << full.lines.join('\n').toStdString();
    for (int i = 0; i < 24; ++i)
        EXPECT_TRUE(full.lines[i].startsWith(QStringLiteral("✓ "))) << full.lines[i].toStdString();
    EXPECT_EQ(full.lines.last(), QStringLiteral("ÖZ-SINAMA: 24/24 geçti"));
    EXPECT_EQ(full.exitCode, 0);

    QTemporaryDir broken(QStringLiteral("/tmp/fmwin-selftest-XXXXXX"));
    selfTestFixture(broken.path(), false);
    const SelfTestOutput missing = selfTestProgram({"--files-selftest", broken.path()}, home());
    ASSERT_FALSE(missing.lines.isEmpty());
    EXPECT_TRUE(missing.lines.first().startsWith(QStringLiteral("✗ kopyala → Hedef  hatalar: [")));
    EXPECT_EQ(missing.exitCode, 1);

    // A link under /tmp that leads elsewhere is refused, untouched.
    const QString link = tmp.path() + QStringLiteral("-dışarı");
    QFile::link(QStringLiteral("/usr"), link);
    const SelfTestOutput refused = selfTestProgram({"--files-selftest", link}, home());
    QFile::remove(link);
    EXPECT_EQ(refused.lines, QStringList{QStringLiteral("yalnız /tmp altında")});
    EXPECT_EQ(refused.exitCode, 2);
}

TEST_F(TempHomeTest, KeyboardSelfTestProgram)
{
    QTemporaryDir tmp(QStringLiteral("/tmp/fmwin-keytest-XXXXXX"));
    ASSERT_TRUE(tmp.isValid());
    for (const char *name :
         {"Notlar.txt", "dosya1.txt", "dosya2.txt", "dosya10.txt", "dosya21.txt", "README.md"})
        selfTestWrite(tmp.path() + '/' + QString::fromUtf8(name), name);
    QDir().mkpath(tmp.path() + "/Alt");
    const SelfTestOutput output = selfTestProgram({"--files-keytest", tmp.path()}, home());
    ASSERT_EQ(output.lines.size(), 25) << output.lines.join('\n').toStdString();
    EXPECT_EQ(output.lines.last(), QStringLiteral("KLAVYE SINAMASI: 24/24 geçti"))
        << output.lines.join('\n').toStdString();
    EXPECT_EQ(output.exitCode, 0);

    // A folder without the fixture: every step fails, each at its fixed pace, and the run still
    // ends well inside the time the program is given (it looked at every failing check again for
    // ten seconds, three minutes in all).
    QTemporaryDir bare(QStringLiteral("/tmp/fmwin-keytest-bare-XXXXXX"));
    ASSERT_TRUE(bare.isValid());
    const SelfTestOutput failing = selfTestProgram({"--files-keytest", bare.path()}, home());
    ASSERT_EQ(failing.lines.size(), 25) << failing.lines.join('\n').toStdString();
    EXPECT_EQ(failing.exitCode, 1);
    EXPECT_TRUE(failing.lines.first().startsWith(QStringLiteral("✗ "))) << failing.lines.first().toStdString();

    const SelfTestOutput refused =
        selfTestProgram({"--files-keytest", QStringLiteral("/tmp/../usr")}, home());
    EXPECT_EQ(refused.lines, QStringList{QStringLiteral("yalnız /tmp altında")});
    EXPECT_EQ(refused.exitCode, 2);
}
