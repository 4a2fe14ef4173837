#pragma once

#include "contextmenu/FinderExtensionState.h"
#include "shared/ContextMenuConfig.h"
#include "shared/NewFileDetection.h"
#include "shared/UserTemplates.h"

#include <QList>
#include <QString>
#include <optional>

// What the context-menu settings page shows, worked out from the store's data alone, so the
// widgets only draw it.
namespace ContextMenuPageModel {

// --- extension status card ---
struct StatusCard
{
    bool ok = false; // the green seal; otherwise the orange puzzle piece
    QString title;
    QString detail;
    QString button;
    bool prominent = true;
    bool buttonEnabled = true;
    // One line per file manager shown: its name and whether our actions are in place.
    struct Row
    {
        QString title;
        QString state; // "kayıtlı", "kayıtlı değil", "eski"
        ActionsState tone = ActionsState::notRegistered;
        FileManagerFormat format = FileManagerFormat::fileManagerActions;
        // Its file manager is here to switch our actions in, with an editor or a folder to open:
        // the row offers its settings.
        bool settings = false;
        // Where that file manager keeps the switches, said in place of a button that could only
        // open a folder; empty where the row has the button or nothing to say.
        QString where;

        bool operator==(const Row &) const = default;
    };
    QList<Row> rows;

    bool operator==(const StatusCard &) const = default;
};
// `menuEnabled`: the module's switch (the document's `enabled`); while it is off our actions are
// kept out of the file managers.
StatusCard statusCard(FinderExtensionState state, const QList<FileManagerStatus> &fileManagers,
                      bool menuEnabled = true);
QString stateText(ActionsState state);
// Where a file manager's own settings switch our actions, for those whose settings no button of
// ours can open; empty for the others.
QString switchesWhere(FileManagerFormat format);

// --- menu items panel ---
QString itemTitle(const ContextMenuConfig &config, ContextMenuItemKind kind);
std::optional<QString> itemNote(const ContextMenuConfig &config, ContextMenuItemKind kind);
// Whether the item can be in the menu at all (its program installed, its module on): a row whose
// item cannot shows its switch off and offers none, whatever is saved for it.
bool itemAvailable(const ContextMenuConfig &config, ContextMenuItemKind kind);
// "Yukarı Taşı" / "Aşağı Taşı" of a row: off at the ends of the list.
// The hidden-files item's chip and its explanation when some of the file managers keep no
// hidden-files setting of their own (`names`); nullopt when every one does.
struct HiddenFilesNote
{
    QString chip;
    QString detail;
};
std::optional<HiddenFilesNote> hiddenFilesNote(const QStringList &names);
bool canMoveUp(const ContextMenuConfig &config, const ContextMenuEntry &entry);
bool canMoveDown(const ContextMenuConfig &config, const ContextMenuEntry &entry);
// Where the system has no Accessibility permission (X11), no keystroke reaches the file manager
// to start the rename: the row says what does happen.
QString renameDetail(bool accessibilityTrusted, bool permissionExists = true);
inline constexpr int itemRowHeight = 46;
inline int itemListHeight(int rows, int rowHeight = itemRowHeight)
{
    return rowHeight * rows + 8;
}

// --- menu preview ---
struct PreviewRow
{
    enum class Kind
    {
        row,
        separator
    } kind = Kind::row;
    QString title;
    QString symbol;                 // "" for none
    std::optional<QString> iconExt; // a file-type icon: the extension, "folder" for folders
    bool system = false;
    bool highlighted = false;
    bool submenu = false;

    static PreviewRow separator() { return {Kind::separator, {}, {}, std::nullopt, false, false, false}; }
    bool operator==(const PreviewRow &) const = default;
};
QList<ContextMenuItemKind> visibleKinds(const ContextMenuConfig &config);
QList<PreviewRow> previewMainMenu(const ContextMenuConfig &config);
// Empty when the "Yeni" submenu is not drawn.
QList<PreviewRow> previewSubmenu(const ContextMenuConfig &config, const QList<UserTemplate> &templates);

// --- new-document types panel ---
struct TypeRowLook
{
    bool dimmed = false; // icon at 0.45 and a secondary title
    QString chip;        // "" for none
    bool chipGreen = false;
    QString help;

    bool operator==(const TypeRowLook &) const = default;
};
TypeRowLook typeRowLook(const DetectedType &item, bool shown);
// The group caption: the title in capitals, locale-independent ("iWork" gives "IWORK").
QString groupCaption(NewFileGroup group);

// --- templates panel ---
QString trashQuestion(const UserTemplate &item);

} // namespace ContextMenuPageModel
