#pragma once

class QMenu;

// Qt fires an action's shortcut only where the action also sits on a widget of the active window,
// so the rows of a pop-up menu would show keys that do nothing while it is open.
namespace MenuKeys {

// While `menu` or one of its submenus is open, the shortcut of any row in them closes the menus
// and triggers that row (a disabled row only closes them). The keys are gathered again each time
// the menu opens, so rows built then count too.
void answerWhileOpen(QMenu *menu);

} // namespace MenuKeys
