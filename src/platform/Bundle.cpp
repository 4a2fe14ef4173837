#include "platform/Bundle.h"

#include "platform/PropertyList.h"

#include <QDir>
#include <QFileInfo>
#include <QMutex>

namespace {

QMutex g_bundleMutex;
bool g_mainResolved = false;
std::optional<Bundle> g_main;

} // namespace

std::optional<Bundle> Bundle::atPath(const QString &bundlePath)
{
    const QString clean = QDir::cleanPath(bundlePath);
    const auto info = PropertyList::readFile(clean + QStringLiteral("/Contents/Info.plist"));
    if (!info || info->metaType().id() != QMetaType::QVariantMap)
        return std::nullopt;
    Bundle bundle;
    bundle.m_path = clean;
    bundle.m_info = info->toMap();
    return bundle;
}

std::optional<Bundle> Bundle::containing(const QString &executablePath)
{
    const QFileInfo exe(executablePath);
    const QDir macos = exe.absoluteDir();
    if (macos.dirName() != QLatin1String("MacOS"))
        return std::nullopt;
    QDir contents = macos;
    if (!contents.cdUp() || contents.dirName() != QLatin1String("Contents"))
        return std::nullopt;
    QDir root = contents;
    if (!root.cdUp())
        return std::nullopt;
    return atPath(root.absolutePath());
}

const std::optional<Bundle> &Bundle::main()
{
    QMutexLocker lock(&g_bundleMutex);
    if (!g_mainResolved) {
        g_main = containing(QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget());
        g_mainResolved = true;
    }
    return g_main;
}

void Bundle::setMain(std::optional<Bundle> bundle)
{
    QMutexLocker lock(&g_bundleMutex);
    g_main = std::move(bundle);
    g_mainResolved = true;
}

QString Bundle::identifier() const
{
    const QVariant v = m_info.value(QStringLiteral("CFBundleIdentifier"));
    return v.metaType().id() == QMetaType::QString ? v.toString() : QString();
}

QString Bundle::shortVersion() const
{
    const QVariant v = m_info.value(QStringLiteral("CFBundleShortVersionString"));
    return v.metaType().id() == QMetaType::QString ? v.toString() : QString();
}

std::optional<QString> Bundle::executablePath() const
{
    const QVariant v = m_info.value(QStringLiteral("CFBundleExecutable"));
    if (v.metaType().id() != QMetaType::QString || v.toString().isEmpty() || v.toString().contains(QLatin1Char('/')))
        return std::nullopt;
    return contentsPath() + QStringLiteral("/MacOS/") + v.toString();
}

std::optional<QString> Bundle::launcher() const
{
    const QVariant v = m_info.value(QStringLiteral("TessaranLauncher"));
    if (v.metaType().id() != QMetaType::QString || v.toString().isEmpty())
        return std::nullopt;
    const QFileInfo file(QDir(m_path).filePath(v.toString()));
    if (!file.isFile() || !file.isExecutable())
        return std::nullopt;
    return QDir::cleanPath(file.absoluteFilePath());
}
