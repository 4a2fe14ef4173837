#include "files/engine/FileFormat.h"

#include <QLocale>

#include <cmath>
#include <limits>

namespace FileFormat {

namespace {
// 2^63 as a double: conversions to qint64 at or beyond it are undefined.
constexpr double ffInt64Limit = 9223372036854775808.0;
} // namespace

QString size(qint64 bytes)
{
    if (bytes <= 999)
        return QString::number(bytes) + QStringLiteral(" bayt");
    static const char *const units[] = {"KB", "MB", "GB", "TB", "PB"};
    double value = double(bytes) / 1000.0;
    int unit = 0;
    while (value >= 1000.0 && unit < 4) {
        value /= 1000.0;
        ++unit;
    }
    QString text = QString::asprintf(value < 10.0 ? "%.1f" : "%.0f", value);
    text.replace(QLatin1Char('.'), QLatin1Char(','));
    return text + QLatin1Char(' ') + QLatin1String(units[unit]);
}

QString speed(double bytesPerSecond)
{
    double rate = bytesPerSecond;
    if (std::isnan(rate) || rate < 0)
        rate = 0;
    // Rates a 64-bit count cannot hold are shown as the largest it can.
    const qint64 whole = rate >= ffInt64Limit ? std::numeric_limits<qint64>::max() : qint64(rate);
    return size(whole) + QStringLiteral("/sn");
}

QString timeLeft(double seconds)
{
    if (!std::isfinite(seconds) || seconds < 0)
        return QStringLiteral("Süre hesaplanıyor…");
    const qint64 s = seconds >= ffInt64Limit ? std::numeric_limits<qint64>::max() : qint64(std::llround(seconds));
    if (s <= 59)
        return QStringLiteral("yaklaşık ") + QString::number(std::max<qint64>(s, 1)) + QStringLiteral(" sn kaldı");
    if (s <= 3599)
        return QStringLiteral("yaklaşık ") + QString::number(std::llround(double(s) / 60.0))
               + QStringLiteral(" dk kaldı");
    return QStringLiteral("yaklaşık ") + QString::number(s / 3600) + QStringLiteral(" sa ")
           + QString::number((s % 3600) / 60) + QStringLiteral(" dk kaldı");
}

QString permissions(int mode)
{
    QString out;
    for (int shift : {6, 3, 0}) {
        out += (mode >> (shift + 2)) & 1 ? QLatin1Char('r') : QLatin1Char('-');
        out += (mode >> (shift + 1)) & 1 ? QLatin1Char('w') : QLatin1Char('-');
        out += (mode >> shift) & 1 ? QLatin1Char('x') : QLatin1Char('-');
    }
    return out;
}

QString access(int mode, int shift)
{
    const bool read = (mode >> (shift + 2)) & 1;
    const bool write = (mode >> (shift + 1)) & 1;
    if (read && write)
        return QStringLiteral("Okuma ve yazma");
    if (read)
        return QStringLiteral("Yalnız okuma");
    if (write)
        return QStringLiteral("Yalnız yazma");
    return QStringLiteral("Erişim yok");
}

QString date(const QDateTime &when)
{
    static const QLocale turkish(QLocale::Turkish, QLocale::Turkey);
    return turkish.toString(when.toLocalTime(), dateFormat);
}

} // namespace FileFormat

void SpeedMeter::record(qint64 bytes, double at)
{
    samples.push_back({at, bytes});
    while (samples.size() >= 3 && samples.back().t - samples.front().t > window)
        samples.erase(samples.begin());
}

double SpeedMeter::bytesPerSecond() const
{
    if (samples.empty())
        return 0;
    const double span = samples.back().t - samples.front().t;
    if (!(span > 0.2))
        return 0;
    return double(samples.back().bytes - samples.front().bytes) / span;
}

double SpeedMeter::secondsRemaining(qint64 total, qint64 done) const
{
    const double rate = bytesPerSecond();
    if (samples.empty() || !(rate > 0))
        return std::numeric_limits<double>::infinity();
    return double(std::max<qint64>(total - done, 0)) / rate;
}
