#include "ui/WindowFlags.h"

#include "platform/LaunchArgs.h"
#include "ui/Appearance.h"
#include "ui/UiFlags.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace {

// The whole argument must be a number in the plain text form: no blanks, nothing after it.
std::optional<double> launchNumber(const QString &text)
{
    const QByteArray bytes = text.toLatin1();
    if (bytes.isEmpty() || text.size() != bytes.size())
        return std::nullopt;
    double value = 0;
    const char *begin = bytes.constData();
    const char *end = begin + bytes.size();
    // from_chars takes no leading '+'; a number may still carry one.
    if (*begin == '+')
        ++begin;
    const auto res = std::from_chars(begin, end, value);
    if (res.ec != std::errc() || res.ptr != end || !std::isfinite(value))
        return std::nullopt;
    return value;
}

} // namespace

std::optional<QSizeF> WindowFlags::requestedSize(const QStringList &arguments)
{
    const qsizetype at = arguments.indexOf(UiFlags::size.text());
    if (at < 0 || at + 2 >= arguments.size())
        return std::nullopt;
    const auto w = launchNumber(arguments.at(at + 1));
    const auto h = launchNumber(arguments.at(at + 2));
    if (!w || !h)
        return std::nullopt;
    return QSizeF(*w, *h);
}

QRectF WindowFlags::sizedFrame(const QRectF &frame, const QSizeF &requested, const QSizeF &minimum)
{
    const double w = std::max(requested.width(), minimum.width());
    const double h = std::max(requested.height(), minimum.height());
    // y grows downwards here, so keeping the top edge keeps y.
    return QRectF(frame.left(), frame.top(), w, h);
}

void WindowFlags::applyAppearance()
{
    const auto name = LaunchArgs::value(UiFlags::appearance);
    if (!name)
        return;
    Appearance::apply(*name == QLatin1String("dark") ? Appearance::Mode::dark : Appearance::Mode::light);
}
