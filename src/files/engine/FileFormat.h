#pragma once

#include <QDateTime>
#include <QString>

#include <vector>

// Sizes, speeds, times left, permissions and dates as the file manager shows them (steps of
// 1000, decimal comma).
namespace FileFormat {

QString size(qint64 bytes);
QString speed(double bytesPerSecond);
QString timeLeft(double seconds);
QString permissions(int mode);
QString access(int mode, int shift);
// "d.MM.yyyy HH:mm" in tr_TR and local time.
QString date(const QDateTime &when);
inline const QString dateFormat = QStringLiteral("d.MM.yyyy HH:mm");

} // namespace FileFormat

// Transfer speed over the last few seconds of (time, cumulative bytes) samples.
struct SpeedMeter
{
    struct Sample
    {
        double t = 0;
        qint64 bytes = 0;
    };
    std::vector<Sample> samples;
    double window = 3.0;

    void record(qint64 bytes, double at);
    double bytesPerSecond() const;
    // +infinity when no estimate is possible.
    double secondsRemaining(qint64 total, qint64 done) const;
};
