#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

// A GSettings key read as GSettings reads it through dconf, from the files themselves: the
// compiled schemas (the key and its default) and the user's dconf database (the user's value).
// The `gsettings` tool reads the same files, as a process of its own that loads GLib and starts
// a thread for the bus. Where the files alone may not settle it (another backend, a dconf
// profile with system databases and locks, a file in another byte order or damaged, a key of
// another type) the answer is `unknown`, and the tool is asked.
namespace GSettingsFiles {

struct Places
{
    QStringList schemaFolders; // in precedence order: the first holding the schema has it
    QString userDatabase;      // dconf's "user" database
    QStringList profiles;      // dconf profiles that would replace the plain "user-db:user"
    QStringList moduleFiles;   // where GIO would find dconf's backend; none there: not dconf
    QString backend;           // GSETTINGS_BACKEND

    // As GLib and dconf find them for this process.
    static Places current();
};

enum class State
{
    value,
    absent, // no such schema, or no such key in it (the tool fails as well)
    unknown,
};

struct Bool
{
    State state = State::unknown;
    bool value = false;
};

Bool readBool(const Places &places, const QString &schema, const QString &key);
inline Bool readBool(const QString &schema, const QString &key)
{
    return readBool(Places::current(), schema, key);
}

// Whether the compiled schemas have the key at all, whatever the backend: `value` they do,
// `absent` they do not (GSettings knows no such key: nothing follows it), `unknown` not settled
// from the files.
State schemaHas(const Places &places, const QString &schema, const QString &key);
inline State schemaHas(const QString &schema, const QString &key)
{
    return schemaHas(Places::current(), schema, key);
}

// The same from the bytes of one compiled schemas file and of the user's database (nullopt: there
// is none), as any program may have left them.
Bool fromBytes(const QByteArray &schemas, const std::optional<QByteArray> &user, const QString &schema,
               const QString &key);

} // namespace GSettingsFiles
