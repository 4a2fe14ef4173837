#pragma once

#include <QByteArray>
#include <QMap>
#include <QString>

// The user's standard folders as xdg-user-dirs keeps them in "$XDG_CONFIG_HOME/user-dirs.dirs":
// lines such as XDG_DOCUMENTS_DIR="$HOME/Belgeler". A Turkish system names them in Turkish, so
// the folder names are read here rather than assumed.
namespace UserDirs {

// Keys without "XDG_" and "_DIR" ("DESKTOP", "DOCUMENTS", "DOWNLOAD", "PICTURES", "MUSIC",
// "VIDEOS", "PUBLICSHARE", "TEMPLATES") to absolute, cleaned paths. A value is taken only as
// the format allows it: in double quotes, starting with "$HOME/" or "/", with backslash escapes;
// anything else (relative paths, other variables, command substitutions, unclosed quotes, control
// characters) leaves that entry out. A later line wins over an earlier one. A value of "$HOME/"
// (the home folder itself) is how the format switches a folder off; it is kept as the home path.
QMap<QString, QString> parse(const QByteArray &text, const QString &home);

// The file under `configHome` through the bounded reader; an empty map when it is missing or
// cannot be read.
QMap<QString, QString> read(const QString &configHome, const QString &home);

// The current user's: the configuration home in force and the home folder.
QMap<QString, QString> current();

} // namespace UserDirs
