#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

class QMenu;
class QObject;
class QToolButton;

// The "Uygulama Ekle" button of the exception lists, named `name`; its menu() is to be filled.
QToolButton *appPickerButton(const QString &name);

// The "add an application" menu of the exception lists: the running regular applications not
// listed yet under "Çalışan uygulamalar", then "Diğer…". `add` gets a bundle identifier: that of
// the application still running under the chosen entry's process, or of the bundle picked.
void fillAppPickerMenu(QMenu *menu, const QStringList &listed, const QString &otherPrompt, QObject *context,
                       const std::function<void(const QString &bundleID)> &add);

// Asks for an application in /Applications; its bundle identifier, or nullopt when cancelled or
// when the choice has none.
std::optional<QString> chooseApplicationBundleID(const QString &prompt);
