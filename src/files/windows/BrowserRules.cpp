#include "files/windows/BrowserRules.h"

#include "shared/FileErrorText.h"
#include "files/engine/FileFormat.h"
#include "files/engine/Parallel.h"
#include "files/engine/TransferDecision.h"
#include "platform/KeyDownMonitor.h"
#include "shared/TurkishText.h"

#include <QDir>
#include <QHash>

#include <numeric>

namespace BrowserRules {

namespace {

QString browserRulesParent(const QString &path)
{
    const QString clean = QDir::cleanPath(path);
    const int slash = clean.lastIndexOf(QLatin1Char('/'));
    return slash <= 0 ? QStringLiteral("/") : clean.left(slash);
}

} // namespace

QList<FileItemPtr> shown(const QList<FileItemPtr> &all, const std::optional<QList<FileItemPtr>> &deepResults,
                         const QString &query, bool showHidden, FileSortKey key, bool ascending)
{
    const QList<FileItemPtr> &from = deepResults ? *deepResults : all;
    const bool filtered = !deepResults && !TurkishText::trimBlanks(query).isEmpty();
    // The rows that pass, as places in `from`: a large folder's list is not copied to be sorted.
    const NameFilter::Query filter(filtered ? query : QString());
    const size_t count = size_t(from.size());
    const size_t threads = Parallel::threadsFor(count, 32768);
    // Without a hidden row or a filter every row passes in its place, and no list of places is
    // made (four bytes a row of a million-row folder, at the peak of its first sort).
    bool everyRow = showHidden && !filtered;
    std::vector<int> passing;
    if (!everyRow) {
        // A large list is looked through in slices on the threads: each marks its rows and counts
        // them, then writes their places where its count says.
        std::vector<char> passes(count);
        std::vector<size_t> passed(threads + 1, 0);
        const auto bound = [&](size_t s) { return count * s / threads; };
        Parallel::run(threads, threads, [&](size_t s) {
            for (size_t i = bound(s); i < bound(s + 1); ++i) {
                const FileItem &item = *from[qsizetype(i)];
                passes[i] = (showHidden || !item.isHidden) && (!filtered || filter.matches(item.shownName()));
                passed[s + 1] += size_t(passes[i]);
            }
        });
        std::partial_sum(passed.begin(), passed.end(), passed.begin());
        everyRow = passed[threads] == count;
        if (!everyRow) {
            Parallel::resize(passing, passed[threads], threads);
            Parallel::run(threads, threads, [&](size_t s) {
                size_t at = passed[s];
                for (size_t i = bound(s); i < bound(s + 1); ++i)
                    if (passes[i])
                        passing[at++] = int(i);
            });
        }
    }
    const auto place = [&](size_t i) { return everyRow ? qsizetype(i) : qsizetype(passing[i]); };
    const std::vector<int> order = FileSorting::sortedOrder(
        everyRow ? count : passing.size(),
        [&](size_t i) {
            const FileItem &item = *from[place(i)];
            return FileSorting::SortFields{item.isDirectory, item.isDirectory ? -1 : item.size, &item.modified,
                                           &item.shownName(), &item.kind,
                                           item.nameRank,     item.rankSet};
        },
        key, ascending);
    QList<FileItemPtr> result;
    result.reserve(qsizetype(order.size())); // exactly this many; resizing alone would round up
    result.resize(qsizetype(order.size()));
    FileItemPtr *out = result.data();
    Parallel::slices(order.size(), threads, [&](size_t begin, size_t end) {
        for (size_t k = begin; k < end; ++k)
            out[k] = from[place(size_t(order[k]))];
    });
    return result;
}

QString statusText(int shownCount, const QList<FileItemPtr> &selected, int hiddenCount)
{
    QString text = QString::number(shownCount) + QStringLiteral(" öğe");
    if (!selected.isEmpty()) {
        text += QStringLiteral("    ") + QString::number(selected.size()) + QStringLiteral(" öğe seçildi");
        bool filesOnly = true;
        qint64 total = 0;
        for (const FileItemPtr &item : selected) {
            filesOnly = filesOnly && !item->isDirectory;
            total += item->size;
        }
        if (filesOnly)
            text += QStringLiteral("  ") + FileFormat::size(total);
    }
    if (hiddenCount > 0)
        text += QStringLiteral("    ") + QString::number(hiddenCount) + QStringLiteral(" gizli");
    return text;
}

QString errorSymbol(const FileError &error)
{
    const FileError *underlying = error.underlying.get();
    QString symbol = QStringLiteral("exclamationmark.triangle");
    const bool cocoaPermission =
        error.domain == FileError::cocoaDomain &&
        (error.code == FileError::readNoPermission || error.code == FileError::writeNoPermission);
    if (cocoaPermission || (underlying && (underlying->code == 1 || underlying->code == 13)))
        symbol = QStringLiteral("lock");
    const FileError &network = underlying ? *underlying : error;
    if (FileErrorText::isNetworkError(network.domain, network.code))
        symbol = QStringLiteral("wifi.exclamationmark");
    return symbol;
}

Message message(const MessageInput &input)
{
    if (input.loadError)
        return {true, errorSymbol(*input.loadError),
                FileErrorText::message(*input.loadError, input.folderPath), true};
    if (!input.shownEmpty || input.loading)
        return {false, QStringLiteral("folder"), QString(), false};
    if (input.deepShown && input.deepRunning)
        return {true, QStringLiteral("magnifyingglass"), QStringLiteral("Aranıyor…"), false};
    if (input.deepShown)
        return {true, QStringLiteral("magnifyingglass"), QStringLiteral("Eşleşen öğe bulunamadı."), false};
    if (!input.query.isEmpty())
        return {true, QStringLiteral("magnifyingglass"),
                QStringLiteral("“") + input.query +
                    QStringLiteral("” ile eşleşen öğe yok.\nAlt klasörlerde aramak için Enter'e basın."),
                false};
    return {true, QStringLiteral("folder"), QStringLiteral("Bu klasör boş."), false};
}

int dropOperation(const Drop &drop)
{
    if (drop.paths.isEmpty())
        return 0;
    for (const QString &path : drop.paths)
        if (TransferDecision::isSameOrInside(drop.destination, path))
            return 0;
    const bool move = TransferDecision::shouldMove(drop.sameVolume, drop.option, drop.command);
    const QString destination = QDir::cleanPath(drop.destination);
    bool allInside = true;
    for (const QString &path : drop.paths)
        allInside = allInside && browserRulesParent(path) == destination;
    if (allInside && move)
        return 0;
    if (move && (drop.sourceMask & dragMove))
        return dragMove;
    if (drop.sourceMask & dragCopy)
        return dragCopy;
    if (drop.sourceMask & dragGeneric)
        return move ? dragMove : dragCopy;
    return 0;
}

KeyAction keyAction(quint32 keyCode, quint64 flags, const QString &characters, bool iconMode)
{
    const quint64 mods = flags & (KeyDownEvent::shiftFlag | KeyDownEvent::controlFlag |
                                  KeyDownEvent::optionFlag | KeyDownEvent::commandFlag);
    const bool exactlyOption = mods == KeyDownEvent::optionFlag;
    switch (keyCode) {
    case 36:
    case 76:
        if (exactlyOption)
            return KeyAction::properties;
        return (mods & KeyDownEvent::commandFlag) ? KeyAction::openNewTab : KeyAction::open;
    case 51:
        if (mods == 0)
            return KeyAction::backIfAny;
        break;
    case 53:
        return KeyAction::escape;
    case 96:
        if (mods == 0)
            return KeyAction::reload;
        break;
    case 117:
        if (mods == 0)
            return KeyAction::trash;
        break;
    case 120:
        if (mods == 0)
            return KeyAction::rename;
        break;
    case 123:
        if (exactlyOption)
            return KeyAction::back;
        break;
    case 124:
        if (exactlyOption)
            return KeyAction::forward;
        break;
    case 126:
        if (exactlyOption)
            return KeyAction::up;
        break;
    default:
        break;
    }
    if (!iconMode || (mods & ~KeyDownEvent::shiftFlag) || characters.isEmpty())
        return KeyAction::none;
    for (const QChar c : characters)
        if (c.category() == QChar::Other_Control || c.unicode() >= 0xF700)
            return KeyAction::none;
    return KeyAction::typeSelect;
}

QKeySequence menuShortcut(const QString &text)
{
    // One key combination; anything Qt does not read as exactly one is no shortcut.
    const QKeySequence keys = QKeySequence::fromString(text, QKeySequence::PortableText);
    if (keys.count() != 1 || keys[0].key() == Qt::Key_unknown)
        return {};
    return keys;
}

QString keyHint(const QString &label, const QList<QKeySequence> &keys)
{
    QStringList names;
    for (const QKeySequence &sequence : keys)
        names.append(sequence.toString(QKeySequence::NativeText));
    return names.isEmpty() ? label : label + QStringLiteral(" (") + names.join(QStringLiteral(" · ")) + u')';
}

std::optional<int> nextSelectionAfterTrash(QList<int> selected, int count)
{
    if (selected.isEmpty())
        return std::nullopt;
    std::sort(selected.begin(), selected.end());
    for (int row = selected.last() + 1; row < count; ++row)
        if (!selected.contains(row))
            return row;
    for (int row = selected.first() - 1; row >= 0; --row)
        if (!selected.contains(row))
            return row;
    return std::nullopt;
}

QStringList openWithApplications(QStringList apps, const std::optional<QString> &defaultApp)
{
    if (defaultApp && apps.contains(*defaultApp)) {
        apps.removeAll(*defaultApp);
        apps.prepend(*defaultApp);
    }
    return apps.mid(0, 20);
}

} // namespace BrowserRules
