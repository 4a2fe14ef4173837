#include "contextmenu/ContextMenuCommandLine.h"

#include "contextmenu/ContextMenuFlags.h"
#include "contextmenu/ContextMenuConfigStore.h"
#include "platform/LaunchArgs.h"

#include <cstdio>

namespace {

// A path may hold tabs or line breaks; they would cut the line.
QString menuLineField(QString text)
{
    for (QChar &c : text)
        if (c.category() == QChar::Other_Control)
            c = u'?';
    return text;
}

void writeLines(FILE *stream, const QStringList &lines)
{
    QByteArray out;
    for (const QString &line : lines)
        out += line.toUtf8() + '\n';
    std::fwrite(out.constData(), 1, size_t(out.size()), stream);
    std::fflush(stream);
}

} // namespace

namespace ContextMenuCommandLine {

QStringList lines(const QList<WrittenActions> &written)
{
    QStringList out;
    for (const WrittenActions &w : written)
        out << QStringList{FileManagerActions::title(w.format), menuLineField(w.path),
                           QString::number(w.actions)}
                   .join(u'\t');
    return out;
}

int registerPrint(ContextMenuConfigStore &store)
{
    const std::optional<ContextMenuConfigStore::Registration> done =
        store.registerNow(ContextMenuConfigStore::StatesAfter::skipped);
    if (!done) {
        writeLines(stderr, {store.lastError().value_or(QString())});
        return 1;
    }
    writeLines(stdout, lines(done->result.written));
    writeLines(stderr, done->result.errors);
    // Written all the same: what the user has to install for a file manager to show them.
    writeLines(stderr, done->missing);
    return done->result.errors.isEmpty() ? 0 : 1;
}

int unregister(ContextMenuConfigStore &store)
{
    QStringList errors;
    store.unregisterNow(&errors);
    writeLines(stderr, errors);
    return errors.isEmpty() ? 0 : 1;
}

bool isRequested()
{
    return LaunchArgs::has(ContextMenuFlags::registerPrint) || LaunchArgs::has(ContextMenuFlags::unregister);
}

int run(ContextMenuConfigStore &store)
{
    return LaunchArgs::has(ContextMenuFlags::registerPrint) ? registerPrint(store) : unregister(store);
}

} // namespace ContextMenuCommandLine
