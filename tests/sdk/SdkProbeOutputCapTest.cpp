// A start file that prints without end (`yes` in the start files of zsh, bash and sh, whichever
// the account uses): the probe's shell is ended at the output cap, the self-test ends and says
// why, and the program's memory stays small.
#include "TempHome.h"

#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <gtest/gtest.h>
#include <sys/resource.h>

TEST_F(TempHomeTest, EndlessStartFileEndsTheSdkSelfTestWithBoundedMemory)
{
    const QString fixture = scratch() + QStringLiteral("/ev");
    for (const char *name : {"/.zshrc", "/.bash_profile", "/.profile"})
        writeFile(fixture + QLatin1String(name), "yes\n");
    QDir().mkpath(scratch() + QStringLiteral("/out"));

    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("HOME"), home());
    process.setProcessEnvironment(environment);
    QElapsedTimer clock;
    clock.start();
    process.start(QStringLiteral(TESSARAN_BUILD_DIR "/Tessaran.app/Contents/MacOS/Tessaran"),
                  {QStringLiteral("--env-home"), fixture, QStringLiteral("--sdk-selftest"),
                   scratch() + QStringLiteral("/out")});
    ASSERT_TRUE(process.waitForFinished(90000));
    const qint64 took = clock.elapsed();
    const QString output = QString::fromUtf8(process.readAllStandardOutput());
    EXPECT_EQ(process.exitCode(), 0) << qPrintable(process.readAllStandardError());
    EXPECT_TRUE(output.contains(QStringLiteral("[sdk-selftest] kabuk: Kabuk 1 MB'tan fazla çıktı verdi ve "
                                               "durduruldu; etkin sürümler eksik olabilir.\n")))
        << qPrintable(output);
    EXPECT_LT(took, 20000);

    // The largest child this test waited for: the program (its shell and `yes` stay small).
    rusage usage{};
    ASSERT_EQ(::getrusage(RUSAGE_CHILDREN, &usage), 0);
#if defined(__SANITIZE_ADDRESS__)
    // The address sanitizer's shadow memory and its quarantine of freed blocks add a few hundred
    // MiB to any run; an endless output kept would still pass any such bound within seconds.
    constexpr long limitKiB = 700L * 1024;
#else
    constexpr long limitKiB = 200L * 1024;
#endif
    EXPECT_LT(usage.ru_maxrss, limitKiB) << "KiB";
}
