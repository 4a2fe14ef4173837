#include "env/EnvPrint.h"

#include "env/EnvFlags.h"
#include "env/EnvStore.h"
#include "env/SessionEnv.h"
#include "platform/FileSystem.h"
#include "platform/LaunchArgs.h"
#include "platform/ToolPaths.h"

#include <QObject>
#include <cstdio>
#include <cstdlib>

namespace {

// Control characters would cut the line or the field.
QString envPrintField(const QString &text)
{
    QString out;
    for (const QChar c : text) {
        if (c == u'\\')
            out += QStringLiteral("\\\\");
        else if (c == u'\n')
            out += QStringLiteral("\\n");
        else if (c == u'\t')
            out += QStringLiteral("\\t");
        else if (c.category() == QChar::Other_Control)
            out += u'?';
        else
            out += c;
    }
    return out;
}

[[noreturn]] void envPrintAndEnd(const QStringList &lines, int status = 0)
{
    QByteArray out;
    for (const QString &line : lines)
        out += line.toUtf8() + '\n';
    std::fwrite(out.constData(), 1, size_t(out.size()), stdout);
    std::fflush(stdout);
    std::exit(status);
}

} // namespace

namespace EnvPrint {

QStringList systemLines(const QList<SystemPath::Entry> &entries)
{
    QStringList out;
    for (const SystemPath::Entry &entry : entries)
        out.append(envPrintField(entry.folder) + u'\t' + envPrintField(entry.source));
    return out;
}

QStringList variableLines(const QMap<QString, QString> &variables)
{
    QStringList out;
    for (auto it = variables.cbegin(); it != variables.cend(); ++it)
        out.append(it.key() + u'=' + envPrintField(it.value()));
    return out;
}

void runIfRequested(const std::function<EnvStore &()> &storeOf)
{
    const std::optional<QString> view = LaunchArgs::value(EnvFlags::print);
    if (!view)
        return;
    if (*view == QLatin1String("apps")) {
        const QString home = EnvStore::envHomeOverride().value_or(FileSystem::homeFolder());
        envPrintAndEnd(
            variableLines(SessionEnv::read(home, ToolPaths::path(QStringLiteral("systemctl")), 5).variables));
    }
    if (*view == QLatin1String("system")) {
        EnvStore &store = storeOf();
        store.refreshPaths();
        envPrintAndEnd(systemLines(store.loginPath()));
    }
    if (*view != QLatin1String("current")) {
        std::fputs("env-print: system, current ya da apps\n", stderr);
        std::exit(2);
    }
    EnvStore &store = storeOf();
    QObject::connect(&store, &EnvStore::changed, &store, [&store] {
        if (store.loadingCurrent())
            return;
        if (store.currentError())
            std::fprintf(stderr, "env-print: %s\n", qPrintable(*store.currentError()));
        envPrintAndEnd(variableLines(store.current()),
                       store.currentError() && store.current().isEmpty() ? 1 : 0);
    });
    store.loadCurrent();
}

} // namespace EnvPrint
