#pragma once

#include "TempHome.h"
#include "files/engine/FileOps.h"
#include "files/engine/FilesUndo.h"
#include "files/engine/TransferJob.h"
#include "platform/Dialogs.h"

#include <QStringList>

// What every transfer test starts from and leaves behind: scripted alerts, an empty undo history,
// captured errors and no preset answer to a name conflict.
class EngineTest : public TempHomeTest
{
protected:
    void SetUp() override
    {
        TempHomeTest::SetUp();
        Dialogs::setShared(&dialogs);
        FilesUndo::reset();
        FileOps::errorCapture = QStringList();
        TransferJob::presetConflictChoice.reset();
    }
    void TearDown() override
    {
        TransferJob::presetConflictChoice.reset();
        FileOps::errorCapture.reset();
        Dialogs::setShared(nullptr);
        TempHomeTest::TearDown();
    }

    ScriptedDialogs dialogs;
};
