#pragma once

#include "platform/Defaults.h"
#include "platform/NotificationCenter.h"
#include "platform/Pasteboard.h"

#include <QTemporaryDir>

// What a test's file-manager engine is built over in place of the program's: settings in a
// folder of their own, a pasteboard kept in memory and a notification center of its own. Declared
// before the engine, so it is built first and outlives it.
struct FilesFacilities
{
    QTemporaryDir settingsFolder;
    Defaults defaults{QStringLiteral("test.files"), settingsFolder.path()};
    Pasteboard pasteboard{Pasteboard::InMemory{}};
    NotificationCenter notifications;
};
