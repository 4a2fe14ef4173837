#include "platform/x11/X11DesktopPrint.h"

#include "platform/x11/X11Applications.h"
#include "platform/x11/X11WindowList.h"

namespace {

std::unique_ptr<X11WindowList> openList(QString *why)
{
    *why = X11WindowList::displayMissing();
    return why->isEmpty() ? X11WindowList::open(why) : nullptr;
}

} // namespace

namespace X11DesktopPrint {

int print(std::FILE *out, std::FILE *errors, bool simulated)
{
    QString why = QStringLiteral("--desktop sim istendi");
    const std::unique_ptr<X11WindowList> list = simulated ? nullptr : openList(&why);
    if (!list) {
        std::fprintf(errors, "Gerçek masaüstü açılamadı: %s\n", why.toUtf8().constData());
        return 1;
    }
    const X11WindowList::State state = list->read();
    const std::map<qint32, QString> names = X11Applications::names(state);
    QByteArray text;
    for (const X11WindowList::Window &w : state.windows) {
        QString name = X11Applications::ownerName(w.pid, state, names);
        if (name.isEmpty())
            name = QStringLiteral("?");
        // Names and titles are the clients' own text: joined, never used as a format.
        const QString line = QString::asprintf("0x%08x %d ", w.id, w.pid) + name
                             + QString::asprintf(" %d,%d %dx%d %d ", w.frame.x(), w.frame.y(), w.frame.width(),
                                                 w.frame.height(), w.minimized ? 1 : 0)
                             + w.title + QLatin1Char('\n');
        text += line.toUtf8();
    }
    text += QByteArray("etkin: ") + QString::asprintf("0x%08x\n", state.active).toLatin1();
    std::fwrite(text.constData(), 1, size_t(text.size()), out);
    std::fflush(out);
    return 0;
}

std::optional<std::map<qint32, QString>> applications()
{
    QString why;
    const std::unique_ptr<X11WindowList> list = openList(&why);
    if (!list)
        return std::nullopt;
    return X11Applications::names(list->read());
}

} // namespace X11DesktopPrint
