#pragma once

#include "platform/Dialogs.h"

#include <QString>

struct FilesServices;
class QWidget;

// Starts a file the user opened as the desktop's file managers do: a trusted launcher or a
// program starts; a launcher whose trust is not recorded and an executable script ask first; the
// rest opens in its default application. A start that fails is told on the window.
class ItemLauncher
{
public:
    // The answers of the two questions, by their buttons; closing a question cancels it.
    enum class LauncherAnswer
    {
        cancel,
        trustAndStart,
    };
    enum class ScriptAnswer
    {
        run,
        runInTerminal,
        show,
        cancel,
    };

    // `throughLink`: the item opened was a link or an alias that led to `path`.
    static void launch(const FilesServices &services, const QString &path, bool throughLink, QWidget *window);

    // `recordable`: trusting marks the launcher executable, so it is not asked about again.
    static Dialogs::Alert launcherAlert(const QString &name, bool recordable);
    static LauncherAnswer launcherAnswer(int button);
    static Dialogs::Alert scriptAlert(const QString &name);
    static ScriptAnswer scriptAnswer(int button);
};
