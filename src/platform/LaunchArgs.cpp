#include "platform/LaunchArgs.h"

#include <QCoreApplication>
#include <QMutex>
#include <algorithm>

namespace {

QMutex g_argsMutex;
std::optional<QStringList> g_args;

} // namespace

namespace LaunchArgs {

QStringList all()
{
    QMutexLocker lock(&g_argsMutex);
    if (g_args)
        return *g_args;
    return QCoreApplication::instance() ? QCoreApplication::arguments() : QStringList();
}

void set(const QStringList &arguments)
{
    QMutexLocker lock(&g_argsMutex);
    g_args = arguments;
}

bool has(const LaunchFlag &flag)
{
    const QStringList args = all();
    return std::any_of(args.begin(), args.end(), [&flag](const QString &arg) { return flag.matches(arg); });
}

std::optional<QStringList> values(const LaunchFlag &flag)
{
    const QStringList args = all();
    const qsizetype at = args.indexOf(flag.text());
    if (at < 0 || at + flag.count >= args.size())
        return std::nullopt;
    return args.mid(at + 1, flag.count);
}

std::optional<QString> value(const LaunchFlag &flag)
{
    const auto v = values(flag);
    if (!v || v->isEmpty())
        return std::nullopt;
    return v->first();
}

} // namespace LaunchArgs
