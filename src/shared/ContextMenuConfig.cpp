#include "shared/ContextMenuConfig.h"

#include "platform/AppPaths.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <algorithm>
#include <cerrno>
#include <set>

namespace {

// Absent and null both mean "take the default".
bool cmcAbsent(const QJsonObject &object, const QString &key)
{
    return !object.contains(key) || object.value(key).isNull();
}

// A field outcome: absent, a value, or a type mismatch that fails the whole document.
template <typename T> struct CmcField
{
    bool mismatch = false;
    std::optional<T> value;
};

CmcField<bool> cmcBool(const QJsonObject &object, const QString &key)
{
    if (cmcAbsent(object, key))
        return {};
    const QJsonValue v = object.value(key);
    if (!v.isBool())
        return {true, std::nullopt};
    return {false, v.toBool()};
}

CmcField<QString> cmcString(const QJsonObject &object, const QString &key)
{
    if (cmcAbsent(object, key))
        return {};
    const QJsonValue v = object.value(key);
    if (!v.isString())
        return {true, std::nullopt};
    return {false, v.toString()};
}

CmcField<QStringList> cmcStringList(const QJsonObject &object, const QString &key)
{
    if (cmcAbsent(object, key))
        return {};
    const QJsonValue v = object.value(key);
    if (!v.isArray())
        return {true, std::nullopt};
    QStringList list;
    for (const QJsonValue &element : v.toArray()) {
        if (!element.isString())
            return {true, std::nullopt};
        list.append(element.toString());
    }
    return {false, list};
}

// One malformed element empties the whole list.
template <typename T> QList<T> cmcAllOrNothing(const QJsonObject &object, const QString &key)
{
    const QJsonValue v = object.value(key);
    if (!v.isArray())
        return {};
    QList<T> list;
    for (const QJsonValue &element : v.toArray()) {
        auto decoded = T::fromJson(element);
        if (!decoded)
            return {};
        list.append(*decoded);
    }
    return list;
}

QJsonArray cmcStrings(const QStringList &list)
{
    QJsonArray array;
    for (const QString &s : list)
        array.append(s);
    return array;
}

template <typename T> QJsonArray cmcRecords(const QList<T> &list)
{
    QJsonArray array;
    for (const T &record : list)
        array.append(record.toJson());
    return array;
}

// JSON text must be valid Unicode; an unpaired surrogate cannot be written faithfully.
bool cmcEncodable(const QJsonValue &value)
{
    if (value.isString())
        return QStringView(value.toString()).isValidUtf16();
    if (value.isArray()) {
        const QJsonArray array = value.toArray();
        return std::all_of(array.begin(), array.end(), [](const QJsonValue &v) { return cmcEncodable(v); });
    }
    if (value.isObject()) {
        const QJsonObject object = value.toObject();
        for (auto it = object.begin(); it != object.end(); ++it)
            if (!QStringView(it.key()).isValidUtf16() || !cmcEncodable(it.value()))
                return false;
    }
    return true;
}

} // namespace

QJsonObject ContextMenuEntry::toJson() const
{
    return {{QStringLiteral("kind"), ContextMenuItemKinds::toString(kind)},
            {QStringLiteral("enabled"), enabled}};
}

std::optional<ContextMenuEntry> ContextMenuEntry::fromJson(const QJsonValue &value)
{
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject object = value.toObject();
    const QJsonValue kindValue = object.value(QStringLiteral("kind"));
    const QJsonValue enabledValue = object.value(QStringLiteral("enabled"));
    if (!kindValue.isString() || !enabledValue.isBool())
        return std::nullopt;
    const auto kind = ContextMenuItemKinds::fromString(kindValue.toString());
    if (!kind)
        return std::nullopt;
    return ContextMenuEntry{*kind, enabledValue.toBool()};
}

QJsonObject MenuNewEntry::toJson() const
{
    QJsonObject object{{QStringLiteral("id"), id},
                       {QStringLiteral("title"), title},
                       {QStringLiteral("symbol"), symbol},
                       {QStringLiteral("separatorBefore"), separatorBefore}};
    if (ext)
        object.insert(QStringLiteral("ext"), *ext);
    return object;
}

std::optional<MenuNewEntry> MenuNewEntry::fromJson(const QJsonValue &value)
{
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject object = value.toObject();
    MenuNewEntry entry;
    for (auto [key, field] :
         {std::pair{"id", &entry.id}, std::pair{"title", &entry.title}, std::pair{"symbol", &entry.symbol}}) {
        const QJsonValue v = object.value(QLatin1String(key));
        if (!v.isString())
            return std::nullopt;
        *field = v.toString();
    }
    const CmcField<QString> ext = cmcString(object, QStringLiteral("ext"));
    if (ext.mismatch)
        return std::nullopt;
    entry.ext = ext.value;
    const QJsonValue separator = object.value(QStringLiteral("separatorBefore"));
    if (!separator.isBool())
        return std::nullopt;
    entry.separatorBefore = separator.toBool();
    return entry;
}

QJsonObject PinnedApp::toJson() const
{
    return {{QStringLiteral("path"), path}, {QStringLiteral("name"), name}};
}

std::optional<PinnedApp> PinnedApp::fromJson(const QJsonValue &value)
{
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject object = value.toObject();
    const QJsonValue path = object.value(QStringLiteral("path"));
    const QJsonValue name = object.value(QStringLiteral("name"));
    if (!path.isString() || !name.isString())
        return std::nullopt;
    return PinnedApp{path.toString(), name.toString()};
}

size_t qHash(const PinnedApp &app, size_t seed)
{
    return qHashMulti(seed, app.path, app.name);
}

QString ContextMenuConfig::supportDirectory(const QString &home)
{
    return AppPaths::dataDir(home);
}

QList<ContextMenuEntry> ContextMenuConfig::defaultItems()
{
    QList<ContextMenuEntry> list;
    for (ContextMenuItemKind kind : ContextMenuItemKinds::allCases())
        list.append({kind, true});
    return list;
}

ContextMenuConfig ContextMenuConfig::load(const QString &path)
{
    SettingsFile file(path, QStringLiteral("contextmenu"));
    return load(file);
}

ContextMenuConfig ContextMenuConfig::load(SettingsFile &file)
{
    const auto bytes = file.read();
    if (!bytes)
        return {};
    auto decoded = decode(*bytes);
    if (!decoded) {
        file.setDamaged(QStringLiteral("not a settings document"));
        return {};
    }
    return *decoded;
}

std::optional<ContextMenuConfig> ContextMenuConfig::decode(const QByteArray &json)
{
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    return fromJson(document.object());
}

std::optional<ContextMenuConfig> ContextMenuConfig::fromJson(const QJsonValue &value)
{
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject o = value.toObject();
    ContextMenuConfig config;
    bool mismatch = false;
    const auto take = [&mismatch](auto field, auto &target) {
        if (field.mismatch)
            mismatch = true;
        else if (field.value)
            target = *field.value;
    };

    take(cmcBool(o, QStringLiteral("enabled")), config.enabled);

    // A broken "items" only costs the items: the defaults stay, the rest is still read.
    const QJsonValue items = o.value(QStringLiteral("items"));
    if (items.isArray()) {
        config.items.clear();
        for (const QJsonValue &element : items.toArray())
            if (const LenientEntry lenient = LenientEntry::fromJson(element); lenient.entry)
                config.items.append(*lenient.entry);
    }

    config.newEntries = cmcAllOrNothing<MenuNewEntry>(o, QStringLiteral("newEntries"));
    config.pinnedApps = cmcAllOrNothing<PinnedApp>(o, QStringLiteral("pinnedApps"));

    take(cmcString(o, QStringLiteral("terminalBundleID")), config.terminalBundleID);
    take(cmcString(o, QStringLiteral("terminalName")), config.terminalName);
    const CmcField<QString> vscode = cmcString(o, QStringLiteral("vscodePath"));
    mismatch = mismatch || vscode.mismatch;
    config.vscodePath = vscode.value;
    take(cmcBool(o, QStringLiteral("filesAvailable")), config.filesAvailable);
    take(cmcStringList(o, QStringLiteral("cutPaths")), config.cutPaths);
    take(cmcBool(o, QStringLiteral("hiddenShown")), config.hiddenShown);
    take(cmcBool(o, QStringLiteral("renameAfterCreate")), config.renameAfterCreate);
    take(cmcStringList(o, QStringLiteral("disabledNewTypes")), config.disabledNewTypes);
    take(cmcStringList(o, QStringLiteral("forcedNewTypes")), config.forcedNewTypes);

    if (mismatch)
        return std::nullopt;
    return config.normalized();
}

QJsonObject ContextMenuConfig::toJson() const
{
    QJsonObject o{
        {QStringLiteral("enabled"), enabled},
        {QStringLiteral("items"), cmcRecords(items)},
        {QStringLiteral("newEntries"), cmcRecords(newEntries)},
        {QStringLiteral("pinnedApps"), cmcRecords(pinnedApps)},
        {QStringLiteral("terminalBundleID"), terminalBundleID},
        {QStringLiteral("terminalName"), terminalName},
        {QStringLiteral("filesAvailable"), filesAvailable},
        {QStringLiteral("cutPaths"), cmcStrings(cutPaths)},
        {QStringLiteral("hiddenShown"), hiddenShown},
        {QStringLiteral("renameAfterCreate"), renameAfterCreate},
        {QStringLiteral("disabledNewTypes"), cmcStrings(disabledNewTypes)},
        {QStringLiteral("forcedNewTypes"), cmcStrings(forcedNewTypes)},
    };
    if (vscodePath)
        o.insert(QStringLiteral("vscodePath"), *vscodePath);
    return o;
}

QByteArray ContextMenuConfig::encoded() const
{
    const QJsonObject object = toJson();
    if (!cmcEncodable(object))
        return {};
    // QJsonObject keeps its keys sorted, which gives the sorted-key form.
    return QJsonDocument(object).toJson(QJsonDocument::Indented);
}

std::optional<FileSystem::Error> ContextMenuConfig::save(const QString &folder) const
{
    const QByteArray bytes = encoded();
    if (bytes.isEmpty())
        return FileSystem::Error{EINVAL, QStringLiteral("Ayarlar kodlanamadı")};
    if (auto error = FileSystem::makePath(folder))
        return error;
    return FileSystem::atomicWrite(folder + QLatin1Char('/') + fileName(), bytes);
}

ContextMenuConfig ContextMenuConfig::normalized() const
{
    ContextMenuConfig result = *this;
    result.items.clear();
    std::set<ContextMenuItemKind> seen;
    for (const ContextMenuEntry &entry : items)
        if (seen.insert(entry.kind).second)
            result.items.append(entry);
    for (ContextMenuItemKind kind : ContextMenuItemKinds::allCases())
        if (!seen.count(kind))
            result.items.append({kind, true});
    return result;
}

bool ContextMenuConfig::isEnabled(ContextMenuItemKind kind) const
{
    for (const ContextMenuEntry &entry : items)
        if (entry.kind == kind)
            return entry.enabled;
    return false;
}

void ContextMenuConfig::moveItems(const std::vector<int> &offsets, int destination)
{
    std::set<int> chosen;
    for (int offset : offsets)
        if (offset >= 0 && offset < items.size())
            chosen.insert(offset);
    QList<ContextMenuEntry> moved;
    QList<ContextMenuEntry> kept;
    for (int i = 0; i < items.size(); ++i)
        (chosen.count(i) ? moved : kept).append(items.at(i));
    const int before =
        static_cast<int>(std::count_if(chosen.begin(), chosen.end(), [&](int o) { return o < destination; }));
    const int at = std::clamp(destination - before, 0, static_cast<int>(kept.size()));
    for (int i = 0; i < moved.size(); ++i)
        kept.insert(at + i, moved.at(i));
    items = kept;
}

void ContextMenuConfig::moveItem(ContextMenuItemKind kind, int step)
{
    const auto it = std::find_if(items.begin(), items.end(),
                                 [kind](const ContextMenuEntry &e) { return e.kind == kind; });
    if (it == items.end())
        return;
    const qsizetype index = it - items.begin();
    const qsizetype target = index + step;
    if (target < 0 || target >= items.size())
        return;
    items.swapItemsAt(index, target);
}
