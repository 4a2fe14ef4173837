#include "app/AppVersion.h"

#include "platform/Bundle.h"
#include "platform/LaunchArgs.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

QString AppVersion::compute(const std::optional<QString> &bundleShortVersion, const QString &executablePath)
{
    if (bundleShortVersion)
        return *bundleShortVersion;
    QFile file(QFileInfo(executablePath).absoluteDir().filePath(QStringLiteral("VERSION")));
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("?");
    const QString text = QString::fromUtf8(file.readAll()).trimmed();
    return text.isEmpty() ? QStringLiteral("?") : text;
}

QString appVersion()
{
    static const QString version = [] {
        std::optional<QString> bundleVersion;
        if (const auto &bundle = Bundle::main()) {
            const QVariant v = bundle->infoValue(QStringLiteral("CFBundleShortVersionString"));
            if (v.typeId() == QMetaType::QString)
                bundleVersion = v.toString();
        }
        const QStringList args = LaunchArgs::all();
        return AppVersion::compute(bundleVersion, args.isEmpty() ? QString() : args.first());
    }();
    return version;
}
