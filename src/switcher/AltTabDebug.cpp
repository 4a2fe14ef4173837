#include "switcher/AltTabDebug.h"

#include "app/Accessibility.h"
#include "platform/Desktop.h"
#include "platform/Dispatch.h"
#include "platform/LaunchArgs.h"
#include "switcher/AltTabFlags.h"
#include "switcher/AltTabMRU.h"
#include "switcher/AltTabMock.h"
#include "switcher/AltTabPanel.h"
#include "switcher/AltTabPreviews.h"
#include "switcher/AltTabSession.h"
#include "switcher/AltTabWindowList.h"

#include <QHash>
#include <QPointer>
#include <QRegularExpression>
#include <cmath>
#include <cstdio>

namespace {

void debugWriteStderr(const QByteArray &bytes)
{
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stderr);
    std::fflush(stderr);
}

std::optional<double> debugStrictNumber(const QString &text)
{
    if (text.isEmpty() || text.front().isSpace() || text.back().isSpace())
        return std::nullopt;
    bool ok = false;
    const double value = text.toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

std::function<void()> &debugAppearanceHook()
{
    static std::function<void()> hook;
    return hook;
}

} // namespace

namespace AltTabDebug {

void setAppearanceHook(std::function<void()> hook)
{
    debugAppearanceHook() = std::move(hook);
}

AltTabOptions demoOptions(const AltTabOptions &base, const QStringList &arguments)
{
    AltTabOptions options = base;
    if (arguments.contains(AltTabFlags::icons.text()))
        options.iconsOnly = true;
    const qsizetype size = arguments.indexOf(AltTabFlags::size.text());
    if (size >= 0 && size + 1 < arguments.size()) {
        if (const auto parsed = altTabPreviewSizeFromString(arguments.at(size + 1)))
            options.previewSize = *parsed;
    }
    return options;
}

int selectionNumber(const QStringList &arguments)
{
    const qsizetype at = arguments.indexOf(AltTabFlags::demoSelect.text());
    if (at < 0 || at + 1 >= arguments.size())
        return 1;
    static const QRegularExpression whole(QStringLiteral("^[+-]?[0-9]+$"));
    const QString text = arguments.at(at + 1);
    if (!whole.match(text).hasMatch())
        return 1;
    bool ok = false;
    const int value = text.toInt(&ok);
    return ok ? value : 1;
}

void schedule(const LaunchFlag &flag, std::function<void()> action, const QStringList &arguments)
{
    const qsizetype at = arguments.indexOf(flag.text());
    if (at < 0 || at + 1 >= arguments.size())
        return;
    const auto seconds = debugStrictNumber(arguments.at(at + 1));
    if (!seconds)
        return;
    Dispatch::mainAfter(std::max(0.0, *seconds), std::move(action));
}

void runIfRequested(const AltTabOptions &stored, const Context &context)
{
    const QStringList arguments = LaunchArgs::all();
    const qsizetype at = arguments.indexOf(AltTabFlags::demo.text());
    if (at < 0)
        return;
    QString scenario = QStringLiteral("fake");
    if (at + 1 < arguments.size() && !arguments.at(at + 1).startsWith(QLatin1String("--")))
        scenario = arguments.at(at + 1);
    const AltTabOptions options = demoOptions(stored, arguments);
    const int select = selectionNumber(arguments);
    Dispatch::mainAfter(1.2, [scenario, options, select, arguments, context] {
        // The demo's session lives as long as the panel shows it.
        run(scenario, options, select, arguments, context);
    });
}

std::shared_ptr<AltTabSession> run(const QString &scenario, const AltTabOptions &options, int select,
                                   const QStringList &arguments, const Context &context)
{
    Desktop &desktop = context.desktop;
    AltTabPanel &panel = context.panel;
    AltTabPreviews &previews = context.previews;
    const auto writeError = context.writeError ? context.writeError : std::function(&debugWriteStderr);
    const bool real = scenario == QLatin1String("real");
    if (debugAppearanceHook())
        debugAppearanceHook()();

    QList<AltTabEntry> entries;
    if (real) {
        const bool trusted = context.isTrusted ? context.isTrusted() : Accessibility::isTrusted();
        const QList<AltTabEntry> listed = AltTabWindowList::entries(trusted, false, desktop);
        QHash<quint32, AltTabEntry> byID;
        QList<AltTabWindow> windows;
        for (const AltTabEntry &entry : listed) {
            windows.append(entry.window);
            if (!byID.contains(entry.window.id))
                byID.insert(entry.window.id, entry);
        }
        for (const AltTabWindow &w : AltTabMRU().order(windows))
            entries.append(byID.value(w.id));
    } else {
        for (const AltTabWindow &w : AltTabMock::windows())
            entries.append(AltTabEntry(w));
    }
    if (entries.isEmpty()) {
        writeError(QByteArrayLiteral("alttab-demo: pencere yok\n"));
        return nullptr;
    }

    // A negative number selects the first card.
    const int selected = std::clamp(select, 0, int(entries.size()) - 1);
    auto session = std::make_shared<AltTabSession>(entries, options, selected, desktop, previews);
    if (!real) {
        session->demoThumbnails = AltTabMock::thumbnails();
        session->icons = AltTabMock::icons();
    }
    AltTabSession *raw = session.get();
    session->onClick = [raw](int index) { raw->setSelected(index); };
    panel.show(session);

    const std::weak_ptr<AltTabSession> weak = session;
    schedule(
        AltTabFlags::demoNext,
        [weak, writeError] {
            writeError(QByteArrayLiteral("alttab-demo: ilerlet\n"));
            if (const auto s = weak.lock(); s && !s->entries().isEmpty())
                s->setSelected((s->selected() + 1) % int(s->entries().size()));
        },
        arguments);
    QPointer<AltTabPanel> panelGuard(&panel);
    QPointer<AltTabPreviews> previewsGuard(&previews);
    schedule(
        AltTabFlags::demoClose,
        [panelGuard, previewsGuard] {
            if (panelGuard)
                panelGuard->hide(true);
            // The windows' images are let go as when the switcher closes.
            if (previewsGuard)
                previewsGuard->reset();
        },
        arguments);
    const auto number = panel.windowNumber();
    writeError(QByteArrayLiteral("alttab-demo pencere: ")
               + QByteArray::number(number ? qint64(*number) : qint64(-1)) + QByteArrayLiteral(" (")
               + QByteArray::number(entries.size()) + QByteArrayLiteral(" pencere)\n"));
    return session;
}

} // namespace AltTabDebug
