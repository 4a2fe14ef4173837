#include "TempHome.h"

#include "platform/AccessibilityTrust.h"
#include "platform/Defaults.h"
#include "platform/Dispatch.h"
#include "platform/FileSystem.h"
#include "platform/LaunchArgs.h"
#include "platform/SystemInfo.h"
#include "platform/ToolPaths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>

void TempHomeTest::SetUp()
{
    ASSERT_TRUE(m_dir.isValid());
    m_home = m_dir.path() + QStringLiteral("/home");
    m_root = m_dir.path() + QStringLiteral("/root");
    QDir().mkpath(m_home);
    QDir().mkpath(m_root);
    qputenv("HOME", QFile::encodeName(m_home));
    FileSystem::setHomeFolder(m_home);
    FileSystem::setSystemRoot(m_root);
    Defaults::resetStandard();
    LaunchArgs::set({QStringLiteral("Tessaran")});
    ToolPaths::reset();
    Dispatch::setMain(nullptr);
    AccessibilityTrust::reset();
    SystemInfo::reset();
}

void TempHomeTest::TearDown()
{
    Defaults::resetStandard();
    Dispatch::setMain(nullptr);
    FileSystem::setSystemRoot({});
    const QString processHome = TestSupport::processHome();
    qputenv("HOME", QFile::encodeName(processHome));
    FileSystem::setHomeFolder(processHome);
}

QString TempHomeTest::writeFile(const QString &path, const QByteArray &bytes, int mode)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
    file.close();
    QFile::setPermissions(path, QFileDevice::Permissions());
    ::chmod(QFile::encodeName(path).constData(), static_cast<mode_t>(mode));
    return path;
}

QString TempHomeTest::writeScript(const QString &path, const QByteArray &body)
{
    return writeFile(path, "#!/bin/sh\n" + body, 0755);
}
