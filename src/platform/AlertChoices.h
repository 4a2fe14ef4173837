#pragma once

#include "platform/Dialogs.h"

#include <QStringList>

#include <cstddef>

// A question's buttons in their order, each with the answer it gives: the one place that ties a
// button to a choice. An alert answers by its button's index; these turn it into the answer.
template <typename Answer> struct AlertChoice
{
    Answer answer;
    const char *title; // UTF-8
};

namespace AlertChoices {

template <typename Answer, std::size_t N> QStringList titles(const AlertChoice<Answer> (&choices)[N])
{
    QStringList out;
    for (const AlertChoice<Answer> &choice : choices)
        out.append(QString::fromUtf8(choice.title));
    return out;
}

template <typename Answer, std::size_t N>
constexpr int indexOf(const AlertChoice<Answer> (&choices)[N], Answer answer)
{
    for (std::size_t i = 0; i < N; ++i)
        if (choices[i].answer == answer)
            return int(i);
    return -1;
}

// The alert's buttons, and what Escape or closing it answers: `onClose`, which must be one of
// them and never the destructive one.
template <typename Answer, std::size_t N>
void setButtons(Dialogs::Alert &alert, const AlertChoice<Answer> (&choices)[N], Answer onClose)
{
    alert.buttons = titles(choices);
    alert.answers.clear();
    for (const AlertChoice<Answer> &choice : choices)
        alert.answers.append(Dialogs::AlertAnswer::of(choice.answer));
    alert.closeButton = indexOf(choices, onClose);
}

// The answer of the button pressed; a button the question does not have (closed some other way)
// gives `onClose`.
template <typename Answer, std::size_t N>
Answer answerOf(const AlertChoice<Answer> (&choices)[N], int button, Answer onClose)
{
    return button >= 0 && button < int(N) ? choices[button].answer : onClose;
}

// Asks `alert` with these buttons and returns the answer chosen.
template <typename Answer, std::size_t N>
Answer ask(Dialogs &dialogs, Dialogs::Alert alert, const AlertChoice<Answer> (&choices)[N], Answer onClose)
{
    setButtons(alert, choices, onClose);
    return answerOf(choices, dialogs.runAlert(alert), onClose);
}

} // namespace AlertChoices
