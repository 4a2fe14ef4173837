#pragma once

#include "FilesFacilities.h"
#include "TempHome.h"
#include "files/engine/FilesEngine.h"
#include "files/engine/TransferJob.h"
#include "files/engine/views/ConflictPrompt.h"
#include "platform/Dialogs.h"
#include "platform/ThumbnailGenerator.h"

#include <QStringList>

// What every transfer test starts from: an engine of its own on scripted alerts and facilities
// of its own, captured errors and name conflicts asked through the scripted alerts, as a
// windowed run asks.
class EngineTest : public TempHomeTest
{
protected:
    void SetUp() override
    {
        TempHomeTest::SetUp();
        ops().errorCapture = QStringList();
        center().setConflictDelegate(std::make_shared<ConflictPrompt>(dialogs));
    }

    FileOps &ops() { return files.fileOps(); }
    TransferCenter &center() { return files.transfers(); }
    UndoManager &undo() { return files.undo().manager(); }

    // Every conflict of the jobs the center starts from now on takes `choice` without asking.
    void presetAnswer(ConflictChoice choice)
    {
        center().setConflictDelegate(std::make_shared<PresetConflictAnswer>(choice));
    }

    ScriptedDialogs dialogs;
    ThumbnailGenerator thumbnails;
    FilesFacilities facilities;
    FilesEngine files{dialogs, thumbnails, facilities.defaults, facilities.pasteboard,
                      facilities.notifications};
};
