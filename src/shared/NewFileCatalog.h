#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// An outside application: an editor of a new-document type, known by the desktop file IDs it
// installs under here (package, Flatpak, Snap) and by its bundle identifier.
struct AppRef
{
    QString bundleID;
    QString name;
    QStringList desktopIDs;

    // The desktop file IDs, then the bundle identifier: the order it is looked up in.
    QStringList ids() const { return desktopIDs + QStringList{bundleID}; }

    bool operator==(const AppRef &) const = default;
};
size_t qHash(const AppRef &app, size_t seed = 0);

enum class NewFileGroup { basic, office, iwork, code };

namespace NewFileGroups {
const QList<NewFileGroup> &allCases();
QString toString(NewFileGroup group);
std::optional<NewFileGroup> fromString(const QString &raw); // exact, case-sensitive
QString title(NewFileGroup group);
} // namespace NewFileGroups

// What a new file is made of.
struct NewFileContent
{
    enum class Kind { text, iwork, folder, docx, xlsx, pptx };

    Kind kind = Kind::text;
    QString payload; // the text, or the iWork application's bundle identifier

    static NewFileContent text(const QString &contents) { return {Kind::text, contents}; }
    static NewFileContent iwork(const QString &bundleID) { return {Kind::iwork, bundleID}; }
    static NewFileContent folder() { return {Kind::folder, {}}; }
    static NewFileContent docx() { return {Kind::docx, {}}; }
    static NewFileContent xlsx() { return {Kind::xlsx, {}}; }
    static NewFileContent pptx() { return {Kind::pptx, {}}; }

    bool operator==(const NewFileContent &) const = default;

    // The bytes of a file of this content; nullopt for a folder and for iWork documents.
    std::optional<QByteArray> data() const;
};

// One creatable document type.
struct NewFileType
{
    QString id;
    QString title;
    QString baseName;
    std::optional<QString> ext;
    QString symbol;
    NewFileGroup group = NewFileGroup::basic;
    QList<AppRef> apps; // editors in order of preference; empty when any system opens it
    NewFileContent content;
    bool executable = false;

    bool operator==(const NewFileType &) const = default;

    // baseName, plus "." and ext when there is one.
    QString fileName() const;
};

// The fixed list behind the "Yeni" submenu.
namespace NewFileCatalog {
const QList<NewFileType> &all();
const QList<AppRef> &wordApps();
const QList<AppRef> &excelApps();
const QList<AppRef> &powerPointApps();
const QList<AppRef> &codeEditors();
// Exact id match, no trimming.
std::optional<NewFileType> type(const QString &id);
} // namespace NewFileCatalog
