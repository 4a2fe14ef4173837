#include "platform/PointerDevices.h"

#include "platform/FileSystem.h"
#include "platform/SettingsFile.h"

#include <QRegularExpression>

namespace {

// The listing is small (a few KiB on a laptop); a much larger one is not the kernel's.
constexpr qint64 kPointerListingLimit = 1024 * 1024;

} // namespace

namespace PointerDevices {

QList<Device> parse(const QByteArray &listing)
{
    QList<Device> devices;
    static const QRegularExpression mouseHandler(QStringLiteral("(?:^|\\s)mouse\\d+(?:\\s|$)"));
    static const QRegularExpression padName(QStringLiteral("touch ?pad|trackpad|glidepoint"),
                                            QRegularExpression::CaseInsensitiveOption);
    QString name;
    bool mouse = false;
    bool relative = false;
    bool absolute = false;
    const auto flush = [&] {
        if (mouse && !name.isEmpty())
            devices.append(Device{name, padName.match(name).hasMatch() || (absolute && !relative)});
        name.clear();
        mouse = relative = absolute = false;
    };
    // Blocks of "X: …" lines, one device each, separated by empty lines.
    for (const QByteArray &raw : listing.split('\n')) {
        const QString line = QString::fromUtf8(raw).trimmed();
        if (line.isEmpty()) {
            flush();
            continue;
        }
        if (line.startsWith(QLatin1String("N: Name="))) {
            name = line.mid(8);
            if (name.size() >= 2 && name.startsWith(u'"') && name.endsWith(u'"'))
                name = name.mid(1, name.size() - 2);
            name = name.trimmed();
        } else if (line.startsWith(QLatin1String("H: Handlers="))) {
            mouse = mouseHandler.match(line.mid(12)).hasMatch();
        } else if (line.startsWith(QLatin1String("B: REL="))) {
            relative = line.mid(7).trimmed() != QLatin1String("0");
        } else if (line.startsWith(QLatin1String("B: ABS="))) {
            absolute = line.mid(7).trimmed() != QLatin1String("0");
        }
    }
    flush();
    return devices;
}

QList<Device> connected()
{
    const SettingsFile::ReadResult read =
        SettingsFile::readBounded(FileSystem::systemPath(QStringLiteral("/proc/bus/input/devices")),
                                  kPointerListingLimit, SettingsFile::Links::follow);
    if (read.state != SettingsFile::State::read)
        return {};
    return parse(read.bytes);
}

} // namespace PointerDevices
