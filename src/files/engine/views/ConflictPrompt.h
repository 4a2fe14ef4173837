#pragma once

#include "files/engine/ConflictQuestion.h"
#include "platform/Dialogs.h"

#include <QByteArray>
#include <QString>

// The windowed run's answer to a job's name conflict: one alert through Dialogs, with the
// question's texts, its buttons in their order and the box that applies the answer to the rest.
class ConflictPrompt final : public ConflictDelegate
{
public:
    explicit ConflictPrompt(Dialogs &dialogs) : m_dialogs(dialogs) {}

    ConflictAnswer answer(const ConflictQuestion &question) override;

    static Dialogs::Alert alert(const ConflictQuestion &question);
    // By the button that closed the alert, each the answer of its row; anything else (Escape, the
    // window's close, the quit) skips.
    static ConflictAnswer answerFor(const Dialogs::AlertResult &result);
    // "Kaynak: 1,5 MB, değiştirilme 5.03.2025 14:07 — /folder"
    static QString detailLine(const QByteArray &path, const QString &label);

private:
    Dialogs &m_dialogs;
};
