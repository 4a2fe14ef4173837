#pragma once

#include "TempHome.h"
#include "files/engine/FileOps.h"
#include "files/engine/FilesUndo.h"
#include "files/engine/TransferCenter.h"
#include "files/engine/TransferJob.h"
#include "files/engine/views/ConflictPrompt.h"
#include "platform/Dialogs.h"

#include <QStringList>

// What every transfer test starts from and leaves behind: scripted alerts, an empty undo history,
// captured errors and name conflicts asked through the scripted alerts, as a windowed run asks.
class EngineTest : public TempHomeTest
{
protected:
    void SetUp() override
    {
        TempHomeTest::SetUp();
        Dialogs::setShared(&dialogs);
        FilesUndo::reset();
        FileOps::errorCapture = QStringList();
        ConflictPrompt::install();
    }
    void TearDown() override
    {
        TransferCenter::shared().setConflictDelegate(nullptr);
        FileOps::errorCapture.reset();
        Dialogs::setShared(nullptr);
        TempHomeTest::TearDown();
    }

    // Every conflict of the jobs the center starts from now on takes `choice` without asking.
    static void presetAnswer(ConflictChoice choice)
    {
        TransferCenter::shared().setConflictDelegate(std::make_shared<PresetConflictAnswer>(choice));
    }

    ScriptedDialogs dialogs;
};
