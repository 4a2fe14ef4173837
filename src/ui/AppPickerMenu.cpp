#include "ui/AppPickerMenu.h"

#include "platform/Desktop.h"
#include "platform/Dialogs.h"
#include "shared/AppLookup.h"
#include "ui/Buttons.h"
#include "ui/KitPaint.h"

#include <QMenu>
#include <QToolButton>

QToolButton *appPickerButton(const QString &name)
{
    auto *button = new QToolButton;
    button->setObjectName(name);
    button->setText(QStringLiteral("Uygulama Ekle"));
    button->setPopupMode(QToolButton::InstantPopup);
    button->setMenu(new QMenu(button));
    button->setProperty("kitStyle", QStringLiteral("standard"));
    button->setFont(KitPaint::font(12.5));
    button->setCursor(Qt::PointingHandCursor);
    button->setStyleSheet(Buttons::standardStyle(QStringLiteral("QToolButton")) +
                          QStringLiteral("QToolButton::menu-indicator { image: none; width: 0px; }"));
    return button;
}

void fillAppPickerMenu(QMenu *menu, const QStringList &listed, const QString &otherPrompt, Desktop &desktop,
                       Dialogs &dialogs, QObject *context,
                       const std::function<void(const QString &bundleID)> &add)
{
    menu->clear();
    QList<RunningApplication> candidates;
    for (const RunningApplication &app : regularRunningApps(desktop))
        if (app.bundleID && !listed.contains(*app.bundleID))
            candidates.append(app);
    if (!candidates.isEmpty()) {
        menu->addSection(QStringLiteral("Çalışan uygulamalar"));
        for (const RunningApplication &app : std::as_const(candidates)) {
            const qint32 pid = app.pid;
            menu->addAction(app.localizedName.value_or(app.bundleID.value_or(QStringLiteral("?"))), context,
                            [pid, add, running = &desktop] {
                                // The menu may be older than the process behind the entry.
                                const auto current = running->runningApplication(pid);
                                if (current && current->bundleID)
                                    add(*current->bundleID);
                            });
        }
    }
    menu->addSeparator();
    menu->addAction(QStringLiteral("Diğer…"), context, [otherPrompt, add, asking = &dialogs] {
        if (const auto bundleID = chooseApplicationBundleID(otherPrompt, *asking))
            add(*bundleID);
    });
}

std::optional<QString> chooseApplicationBundleID(const QString &prompt, Dialogs &dialogs)
{
    // The installed applications are desktop entries here, not bundles in a folder.
    Dialogs::ApplicationPanel panel;
    panel.title = QStringLiteral("Uygulama Ekle");
    panel.prompt = prompt;
    const auto chosen = dialogs.runApplicationPanel(panel);
    if (!chosen || chosen->isEmpty())
        return std::nullopt;
    const QString id = applicationIDForPath(chosen->first());
    if (id.isEmpty())
        return std::nullopt;
    return id;
}
