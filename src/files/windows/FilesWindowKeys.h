#pragma once

#include <QString>
#include <QtGlobal>

// The Windows-style shortcuts of a file-manager window as a pure table: from a key-down's key
// code, characters and flags to what the window does. ⌘ and ⌃ stand for each other.
namespace FilesWindowKeys {

enum class Action
{
    none, // not taken: the standard handling gets the key
    copy,
    copyPaths,
    cut,
    paste,
    pasteMove,
    selectAll,
    undo,
    redo,
    open,
    properties,
    detailsView,
    iconView,
    togglePreview,
    toggleHidden,
    back,
    forward,
    trash,
    up,
    newTab,
    newWindow,
    newFolder,
    close,
    editAddress,
    focusSearch,
    reload,
};

// `characters`: the key's characters ignoring ⌘, ⌃ and ⌥ (⇧ applied), any case.
// `unshifted`: the key's character on the current layout without ⇧ (empty when unknown).
// `editing`: a text field of the window has the focus.
Action action(quint32 keyCode, const QString &characters, const QString &unshifted, quint64 flags,
              bool editing);

} // namespace FilesWindowKeys
