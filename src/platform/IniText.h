#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>
#include <optional>

// Reading the INI-style settings files other programs keep (KDE's kdeglobals, PCManFM-Qt's
// settings.conf). The caller reads the file through the bounded reader and hands the text here.
namespace IniText {

// The trimmed value of the last `key=value` line for `key` in the group headed `[group]`; nullopt
// when the group holds no such line. A later line wins even when its value means nothing to the
// caller, as the programs that write these files read them. Comment lines (# or ;) and lines
// without '=' are skipped; a key's markers such as [$i] (immutable) do not change its name.
std::optional<QString> lastValue(const QByteArray &text, const QString &group, const QString &key);


// The INI files of Qt programs (QSettings' IniFormat), read by Qt's own rules, byte for byte, so
// one value can be changed and every other byte kept: a line goes on past a "\" before its end
// and inside double quotes; ";" ends it (a comment from there, or from a line's start); "[" opens
// a group up to the first "]" ("[A][B]" is "A"); a group written twice is one; "General" is the
// top level; keys are unescaped ("%XX", "%UXXXX", "\" for "/") and case-sensitive.
namespace QtIni {

struct Entry
{
    QString key;               // with its group: "FolderView/ShowHidden"
    QString group;             // "FolderView", empty for the top level
    qsizetype valueBegin = 0;  // the value's bytes, spaces around it left out
    qsizetype valueEnd = 0;
    qsizetype lineEnd = 0;     // where the line's own end of line (or a comment after it) starts
    int groupOrder = 0;        // QSettings reads its groups in the order of their names
};

struct Group
{
    QString name;
    qsizetype end = 0; // the end of the group's last line (before its end of line)
};

struct File
{
    QList<Entry> entries; // in the file's order
    QList<Group> groups;  // each header, in the file's order
};

File parse(const QByteArray &text);
// The entry QSettings takes the key's value from (of several, the last one it reads); nullopt
// when none holds it.
std::optional<Entry> effective(const File &file, const QString &key);
// A value as QVariant::toBool takes the text QSettings gives for it; nullopt for a value it does
// not give as one text (a list, "@Variant(...)" and the like).
std::optional<bool> toBool(QByteArrayView value);
// The text with `key`'s value replaced by `value` (added to its group, or the group added, when
// there is none); every other byte as it was.
QByteArray withValue(const QByteArray &text, const QString &key, const QByteArray &value);

} // namespace QtIni

} // namespace IniText
