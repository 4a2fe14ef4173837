#include "ProgramsFixture.h"

#include "platform/PropertyList.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

namespace ProgramsFixture {

QString file(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile out(path);
    if (out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        out.write(bytes);
    return path;
}

QString folder(const QString &path)
{
    QDir().mkpath(path);
    return path;
}

QString plist(const QString &path, const QVariantMap &values)
{
    return file(path, PropertyList::toXml(values).value_or(QByteArray()));
}

QString bundle(const QString &dir, const QString &fileName, const QVariantMap &info, bool writePlist)
{
    const QString path = dir + QLatin1Char('/') + fileName;
    folder(path + QStringLiteral("/Contents/MacOS"));
    if (writePlist)
        plist(path + QStringLiteral("/Contents/Info.plist"), info);
    return path;
}

QString app(const QString &dir, const QString &name, const QString &bundleID, const QString &version)
{
    const QString path = bundle(dir, name + QStringLiteral(".app"),
                                {{QStringLiteral("CFBundleIdentifier"), bundleID},
                                 {QStringLiteral("CFBundleShortVersionString"), version},
                                 {QStringLiteral("CFBundleName"), name},
                                 {QStringLiteral("CFBundleExecutable"), name}});
    file(path + QStringLiteral("/Contents/MacOS/") + name, QByteArray(5000, 'b'));
    return path;
}

qint64 duNonFolders(const QString &path)
{
    QProcess du;
    du.start(QStringLiteral("du"), {QStringLiteral("-s"), QStringLiteral("-l"), QStringLiteral("-B1"), path});
    du.waitForFinished(60000);
    qint64 total = du.readAllStandardOutput().split('\t').value(0).toLongLong();
    QProcess find;
    find.start(QStringLiteral("find"), {path, QStringLiteral("-type"), QStringLiteral("d"),
                                        QStringLiteral("-printf"), QStringLiteral("%b\\n")});
    find.waitForFinished(60000);
    for (const QByteArray &line : find.readAllStandardOutput().split('\n'))
        total -= line.toLongLong() * 512;
    return total;
}

QString launchAgent(const QString &path, const QString &program)
{
    return plist(path, {{QStringLiteral("Label"), QFileInfo(path).completeBaseName()},
                        {QStringLiteral("Program"), program}});
}

SelfTestLayout selfTestRoot(const QString &root)
{
    SelfTestLayout layout;
    const QString lib = root + QStringLiteral("/home/Library");
    layout.app = app(root + QStringLiteral("/Applications"), QStringLiteral("Deneme"),
                     QStringLiteral("com.ornek.deneme"));
    app(root + QStringLiteral("/System/Applications"), QStringLiteral("Sistem"),
        QStringLiteral("com.ornek.sistem"));
    app(root + QStringLiteral("/home/Applications"), QStringLiteral("Yardimci"),
        QStringLiteral("net.yardim.arac"));

    layout.certainUserLeftovers = {
        folder(lib + QStringLiteral("/Application Support/Deneme")),
        file(lib + QStringLiteral("/Caches/com.ornek.deneme/cache.db"), QByteArray(3000, 'c'))
            .section('/', 0, -2),
        file(lib + QStringLiteral("/Preferences/com.ornek.deneme.plist")),
    };
    file(layout.certainUserLeftovers[0] + QStringLiteral("/data.bin"), QByteArray(9000, 'd'));
    layout.systemLeftovers = {
        folder(root + QStringLiteral("/Library/Caches/com.ornek.deneme")),
        file(root + QStringLiteral("/Library/LaunchDaemons/com.ornek.deneme.helper.plist")),
    };

    layout.certainOrphanItems = {
        folder(lib + QStringLiteral("/Application Support/com.eski.uygulama")),
        file(lib + QStringLiteral("/Preferences/com.eski.uygulama.plist")),
        launchAgent(lib + QStringLiteral("/LaunchAgents/com.kayip.ajan.plist"),
                    root + QStringLiteral("/yok/ajan")),
    };
    file(layout.certainOrphanItems[0] + QStringLiteral("/veri"), QByteArray(4096, 'e'));
    layout.uncertainOrphanItems = {file(lib + QStringLiteral("/Preferences/com.iz.arac.plist"))};
    const QString program = file(root + QStringLiteral("/bin/calisan"));
    launchAgent(lib + QStringLiteral("/LaunchAgents/com.var.ajan.plist"), program);
    return layout;
}

LinuxSelfTestLayout linuxSelfTestRoot(const QString &root)
{
    LinuxSelfTestLayout layout;
    const QString home = root + QStringLiteral("/home");
    layout.program = file(home + QStringLiteral("/Uygulamalar/deneme/deneme"), "#!/bin/sh\n");
    QFile::setPermissions(layout.program, QFile::permissions(layout.program) | QFileDevice::ExeOwner);
    layout.entry = file(home + QStringLiteral("/.local/share/applications/com.ornek.deneme.desktop"),
                        "[Desktop Entry]\nType=Application\nName=Deneme\nExec=" + layout.program.toUtf8() +
                            " %U\nIcon=deneme\n");
    layout.leftovers = {folder(home + QStringLiteral("/.config/com.ornek.deneme")),
                        folder(home + QStringLiteral("/.local/share/com.ornek.deneme")),
                        folder(home + QStringLiteral("/.cache/deneme"))};
    file(layout.leftovers[0] + QStringLiteral("/ayarlar.ini"), "a=1\n");
    file(layout.leftovers[2] + QStringLiteral("/onbellek"), QByteArray(2048, 'c'));
    layout.orphans = {folder(home + QStringLiteral("/.config/com.eski.uygulama")),
                      folder(home + QStringLiteral("/.local/share/com.eski.uygulama"))};
    file(layout.orphans[1] + QStringLiteral("/veri"), QByteArray(4096, 'e'));
    // Desktop folders that are never anyone's leftovers.
    folder(home + QStringLiteral("/.config/dconf"));
    file(home + QStringLiteral("/.config/mimeapps.list"));

    const QString entry = file(root + QStringLiteral("/usr/share/applications/ornek-paketli.desktop"),
                               "[Desktop Entry]\nType=Application\nName=Paketli\nExec=/usr/bin/paketli\n");
    const QString program = file(root + QStringLiteral("/usr/bin/paketli"), "#!/bin/sh\n");
    // The menu lists an entry whose program is there.
    QFile::setPermissions(program, QFile::permissions(program) | QFileDevice::ExeOwner);
    const QString list = file(root + QStringLiteral("/var/lib/dpkg/info/ornek-paketli.list"),
                              "/usr\n/usr/bin\n/usr/bin/paketli\n/usr/share\n/usr/share/applications\n"
                              "/usr/share/applications/ornek-paketli.desktop\n");
    const QString status = file(root + QStringLiteral("/var/lib/dpkg/status"),
                                "Package: ornek-paketli\nStatus: install ok installed\nPriority: optional\n"
                                "Architecture: all\nVersion: 1.2-1\nDescription: deneme paketi\n\n");
    layout.packageFiles = {entry, program, list, status};
    return layout;
}

} // namespace ProgramsFixture
