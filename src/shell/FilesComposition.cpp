#include "shell/FilesComposition.h"

#include "files/engine/FilesEngine.h"
#include "files/engine/views/ConflictPrompt.h"
#include "files/windows/FilesWindows.h"
#include "platform/Defaults.h"
#include "platform/Desktop.h"
#include "platform/Dialogs.h"
#include "platform/NotificationCenter.h"
#include "platform/Pasteboard.h"
#include "platform/ThumbnailGenerator.h"
#include "platform/Workspace.h"

namespace FilesComposition {

FilesEngine &engine()
{
    // Both live until the process ends: jobs and windows may still reach them while it quits.
    static FilesEngine *const made = [] {
        auto *files = new FilesEngine(Dialogs::shared(), ThumbnailGenerator::shared(), Defaults::standard(),
                                      Pasteboard::general(), NotificationCenter::defaultCenter());
        files->transfers().setConflictDelegate(std::make_shared<ConflictPrompt>(Dialogs::shared()));
        return files;
    }();
    return *made;
}

FilesWindows &windows()
{
    static FilesWindows *const made =
        new FilesWindows(engine(), Desktop::shared(), Workspace::shared(), Dialogs::shared());
    return *made;
}

} // namespace FilesComposition
