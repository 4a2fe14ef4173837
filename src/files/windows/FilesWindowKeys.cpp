#include "files/windows/FilesWindowKeys.h"

#include "platform/KeyDownMonitor.h"

namespace FilesWindowKeys {

Action action(quint32 keyCode, const QString &characters, const QString &unshifted, quint64 flags,
              bool editing)
{
    const bool command = flags & KeyDownEvent::commandFlag;
    const bool control = flags & KeyDownEvent::controlFlag;
    const bool option = flags & KeyDownEvent::optionFlag;
    const bool shift = flags & KeyDownEvent::shiftFlag;
    const QString c = characters.toLower();

    if (command || control) {
        if (!editing) {
            if (c == QLatin1String("c") && !shift && !option)
                return Action::copy;
            // ⌃ stands for ⌘ here too: Ctrl+Alt+C is what the menus name.
            if (c == QLatin1String("c") && option)
                return Action::copyPaths;
            if (c == QLatin1String("x") && !shift)
                return Action::cut;
            if (c == QLatin1String("v") && !shift)
                return option ? Action::pasteMove : Action::paste;
            if (c == QLatin1String("a") && !shift)
                return Action::selectAll;
            if (c == QLatin1String("z"))
                return shift ? Action::redo : Action::undo;
            if (c == QLatin1String("y") && control)
                return Action::redo;
            if (c == QLatin1String("o") && !shift)
                return Action::open;
            if (c == QLatin1String("i") && !shift)
                return Action::properties;
            if (c == QLatin1String("1"))
                return Action::detailsView;
            if (c == QLatin1String("2"))
                return Action::iconView;
            if (c == QLatin1String("p") && shift)
                return Action::togglePreview;
            // With ⇧ the characters are the layout's shifted ones (">" or ":"), so the key
            // itself is also recognised by its unshifted character.
            if ((c == QLatin1String(".") || unshifted == QLatin1String(".")) && shift)
                return Action::toggleHidden;
            if (c == QLatin1String("["))
                return Action::back;
            if (c == QLatin1String("]"))
                return Action::forward;
            if (c == QLatin1String("d") && control && !shift)
                return Action::trash;
            if (command) {
                switch (keyCode) {
                case 51:
                    return Action::trash;
                case 123:
                    return Action::back;
                case 124:
                    return Action::forward;
                case 125:
                    return Action::open;
                case 126:
                    return Action::up;
                default:
                    break;
                }
            }
        }
        if (c == QLatin1String("t") && !shift)
            return Action::newTab;
        if (c == QLatin1String("n"))
            return shift ? Action::newFolder : Action::newWindow;
        if (c == QLatin1String("w") && !shift)
            return Action::close;
        if (c == QLatin1String("l"))
            return Action::editAddress;
        if (c == QLatin1String("f") || c == QLatin1String("e"))
            return Action::focusSearch;
        if (c == QLatin1String("r") && !shift)
            return Action::reload;
    }
    const quint64 mods = flags & (KeyDownEvent::shiftFlag | KeyDownEvent::controlFlag |
                                  KeyDownEvent::optionFlag | KeyDownEvent::commandFlag);
    if (mods == KeyDownEvent::optionFlag && keyCode == 2 && c == QLatin1String("d"))
        return Action::editAddress;
    return Action::none;
}

} // namespace FilesWindowKeys
