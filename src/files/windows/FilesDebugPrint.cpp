// The file manager's flags as read from the command line, and the search print: no widgets, so
// the print runs without the window libraries.
#include "files/windows/FilesDebug.h"

#include "files/windows/DeepSearch.h"
#include "files/windows/FilesSelfTestSupport.h"
#include "platform/LaunchArgs.h"

#include <memory>

namespace FilesDebug {

std::optional<QStringList> values(const QString &name, int count)
{
    const QStringList arguments = LaunchArgs::all();
    const int at = int(arguments.indexOf(QStringLiteral("--files-") + name));
    if (at < 0 || count < 1 || at + count >= arguments.size())
        return std::nullopt;
    return arguments.mid(at + 1, count);
}

bool has(const QString &name)
{
    return LaunchArgs::all().contains(QStringLiteral("--files-") + name);
}

void runSearchPrintIfRequested()
{
    const std::optional<QStringList> args = values(QStringLiteral("search-print"), 2);
    if (!args)
        return;
    auto search =
        DeepSearch::make(QUrl::fromLocalFile(args->at(0)), args->at(1), has(QStringLiteral("search-hidden")));
    auto count = std::make_shared<int>(0);
    DeepSearch *raw = search.get();
    search->namesOnly = true; // only names and locations are printed
    // Kept for the life of the process: the walk stops when nobody holds its search.
    static std::shared_ptr<DeepSearch> held;
    held = search;
    search->onBatch = [count, raw](const QList<FileItemPtr> &items, bool finished) {
        // One write for the batch: the same bytes as a line at a time.
        QStringList lines;
        lines.reserve(items.size());
        for (const FileItemPtr &item : items) {
            const QString location = item->location.value_or(QStringLiteral("."));
            lines << (location == QLatin1String(".") ? item->name : location + QLatin1Char('/') + item->name);
        }
        if (!lines.isEmpty())
            FilesSelfTestSupport::printLine(lines.join(QLatin1Char('\n')));
        *count += int(items.size());
        if (!finished)
            return;
        FilesSelfTestSupport::printLine(QStringLiteral("derin arama: ") + QString::number(*count) +
                                        QStringLiteral(" sonuç") +
                                        (raw->isTruncated() ? QStringLiteral(" (ilk 5000)") : QString()));
        FilesSelfTestSupport::exitProcess(0);
    };
    search->start();
}

} // namespace FilesDebug
