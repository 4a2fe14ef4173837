// The file manager's flags as read from the command line, and the search print: no widgets, so
// the print runs without the window libraries.
#include "files/windows/FilesDebug.h"

#include "files/engine/FilesFlags.h"
#include "files/windows/DeepSearch.h"
#include "files/windows/FilesSelfTestSupport.h"
#include "platform/LaunchArgs.h"

namespace FilesDebug {

void runSearchPrintIfRequested()
{
    const std::optional<QStringList> args = LaunchArgs::values(FilesFlags::searchPrint);
    if (!args)
        return;
    // On this thread, start to end: a print has nothing else to do meanwhile.
    int count = 0;
    const bool truncated = DeepSearch::runNow(
        QUrl::fromLocalFile(args->at(0)), args->at(1), LaunchArgs::has(FilesFlags::searchHidden),
        /*namesOnly=*/true, [&count](const QList<FileItemPtr> &items, bool) {
            // One write for the batch: the same bytes as a line at a time.
            QStringList lines;
            lines.reserve(items.size());
            for (const FileItemPtr &item : items) {
                const QString location = item->location.isEmpty() ? QStringLiteral(".") : item->location;
                lines << (location == QLatin1String(".") ? item->name : location + QLatin1Char('/') + item->name);
            }
            if (!lines.isEmpty())
                FilesSelfTestSupport::printLine(lines.join(QLatin1Char('\n')));
            count += int(items.size());
        });
    FilesSelfTestSupport::printLine(QStringLiteral("derin arama: ") + QString::number(count) +
                                    QStringLiteral(" sonuç") + (truncated ? QStringLiteral(" (ilk 5000)") : QString()));
    FilesSelfTestSupport::endPrint(0);
}

} // namespace FilesDebug
