#include "platform/LaunchArgs.h"

#include <QCoreApplication>
#include <QMutex>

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

bool has(const QString &flag)
{
    return all().contains(flag);
}

std::optional<QStringList> values(const QString &flag, int count)
{
    const QStringList args = all();
    const qsizetype at = args.indexOf(flag);
    if (at < 0 || at + count >= args.size())
        return std::nullopt;
    return args.mid(at + 1, count);
}

std::optional<QString> value(const QString &flag)
{
    const auto v = values(flag, 1);
    if (!v)
        return std::nullopt;
    return v->first();
}

} // namespace LaunchArgs
