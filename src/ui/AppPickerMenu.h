#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

class Desktop;
class Dialogs;
class QMenu;
class QObject;
class QToolButton;

// The "Uygulama Ekle" button of the exception lists, named `name`; its menu() is to be filled.
QToolButton *appPickerButton(const QString &name);

// The "add an application" menu of the exception lists: the running regular applications not
// listed yet under "Çalışan uygulamalar", then "Diğer…". `add` gets a bundle identifier: that of
// the application still running under the chosen entry's process, or of the bundle picked. The
// running ones are `desktop`'s; "Diğer…" asks through `dialogs`. Both outlive the menu.
void fillAppPickerMenu(QMenu *menu, const QStringList &listed, const QString &otherPrompt, Desktop &desktop,
                       Dialogs &dialogs, QObject *context,
                       const std::function<void(const QString &bundleID)> &add);

// Asks for an application in /Applications; its bundle identifier, or nullopt when cancelled or
// when the choice has none.
std::optional<QString> chooseApplicationBundleID(const QString &prompt, Dialogs &dialogs);
