#include "platform/GSettingsFiles.h"

#include "platform/AppPaths.h"
#include "platform/DesktopEntry.h"
#include "platform/FileSystem.h"
#include "platform/SettingsFile.h"

#include <QByteArrayView>
#include <QtEndian>

#include <algorithm>
#include <optional>

namespace {

// dconf's backend as GIO loads it, from the folder GLib was built with.
#ifndef TESSARAN_LIBRARY_ARCH
#define TESSARAN_LIBRARY_ARCH ""
#endif

const QLatin1String kDconfModule("libdconfsettings.so");

// A GVariant database, the file format of the compiled schemas and of dconf's databases: hash
// tables of items whose keys may continue a parent item's key. Written in the writer's byte
// order; only little-endian files are read (another order is not settled here).
class Gvdb
{
public:
    struct Range
    {
        quint32 start = 0;
        quint32 end = 0;
    };

    explicit Gvdb(QByteArray bytes) : m_bytes(std::move(bytes))
    {
        static constexpr char signature[] = "GVariant";
        if (m_bytes.size() < headerSize || !m_bytes.startsWith(QByteArrayView(signature, 8)) || u32(8) != 0)
            return;
        m_root = table({u32(16), u32(20)});
    }

    std::optional<Range> root() const { return m_root; }

    // The value of the item `key` of `type` ('v' a value, 'H' a table) in the table `t`.
    std::optional<Range> find(const Range &t, QByteArrayView key, char type) const
    {
        const quint32 bloomWords = u32(t.start) & 0x07ffffffu;
        const quint32 buckets = u32(t.start + 4);
        if (buckets == 0)
            return std::nullopt;
        const quint64 bucketsStart = quint64(t.start) + 8 + quint64(bloomWords) * 4;
        const quint64 itemsStart = bucketsStart + quint64(buckets) * 4;
        const quint32 items = itemsStart <= t.end ? quint32((t.end - itemsStart) / itemSize) : 0;
        quint32 hash = 5381;
        for (const char c : key)
            hash = hash * 33 + quint32(qint32(static_cast<signed char>(c)));
        const quint32 bucket = hash % buckets;
        quint32 item = u32(bucketsStart + quint64(bucket) * 4);
        quint32 last = bucket + 1 < buckets ? u32(bucketsStart + quint64(bucket + 1) * 4) : items;
        last = std::min(last, items);
        for (; item < last; ++item) {
            const quint64 at = itemsStart + quint64(item) * itemSize;
            if (u32(at) != hash || m_bytes.at(qsizetype(at + 14)) != type ||
                !keyMatches(itemsStart, items, at, key))
                continue;
            const Range value{u32(at + 16), u32(at + 20)};
            if (value.start > value.end || value.end > quint32(m_bytes.size()))
                return std::nullopt;
            return value;
        }
        return std::nullopt;
    }

    std::optional<Range> table(const Range &r) const
    {
        // Aligned, the header inside, its bloom words and buckets inside.
        if (r.start % 4 != 0 || r.start > r.end || r.end > quint32(m_bytes.size()) || r.end - r.start < 8)
            return std::nullopt;
        const quint64 bloomWords = u32(r.start) & 0x07ffffffu;
        const quint64 fixed = 8 + (bloomWords + u32(r.start + 4)) * 4;
        if (fixed > r.end - r.start)
            return std::nullopt;
        return r;
    }

    // A serialised variant ('v'): its contents and their type.
    bool variant(const Range &r, QByteArrayView *contents, QByteArrayView *type) const
    {
        const QByteArrayView bytes = QByteArrayView(m_bytes).sliced(r.start, r.end - r.start);
        const qsizetype zero = bytes.lastIndexOf('\0');
        if (zero < 0)
            return false;
        *contents = bytes.first(zero);
        *type = bytes.sliced(zero + 1);
        return !type->isEmpty();
    }

private:
    static constexpr qsizetype headerSize = 24;
    static constexpr quint32 itemSize = 24;

    quint32 u32(quint64 at) const
    {
        if (at + 4 > quint64(m_bytes.size()))
            return 0;
        return qFromLittleEndian<quint32>(m_bytes.constData() + at);
    }

    // The item's key ends `key`; what comes before it is its parent's, and so on up.
    bool keyMatches(quint64 itemsStart, quint32 items, quint64 at, QByteArrayView key) const
    {
        while (true) {
            const quint32 start = u32(at + 8);
            const quint32 size = qFromLittleEndian<quint16>(m_bytes.constData() + at + 12);
            if (size > key.size() || quint64(start) + size > quint64(m_bytes.size()) ||
                QByteArrayView(m_bytes.constData() + start, size) != key.last(size))
                return false;
            key.chop(size);
            const quint32 parent = u32(at + 4);
            if (key.isEmpty() && parent == 0xffffffffu)
                return true;
            // Each step takes a part of the key: a parent's chain ends with it.
            if (parent >= items || size == 0)
                return false;
            at = itemsStart + quint64(parent) * itemSize;
        }
    }

    QByteArray m_bytes;
    std::optional<Range> m_root;
};

enum class FileState
{
    missing,
    read,
    unreadable,
};

FileState readFile(const QString &path, QByteArray *bytes)
{
    const SettingsFile::ReadResult read =
        SettingsFile::readBounded(path, SettingsFile::Kind::settings, SettingsFile::Links::follow);
    if (read.state == SettingsFile::State::missing)
        return FileState::missing;
    if (read.state != SettingsFile::State::read)
        return FileState::unreadable;
    *bytes = read.bytes;
    return FileState::read;
}

// A boolean as GVariant serialises it: one byte, 0 or 1.
std::optional<bool> boolean(QByteArrayView contents)
{
    if (contents.size() != 1 || quint8(contents.front()) > 1)
        return std::nullopt;
    return contents.front() == 1;
}

struct SchemaKey
{
    GSettingsFiles::State state = GSettingsFiles::State::unknown;
    QByteArray path;
    bool defaultValue = false;
};

// The schema's key in one compiled schemas file; nullopt when the file has no such schema.
std::optional<SchemaKey> schemaKeyIn(const Gvdb &db, const QByteArray &schema, const QByteArray &key)
{
    using GSettingsFiles::State;
    if (!db.root())
        return SchemaKey{};
    const auto found = db.find(*db.root(), schema, 'H');
    if (!found)
        return std::nullopt;
    const auto table = db.table(*found);
    if (!table)
        return SchemaKey{};
    const auto path = db.find(*table, ".path", 'v');
    const auto value = db.find(*table, key, 'v');
    QByteArrayView contents, type;
    if (!value)
        return SchemaKey{path ? State::absent : State::unknown, {}, false};
    // Relocatable schemas (no path) and keys of other types are the tool's.
    if (!path || !db.variant(*path, &contents, &type) || type != "s" || !contents.endsWith('\0'))
        return SchemaKey{};
    SchemaKey result;
    result.path = contents.chopped(1).toByteArray();
    // The key: a tuple of its default and what else the schema says of it.
    if (!db.variant(*value, &contents, &type) || !type.startsWith("(b") || contents.isEmpty())
        return SchemaKey{};
    const std::optional<bool> fallback = boolean(contents.first(1));
    if (!fallback || !result.path.startsWith('/') || !result.path.endsWith('/'))
        return SchemaKey{};
    result.state = State::value;
    result.defaultValue = *fallback;
    return result;
}

// The first compiled schemas holding the schema decide, as in GLib.
SchemaKey schemaKey(const QStringList &folders, const QByteArray &schema, const QByteArray &key)
{
    for (const QString &folder : folders) {
        QByteArray bytes;
        const FileState file = readFile(folder + QStringLiteral("/gschemas.compiled"), &bytes);
        if (file == FileState::missing)
            continue;
        if (file == FileState::unreadable)
            return {};
        if (const std::optional<SchemaKey> found = schemaKeyIn(Gvdb(std::move(bytes)), schema, key))
            return *found;
    }
    return {GSettingsFiles::State::absent, {}, false};
}

// The user's value of the key the schemas have, or its default.
GSettingsFiles::Bool userValueIn(const Gvdb &db, const SchemaKey &found, const QByteArray &key)
{
    using GSettingsFiles::State;
    if (!db.root())
        return {};
    const QByteArray whole = found.path + key;
    const auto value = db.find(*db.root(), whole, 'v');
    if (!value)
        return {State::value, found.defaultValue};
    QByteArrayView contents, type;
    if (!db.variant(*value, &contents, &type))
        return {};
    // A value of another type is passed over, as GSettings does.
    if (type != "b")
        return {State::value, found.defaultValue};
    if (const std::optional<bool> user = boolean(contents))
        return {State::value, *user};
    return {};
}

// The key as the schemas have it, with the user's database where there is one.
GSettingsFiles::Bool withUser(const SchemaKey &found, const std::optional<QByteArray> &user,
                              const QByteArray &key)
{
    using GSettingsFiles::State;
    if (found.state != State::value)
        return {found.state, false};
    if (!user)
        return {State::value, found.defaultValue};
    return userValueIn(Gvdb(*user), found, key);
}

} // namespace

namespace GSettingsFiles {

Places Places::current()
{
    const XdgDirs dirs = XdgDirs::current();
    Places places;
    for (const QString &dir : qEnvironmentVariable("GSETTINGS_SCHEMA_DIR").split(u':', Qt::SkipEmptyParts))
        places.schemaFolders.append(dir);
    places.schemaFolders.append(dirs.dataHome + QStringLiteral("/glib-2.0/schemas"));
    for (const QString &dir : dirs.dataDirs)
        places.schemaFolders.append(dir + QStringLiteral("/glib-2.0/schemas"));
    places.userDatabase = dirs.configHome + QStringLiteral("/dconf/user");

    // A profile of any kind (named, the session's own, the system's) may add system databases
    // and locks.
    if (const QString named = qEnvironmentVariable("DCONF_PROFILE"); !named.isEmpty())
        places.profiles.append(named.startsWith(u'/')
                                   ? named
                                   : FileSystem::systemPath(QStringLiteral("/etc/dconf/profile/") + named));
    QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (runtime.isEmpty())
        runtime = AppPaths::cacheHome();
    places.profiles.append(runtime + QStringLiteral("/dconf.profile"));
    places.profiles.append(FileSystem::systemPath(QStringLiteral("/etc/dconf/profile/user")));
    for (const QString &dir : dirs.dataDirs)
        places.profiles.append(dir + QStringLiteral("/dconf/profile/user"));

    QStringList modules;
    if (const QString dir = qEnvironmentVariable("GIO_MODULE_DIR"); !dir.isEmpty())
        modules.append(dir);
    else if (const QLatin1String arch(TESSARAN_LIBRARY_ARCH); !arch.isEmpty())
        modules.append(
            FileSystem::systemPath(QStringLiteral("/usr/lib/") + arch + QStringLiteral("/gio/modules")));
    modules += qEnvironmentVariable("GIO_EXTRA_MODULES").split(u':', Qt::SkipEmptyParts);
    for (const QString &dir : std::as_const(modules))
        places.moduleFiles.append(dir + u'/' + kDconfModule);
    places.backend = qEnvironmentVariable("GSETTINGS_BACKEND");
    return places;
}

Bool readBool(const Places &places, const QString &schema, const QString &key)
{
    if (!places.backend.isEmpty() && places.backend != QLatin1String("dconf"))
        return {};
    // A link counts where it stands, dangling or not: GIO and dconf would try it.
    if (std::none_of(places.moduleFiles.cbegin(), places.moduleFiles.cend(), FileSystem::exists) ||
        std::any_of(places.profiles.cbegin(), places.profiles.cend(), FileSystem::exists))
        return {};
    const SchemaKey found = schemaKey(places.schemaFolders, schema.toUtf8(), key.toUtf8());
    if (found.state != State::value)
        return {found.state, false};
    QByteArray bytes;
    switch (readFile(places.userDatabase, &bytes)) {
    case FileState::missing:
        return withUser(found, std::nullopt, key.toUtf8());
    case FileState::unreadable:
        return {};
    case FileState::read:
        break;
    }
    return withUser(found, std::move(bytes), key.toUtf8());
}

State schemaHas(const Places &places, const QString &schema, const QString &key)
{
    return schemaKey(places.schemaFolders, schema.toUtf8(), key.toUtf8()).state;
}

Bool fromBytes(const QByteArray &schemas, const std::optional<QByteArray> &user, const QString &schema,
               const QString &key)
{
    const SchemaKey found = schemaKeyIn(Gvdb(schemas), schema.toUtf8(), key.toUtf8())
                                .value_or(SchemaKey{State::absent, {}, false});
    return withUser(found, user, key.toUtf8());
}

} // namespace GSettingsFiles
