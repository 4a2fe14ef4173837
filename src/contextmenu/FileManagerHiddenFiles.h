#pragma once

#include "contextmenu/FileManagerActions.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

// The file managers' own "show hidden files" setting, which the menu's toggle reads and switches
// for the file managers it is written for: GSettings keys (Nautilus through the GTK file chooser's,
// Caja, Nemo), Thunar's xfconf property (through xfconf-query, or its channel file while xfconfd
// is not running) and PCManFM-Qt's settings file. Dolphin keeps the setting per folder, in its
// view properties: none to switch. Blocking (each GSettings or xfconf call is a short tool run).
namespace FileManagerHiddenFiles {

// The setting of the first file manager of `formats` that holds one; nullopt when none does.
std::optional<bool> read(const QList<FileManagerFormat> &formats);
// Switches the setting of every file manager of `formats` that keeps one; one Turkish line for
// each that could not be switched.
QStringList write(const QList<FileManagerFormat> &formats, bool show);
// The file managers of `formats` that keep no such setting of their own, by name.
QStringList keepingNone(const QList<FileManagerFormat> &formats);

// The channel file of Thunar's settings, and PCManFM-Qt's settings files (one per profile that
// has one, "default" when none has).
QString thunarChannelFile();
QStringList pcmanfmQtSettingsFiles();

// The value of the property in an xfconf channel document; nullopt when it has none or the text
// is no channel document.
std::optional<bool> xfconfBool(const QByteArray &channel, const QString &property);
// The document with the property set (added when missing); nullopt when the text is no channel
// document, which is left as it is.
std::optional<QByteArray> withXfconfBool(const QByteArray &channel, const QString &property, bool value);
// The same for one key of one group of a QSettings INI file, by QSettings' rules (the line it reads,
// its value as QVariant::toBool takes it), written as true/false with every other byte kept.
std::optional<bool> iniBool(const QByteArray &ini, const QString &group, const QString &key);
QByteArray withIniBool(const QByteArray &ini, const QString &group, const QString &key, bool value);
// Why QSettings would read `after` otherwise than `before` with only group/key set to `value`
// (another value, another key changed); nullopt when it reads just that.
std::optional<QString> qsettingsDifference(const QByteArray &before, const QByteArray &after, const QString &group,
                                           const QString &key, bool value);

} // namespace FileManagerHiddenFiles
