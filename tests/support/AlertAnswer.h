#pragma once

#include "platform/Dialogs.h"
#include "platform/Workspace.h"
#include "platform/views/QtDialogs.h"

#include <QApplication>
#include <QMessageBox>
#include <QTimer>

#include <functional>

// Runs the alert on the real message box and, once it is up, does `act` to it (Escape, its
// window's close, a click): what a user does to the question, not a call of its slot.
inline int alertAnswerAfter(const Dialogs::Alert &alert, const std::function<void(QMessageBox *)> &act)
{
    bool acted = false;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget()); box && !acted) {
            acted = true;
            act(box);
        }
    });
    poll.start(10);
    Workspace workspace;
    QtDialogs dialogs(workspace);
    return dialogs.runAlert(alert);
}
