#pragma once

// Inside FileManagerActions: the one object per action-file format, and what they share (the
// commands of the menu, the files they become, the quoting of their lines).

#include "contextmenu/FileManagerActions.h"
#include "platform/FileWriteBatch.h"

#include <QByteArray>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

// One command of the menu, as every format writes it.
struct FmAction
{
    QString key;  // unique per menu kind; names files and Thunar ids
    int kind = 0; // the extension's menu kind: 0 items, 1 folder background
    QString title;
    QString icon;    // icon theme name
    QString submenu; // "", "Yeni" or "Birlikte Aç"
    QString submenuIcon;
    QString command; // the extension's --command
    bool filesOnly = false;
    // For how many selected items: 0 any; 1 one, 2 several, where the format can tell (elsewhere
    // a 1 shows for any number and a 2 is left out).
    int count = 0;
    // Only for files of these MIME types (an application that opens them); empty: any. A format
    // that cannot tell types leaves such an action out.
    QStringList mimeTypes = {};
    // A separator before it in its submenu, where the format has separators.
    bool separatorBefore = false;
};

// A file of ours as it should be: path relative to the format's folder.
struct FmFile
{
    QString relativePath;
    QByteArray bytes;
    int mode = 0644;
    int actions = 0;
};

// What one write() gathers from every format: the files go into one batch; what is ours and no
// longer wanted goes only after the batch is committed.
struct FmWrite
{
    FileSystem::WriteBatch batch;
    WriteResult result;
    QList<std::function<void()>> afterCommit;
};

inline const QString fmPrefix = QStringLiteral("tessaran-");
inline const QByteArray fmKeyMarker = "X-Tessaran=true";
inline const QString fmNewMenu = QStringLiteral("Yeni");
inline const QString fmOpenWithMenu = QStringLiteral("Birlikte Aç");

// A format of action files: where they live, which file managers read them, and how the menu is
// written to, removed from and compared with them.
class ActionFormat
{
public:
    virtual ~ActionFormat() = default;
    virtual FileManagerFormat format() const = 0;
    // A stable short word ("file-manager", "dolphin", ...).
    virtual QString id() const = 0;
    // The user-facing name of the file managers that read the format.
    virtual QString title() const = 0;
    virtual QString folder() const = 0;
    // Desktop entry IDs and program names of the file managers that read it.
    virtual QStringList desktopEntries() const = 0;
    virtual QStringList programs() const = 0;
    // What one of its file managers lacks to show the actions (see FileManagerInfo::missing).
    virtual QString missing() const { return {}; }

    virtual void write(const QList<FmAction> &actions, const QString &extension, FmWrite &out) const = 0;
    // The paths removed or rewritten; a line on `failures` for each file of ours that stays.
    virtual QStringList remove(QStringList &failures) const = 0;
    virtual ActionsState state(const QList<FmAction> &actions, const QString &extension) const = 0;
    // The titles of our actions the user switched off in the file manager's own way.
    virtual QStringList switchedOff(const QList<FmAction> &) const { return {}; }
    // The titles of our actions the user took out in the file manager's own editor, where it has
    // no switch for them (while others of ours are still there).
    virtual QStringList removedThere(const QList<FmAction> &, const QString &) const { return {}; }

    // Every format, in the order they are offered: the one list of them.
    static const QList<const ActionFormat *> &all();
    static const ActionFormat &of(FileManagerFormat format);
};

// A format of one file per action (or per group of actions) in a folder of its own, each file of
// ours telling itself by its marker.
class FolderActionFormat : public ActionFormat
{
public:
    void write(const QList<FmAction> &actions, const QString &extension, FmWrite &out) const override;
    QStringList remove(QStringList &failures) const override;
    ActionsState state(const QList<FmAction> &actions, const QString &extension) const override;

protected:
    virtual QList<FmFile> render(const QList<FmAction> &actions, const QString &extension) const = 0;
    // The folders under folder() that may hold ours, relative, each ending in "/" (or empty).
    virtual QStringList subfolders() const { return {QString()}; }
    // Whether a file of this name holding these bytes is one of ours.
    virtual bool isOurs(const QString &fileName, const QByteArray &bytes) const;
    // A file of ours as rendered, with the switches the user set in the one it replaces kept.
    virtual QByteArray withUserSwitches(const QByteArray &rendered, const QByteArray &) const { return rendered; }
    // Whether the file there says what ours as rendered says: by default, byte for byte but for the
    // user's switches.
    virtual bool says(const QByteArray &rendered, const QByteArray &present) const
    {
        return present == withUserSwitches(rendered, present);
    }
    // The file's bytes when it is ours.
    std::optional<QByteArray> ourBytes(const QString &path) const;
    struct OurFile
    {
        QString relativePath;
        QByteArray bytes;
    };
    // Our files with what they hold, but for those of `skip` (relative paths, never read).
    QList<OurFile> ourFiles(const QSet<QString> &skip = {}) const;
    // After our files went: the subfolders made for them, when empty.
    void removeEmptySubfolders() const;
};

class FileManagerActionsFormat final : public FolderActionFormat
{
public:
    FileManagerFormat format() const override { return FileManagerFormat::fileManagerActions; }
    QString id() const override { return QStringLiteral("file-manager"); }
    QString title() const override { return QStringLiteral("PCManFM-Qt ve Caja"); }
    QString folder() const override;
    QStringList desktopEntries() const override;
    QStringList programs() const override;
    QString missing() const override;

    // Caja shows them through caja-actions, which puts into a menu only what its own order of
    // the top level leaves there: ours are listed in it while Caja is here.
    void write(const QList<FmAction> &actions, const QString &extension, FmWrite &out) const override;
    QStringList remove(QStringList &failures) const override;
    ActionsState state(const QList<FmAction> &actions, const QString &extension) const override;
    // Enabled=false in the entry, as caja-actions and libfm-qt read it.
    QStringList switchedOff(const QList<FmAction> &actions) const override;

protected:
    QList<FmFile> render(const QList<FmAction> &actions, const QString &extension) const override;
    QByteArray withUserSwitches(const QByteArray &rendered, const QByteArray &present) const override;
    // caja-actions' editor writes the file again in its own form (the keys it knows added, names
    // per language): the keys we write, with their values, are what counts.
    bool says(const QByteArray &rendered, const QByteArray &present) const override;
};

class DolphinFormat final : public FolderActionFormat
{
public:
    FileManagerFormat format() const override { return FileManagerFormat::dolphin; }
    QString id() const override { return QStringLiteral("dolphin"); }
    QString title() const override { return QStringLiteral("Dolphin"); }
    QString folder() const override;
    QStringList desktopEntries() const override;
    QStringList programs() const override;
    // "<action>=false" in the [Show] group of kservicemenurc, where Dolphin keeps its switches.
    QStringList switchedOff(const QList<FmAction> &actions) const override;
    static QString showSettings();

protected:
    QList<FmFile> render(const QList<FmAction> &actions, const QString &extension) const override;
};

class NemoFormat final : public FolderActionFormat
{
public:
    FileManagerFormat format() const override { return FileManagerFormat::nemo; }
    QString id() const override { return QStringLiteral("nemo"); }
    QString title() const override { return QStringLiteral("Nemo"); }
    QString folder() const override;
    QStringList desktopEntries() const override;
    QStringList programs() const override;
    // The file names in GSettings' org.nemo.plugins disabled-actions.
    QStringList switchedOff(const QList<FmAction> &actions) const override;

protected:
    QList<FmFile> render(const QList<FmAction> &actions, const QString &extension) const override;
};

class NautilusFormat final : public FolderActionFormat
{
public:
    FileManagerFormat format() const override { return FileManagerFormat::nautilus; }
    QString id() const override { return QStringLiteral("nautilus"); }
    QString title() const override { return QStringLiteral("Nautilus"); }
    QString folder() const override;
    QStringList desktopEntries() const override;
    QStringList programs() const override;

protected:
    QList<FmFile> render(const QList<FmAction> &actions, const QString &extension) const override;
    QStringList subfolders() const override;
    bool isOurs(const QString &fileName, const QByteArray &bytes) const override;
};

// Thunar keeps every custom action in one file, the user's own beside ours.
class ThunarFormat final : public ActionFormat
{
public:
    FileManagerFormat format() const override { return FileManagerFormat::thunar; }
    QString id() const override { return QStringLiteral("thunar"); }
    QString title() const override { return QStringLiteral("Thunar"); }
    QString folder() const override;
    QStringList desktopEntries() const override;
    QStringList programs() const override;
    void write(const QList<FmAction> &actions, const QString &extension, FmWrite &out) const override;
    QStringList remove(QStringList &failures) const override;
    ActionsState state(const QList<FmAction> &actions, const QString &extension) const override;
    // Thunar's editor has no switch: the user deletes an action there.
    QStringList removedThere(const QList<FmAction> &actions, const QString &extension) const override;
};

// --- Shared by the formats ------------------------------------------------------------------

QString fmId(const FmAction &action);
// One argument of a desktop entry's Exec line.
QString fmExecArg(const QString &arg);
// The string escapes of a key file.
QString fmKeyFileEscape(const QString &value);
// A value of a key file (a title) on one line.
QString fmKeyFileText(const QString &value);
// A list value of a key file ("a;b;").
QString fmKeyFileList(const QStringList &values);
QStringList fmArgs(const QString &extension, const FmAction &action);
// An Exec value: our arguments quoted, then the file manager's field code.
QString fmExec(const QString &extension, const FmAction &action, const QString &fieldCode);
QString fmShellQuote(const QString &arg);
QString fmXml(const QString &text);
QString fmXmlReadable(QString text);
bool fmXmlCarries(const QString &text);
// The permission bits of a path (not following a link); -1 when there is none.
int fmMode(const QString &path);

// --- Caja and caja-actions ----------------------------------------------------------------

// Whether Caja is installed (its desktop entry or its program), and whether caja-actions is,
// without which Caja shows no file-manager actions: its extension in Caja's extensions folder, or
// its package as dpkg records it.
bool fmCajaPresent();
bool fmCajaActionsPresent();
// caja-actions' settings file, and in it the ids of the top level, in order.
QString fmCajaActionsSettings();
QStringList fmKeyFileValueList(const QByteArray &text, const QString &group, const QString &key);
// The text with the key's list set (its last line in the group replaced, or the line added);
// every other byte as it was.
QByteArray fmWithKeyFileList(const QByteArray &text, const QString &group, const QString &key,
                             const QStringList &values);
// The same for one value, written as given (no escapes added).
QByteArray fmWithKeyFileValue(const QByteArray &text, const QString &group, const QString &key, const QString &value);
// Whether the group holds the key.
bool fmKeyFileHasKey(const QByteArray &text, const QString &group, const QString &key);
