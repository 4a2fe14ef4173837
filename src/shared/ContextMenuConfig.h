#pragma once

#include "platform/FileSystem.h"
#include "platform/SettingsFile.h"
#include "shared/ContextMenuItemKind.h"

#include <QByteArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

// One configured item of the menu.
struct ContextMenuEntry
{
    ContextMenuItemKind kind = ContextMenuItemKind::newItem;
    bool enabled = true;

    QString id() const { return ContextMenuItemKinds::toString(kind); }
    bool operator==(const ContextMenuEntry &) const = default;

    QJsonObject toJson() const;
    // Needs "kind" (one of the raw texts) and a boolean "enabled".
    static std::optional<ContextMenuEntry> fromJson(const QJsonValue &value);
};

// One entry of the "Yeni" submenu, as the application wrote it.
struct MenuNewEntry
{
    QString id; // new-document type id carried by the "new" command
    QString title;
    QString symbol;
    std::optional<QString> ext; // selects the document icon; "folder" for the folder
    bool separatorBefore = false;

    bool operator==(const MenuNewEntry &) const = default;

    QJsonObject toJson() const;
    static std::optional<MenuNewEntry> fromJson(const QJsonValue &value);
};

// An application the user pinned to the open-with submenu.
struct PinnedApp
{
    QString path; // the application bundle
    QString name;

    QString id() const { return path; }
    bool operator==(const PinnedApp &) const = default;

    QJsonObject toJson() const;
    static std::optional<PinnedApp> fromJson(const QJsonValue &value);
};
size_t qHash(const PinnedApp &app, size_t seed = 0);

// "ContextMenu.json": the one file the application writes and the Finder extension reads.
struct ContextMenuConfig
{
    // The most applications "Birlikte Aç" offers for one file (its pinned ones aside).
    static constexpr int maxOpenWithApps = 12;

    // Decode-only wrapper: one element of "items", none when it does not decode.
    struct LenientEntry
    {
        std::optional<ContextMenuEntry> entry;
        static LenientEntry fromJson(const QJsonValue &value) { return {ContextMenuEntry::fromJson(value)}; }
    };

    bool enabled = true;
    QList<ContextMenuEntry> items = defaultItems();
    QList<MenuNewEntry> newEntries;
    QList<PinnedApp> pinnedApps;
    QString terminalBundleID = QStringLiteral("com.apple.Terminal");
    QString terminalName = QStringLiteral("Terminal");
    std::optional<QString> vscodePath;
    bool filesAvailable = true;
    QStringList cutPaths;
    bool hiddenShown = false;
    bool renameAfterCreate = true;
    QStringList disabledNewTypes;
    QStringList forcedNewTypes;

    bool operator==(const ContextMenuConfig &) const = default;

    static QString fileName() { return QStringLiteral("ContextMenu.json"); }
    // The suite's data folder ($XDG_DATA_HOME/tessaran, else <home>/.local/share/tessaran); the
    // current home when `home` is empty. The extension passes the home it determined itself.
    static QString supportDirectory(const QString &home = QString());
    static QList<ContextMenuEntry> defaultItems();

    // Never fails: an unreadable or undecodable file gives the default document. The file is ours:
    // a link, a FIFO or anything over the settings cap counts as unreadable.
    static ContextMenuConfig load(const QString &path);
    // The same through `file`, which remembers an unreadable file so it is set aside before a save.
    static ContextMenuConfig load(SettingsFile &file);
    // The lenient decoding; nullopt where the whole document falls back to its defaults.
    static std::optional<ContextMenuConfig> decode(const QByteArray &json);
    static std::optional<ContextMenuConfig> fromJson(const QJsonValue &value);

    QJsonObject toJson() const;
    // Pretty-printed JSON with sorted keys; empty bytes when the document cannot be encoded
    // (text that is not valid Unicode).
    QByteArray encoded() const;
    // Writes encoded() to folder/ContextMenu.json atomically, creating the folder. Bytes that
    // failed to encode are never written: the file on disk stays as it was.
    std::optional<FileSystem::Error> save(const QString &folder) const;

    // Every kind once: first entry of a kind wins, missing kinds are appended enabled.
    ContextMenuConfig normalized() const;

    bool isEnabled(ContextMenuItemKind kind) const;
    // List drag-and-drop: the entries at `offsets` move as one block to `destination`, an offset
    // in the list before the move. Offsets outside the list are ignored.
    void moveItems(const std::vector<int> &offsets, int destination);
    // Swaps the kind's entry with the one `step` away; nothing when either is missing.
    void moveItem(ContextMenuItemKind kind, int step);
};
