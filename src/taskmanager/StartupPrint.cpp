#include "taskmanager/StartupPrint.h"

#include "platform/LaunchArgs.h"
#include "taskmanager/StartupStore.h"
#include "taskmanager/TaskManagerFlags.h"

#include <cstdio>
#include <cstdlib>

namespace {

// A file name may hold tabs or line breaks; they would cut the line.
QString oneField(QString text)
{
    for (QChar &c : text)
        if (c.category() == QChar::Other_Control)
            c = u'?';
    return text;
}

} // namespace

namespace StartupPrint {

QStringList lines(const QList<StartupItem> &items)
{
    QStringList out;
    for (const StartupItem &item : items)
        out << QStringList{StartupKinds::rawValue(item.kind), StartupStates::rawValue(item.state), oneField(item.label),
                           oneField(item.plistPath.value_or(item.helperPath.value_or(QString())))}
                   .join(u'\t');
    return out;
}

bool requested()
{
    return LaunchArgs::has(TaskManagerFlags::startupPrint);
}

void run(StartupStore &store)
{
    // The store says when its scan is in: the print ends then, not at a later poll.
    const auto printWhenScanned = [&store] {
        if (!store.scanned() || store.scanning())
            return;
        QByteArray out;
        for (const QString &line : lines(store.items()))
            out += line.toUtf8() + '\n';
        std::fwrite(out.constData(), 1, size_t(out.size()), stdout);
        std::fflush(stdout);
        std::exit(0);
    };
    QObject::connect(&store, &StartupStore::changed, &store, printWhenScanned);
    store.scan(true);
    printWhenScanned();
}

} // namespace StartupPrint
