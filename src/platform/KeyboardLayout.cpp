#include "platform/KeyboardLayout.h"

#include "platform/FileSystem.h"
#include "platform/InputSourceSystem.h"
#include "platform/ParsedKeylayout.h"
#include "platform/PropertyList.h"
#include "platform/SettingsFile.h"

#include <QFile>
#include <QMutex>

namespace {

// Keys that print the same on both layouts: whitespace and the control keys.
QHash<quint32, QString> kbLayoutCommonKeys()
{
    return {
        {36, QStringLiteral("\r")},    {48, QStringLiteral("\t")},   {49, QStringLiteral(" ")},
        {51, QStringLiteral("\b")},    {53, QStringLiteral("\x1b")}, {76, QStringLiteral("\x03")},
        {117, QStringLiteral("\x7f")},
    };
}

QHash<quint32, QString> kbLayoutWith(std::initializer_list<std::pair<quint32, const char *>> keys)
{
    QHash<quint32, QString> table = kbLayoutCommonKeys();
    for (const auto &[code, text] : keys)
        table.insert(code, QString::fromUtf8(text));
    return table;
}

QMutex g_layoutMutex;
InputSourceSystem *g_inputSourceSystem = nullptr;

void resetInputSourceWorld();
bool g_layoutChosen = false;
std::optional<KeyboardLayout> g_currentLayout;

} // namespace

KeyboardLayout::KeyboardLayout(QString id, QString name, QHash<quint32, QString> plain)
    : m_id(std::move(id)), m_name(std::move(name)), m_plain(std::move(plain))
{
}

std::optional<QString> KeyboardLayout::translate(quint32 keyCode) const
{
    const auto it = m_plain.constFind(keyCode);
    if (it == m_plain.constEnd())
        return std::nullopt;
    return *it;
}

const KeyboardLayout &KeyboardLayout::us()
{
    static const KeyboardLayout layout(
        QStringLiteral("com.apple.keylayout.US"), QStringLiteral("ABD"),
        kbLayoutWith({{0, "a"},  {1, "s"},  {2, "d"},  {3, "f"},  {4, "h"},  {5, "g"},  {6, "z"},
                      {7, "x"},  {8, "c"},  {9, "v"},  {10, "§"}, {11, "b"}, {12, "q"}, {13, "w"},
                      {14, "e"}, {15, "r"}, {16, "y"}, {17, "t"}, {18, "1"}, {19, "2"}, {20, "3"},
                      {21, "4"}, {22, "6"}, {23, "5"}, {24, "="}, {25, "9"}, {26, "7"}, {27, "-"},
                      {28, "8"}, {29, "0"}, {30, "]"}, {31, "o"}, {32, "u"}, {33, "["}, {34, "i"},
                      {35, "p"}, {37, "l"}, {38, "j"}, {39, "'"}, {40, "k"}, {41, ";"}, {42, "\\"},
                      {43, ","}, {44, "/"}, {45, "n"}, {46, "m"}, {47, "."}, {50, "`"}}));
    return layout;
}

const KeyboardLayout &KeyboardLayout::turkishQ()
{
    static const KeyboardLayout layout(
        QStringLiteral("com.apple.keylayout.Turkish-QWERTY-PC"), QStringLiteral("Türkçe Q"),
        kbLayoutWith({{0, "a"},  {1, "s"},  {2, "d"},  {3, "f"},   {4, "h"},  {5, "g"},  {6, "z"},
                      {7, "x"},  {8, "c"},  {9, "v"},  {10, "\""}, {11, "b"}, {12, "q"}, {13, "w"},
                      {14, "e"}, {15, "r"}, {16, "y"}, {17, "t"},  {18, "1"}, {19, "2"}, {20, "3"},
                      {21, "4"}, {22, "6"}, {23, "5"}, {24, "-"},  {25, "9"}, {26, "7"}, {27, "*"},
                      {28, "8"}, {29, "0"}, {30, "ü"}, {31, "o"},  {32, "u"}, {33, "ğ"}, {34, "ı"},
                      {35, "p"}, {37, "l"}, {38, "j"}, {39, "i"},  {40, "k"}, {41, "ş"}, {42, ","},
                      {43, "ö"}, {44, "."}, {45, "n"}, {46, "m"},  {47, "ç"}, {50, "<"}}));
    return layout;
}

namespace InputSources {

std::optional<KeyboardLayout> currentLayout()
{
    QMutexLocker lock(&g_layoutMutex);
    if (!g_layoutChosen)
        return KeyboardLayout::us();
    return g_currentLayout;
}

void setCurrentLayout(std::optional<KeyboardLayout> layout)
{
    QMutexLocker lock(&g_layoutMutex);
    g_layoutChosen = true;
    g_currentLayout = std::move(layout);
}

void reset()
{
    {
        QMutexLocker lock(&g_layoutMutex);
        g_layoutChosen = false;
        g_currentLayout.reset();
    }
    resetInputSourceWorld();
}

} // namespace InputSources

namespace {

struct InputSourceWorld
{
    bool loaded = false;
    QList<InputSource> sources;
    QString currentID;
    bool iso = true;
    QHash<QByteArray, std::optional<ParsedKeylayout>> parsed;
};

InputSourceWorld &inputSourceWorld()
{
    static InputSourceWorld world;
    return world;
}

void resetInputSourceWorld()
{
    inputSourceWorld() = InputSourceWorld();
}

// Another program's bundle: links are followed, but only to a regular file within the cap, and a
// FIFO never holds the start.
QByteArray inputSourceFile(const QString &path)
{
    SettingsFile::ReadResult read =
        SettingsFile::readBounded(path, SettingsFile::Kind::layout, SettingsFile::Links::follow);
    return read.state == SettingsFile::State::read ? std::move(read.bytes) : QByteArray();
}

// The <name> of a KLInfo_<name> key becomes a file name: never a path of its own.
bool inputSourceFileNameSafe(const QString &name)
{
    return !name.isEmpty() && !name.contains(QLatin1Char('/')) && !name.contains(QLatin1String("..")) &&
           !name.contains(QChar(0));
}

void addInputSource(InputSourceWorld &world, InputSource source)
{
    for (InputSource &known : world.sources)
        if (known.id == source.id) {
            source.enabled = known.enabled;
            known = source;
            return;
        }
    world.sources.append(source);
}

bool registerInputSourceBundle(InputSourceWorld &world, const QString &bundlePath)
{
    const auto info = PropertyList::readFile(bundlePath + QStringLiteral("/Contents/Info.plist"));
    if (!info || info->typeId() != QMetaType::QVariantMap)
        return false;
    const QString resources = bundlePath + QStringLiteral("/Contents/Resources/");
    const auto names = PropertyList::readFile(resources + QStringLiteral("tr.lproj/InfoPlist.strings"));
    const QVariantMap nameMap = names ? names->toMap() : QVariantMap();
    const QVariantMap map = info->toMap();
    bool any = false;
    for (auto it = map.constBegin(); it != map.constEnd(); ++it) {
        if (!it.key().startsWith(QLatin1String("KLInfo_")) || it->typeId() != QMetaType::QVariantMap)
            continue;
        const QString file = it.key().mid(7);
        if (!inputSourceFileNameSafe(file))
            continue;
        const QString id = it->toMap().value(QStringLiteral("TISInputSourceID")).toString();
        if (id.isEmpty())
            continue;
        addInputSource(world, {id, nameMap.value(file, file).toString(), InputSources::typeKeyboardLayout, false,
                               inputSourceFile(resources + file + QStringLiteral(".keylayout")), QString()});
        any = true;
    }
    return any;
}

InputSourceWorld &loadedInputSources()
{
    InputSourceWorld &world = inputSourceWorld();
    if (world.loaded)
        return world;
    world.loaded = true;
    world.sources = {
        {InputSources::usID, QStringLiteral("ABD"), InputSources::typeKeyboardLayout, true, {},
         QStringLiteral("US")},
        {InputSources::turkishPCID, QStringLiteral("Türkçe Q"), InputSources::typeKeyboardLayout, true, {},
         QStringLiteral("TR")},
    };
    // No folder of layout bundles is read: this machine's installed layouts are XKB files, which
    // the session's own input sources list.
    world.currentID = InputSources::usID;
    return world;
}

InputSource *inputSourceByID(const QString &id)
{
    for (InputSource &source : loadedInputSources().sources)
        if (source.id == id)
            return &source;
    return nullptr;
}

const ParsedKeylayout *parsedInputSourceLayout(const QByteArray &data)
{
    InputSourceWorld &world = inputSourceWorld();
    auto it = world.parsed.find(data);
    if (it == world.parsed.end())
        it = world.parsed.insert(data, ParsedKeylayout::parse(QString::fromUtf8(data)));
    return *it ? &**it : nullptr;
}

KLMods inputSourceMods(int modifierState)
{
    int mods = 0;
    if (modifierState & 1)
        mods |= KLMods::command;
    if (modifierState & 2)
        mods |= KLMods::shift;
    if (modifierState & 4)
        mods |= KLMods::caps;
    if (modifierState & 8)
        mods |= KLMods::option;
    if (modifierState & 16)
        mods |= KLMods::control;
    return KLMods(mods);
}

// Key names follow the selected source: its plain characters become the current layout.
void followSelectedSource(const InputSource &source)
{
    const ParsedKeylayout *parsed = parsedInputSourceLayout(source.layoutData);
    if (!parsed) {
        InputSources::setCurrentLayout(source.id == InputSources::turkishPCID ? KeyboardLayout::turkishQ()
                                                                              : KeyboardLayout::us());
        return;
    }
    QHash<quint32, QString> plain;
    for (const auto &map : parsed->maps)
        for (auto it = map.constBegin(); it != map.constEnd(); ++it)
            if (!plain.contains(quint32(it.key())))
                plain.insert(quint32(it.key()),
                             parsed->symbol(it.key(), KLMods()).remove(ParsedKeylayout::deadMarker));
    InputSources::setCurrentLayout(KeyboardLayout(source.id, source.localizedName, plain));
}

} // namespace

namespace InputSources {

QList<InputSource> list(const std::optional<QString> &id, const std::optional<QString> &type,
                        bool includeAllInstalled)
{
    QList<InputSource> result;
    if (g_inputSourceSystem) {
        for (const InputSource &source : g_inputSourceSystem->sources(includeAllInstalled))
            if ((!id || source.id == *id) && (!type || source.type == *type))
                result.append(source);
        // A layout the session does not use is still known by its name (a remembered one).
        if (result.isEmpty() && id && includeAllInstalled)
            if (const auto known = g_inputSourceSystem->lookUp(*id); known && (!type || known->type == *type))
                result.append(*known);
        return result;
    }
    for (const InputSource &source : loadedInputSources().sources)
        if ((!id || source.id == *id) && (!type || source.type == *type) &&
            (includeAllInstalled || source.enabled))
            result.append(source);
    return result;
}

std::optional<InputSource> currentKeyboardLayout()
{
    if (g_inputSourceSystem)
        return g_inputSourceSystem->current();
    if (const InputSource *source = inputSourceByID(loadedInputSources().currentID))
        return *source;
    return std::nullopt;
}

bool registerBundle(const QString &bundlePath)
{
    return registerInputSourceBundle(loadedInputSources(), bundlePath);
}

void registerLayout(const InputSource &source)
{
    addInputSource(loadedInputSources(), source);
}

bool enable(const QString &id)
{
    if (g_inputSourceSystem)
        return g_inputSourceSystem->enable(id);
    InputSource *source = inputSourceByID(id);
    if (!source)
        return false;
    source->enabled = true;
    return true;
}

bool rebuild()
{
    return g_inputSourceSystem && g_inputSourceSystem->rebuild();
}

bool disable(const QString &id)
{
    if (g_inputSourceSystem)
        return g_inputSourceSystem->disable(id);
    InputSource *source = inputSourceByID(id);
    if (!source)
        return false;
    source->enabled = false;
    InputSourceWorld &world = inputSourceWorld();
    if (world.currentID == id)
        for (const InputSource &other : world.sources)
            if (other.enabled && other.type == typeKeyboardLayout) {
                world.currentID = other.id;
                followSelectedSource(other);
                break;
            }
    return true;
}

bool select(const QString &id)
{
    if (g_inputSourceSystem)
        return g_inputSourceSystem->select(id);
    InputSource *source = inputSourceByID(id);
    if (!source || !source->enabled)
        return false;
    inputSourceWorld().currentID = id;
    followSelectedSource(*source);
    return true;
}

void setLayoutData(const QString &id, const QByteArray &data)
{
    if (InputSource *source = inputSourceByID(id))
        source->layoutData = data;
}

void setSystem(InputSourceSystem *system)
{
    g_inputSourceSystem = system;
}

InputSourceSystem *system()
{
    return g_inputSourceSystem;
}

std::optional<QHash<int, std::array<QString, 4>>> keyOutputs(const QString &id)
{
    if (!g_inputSourceSystem)
        return std::nullopt;
    return g_inputSourceSystem->keyOutputs(id);
}

bool keyboardIsISO()
{
    return inputSourceWorld().iso;
}
void setKeyboardIsISO(bool iso)
{
    inputSourceWorld().iso = iso;
}
int keyboardType()
{
    return inputSourceWorld().iso ? 41 : 40;
}

QString translate(const QByteArray &layoutData, int keyCode, int modifierState, int, QString *deadState)
{
    const ParsedKeylayout *parsed = parsedInputSourceLayout(layoutData);
    if (!parsed)
        return QString();
    const QString state = deadState && !deadState->isEmpty() ? *deadState : QStringLiteral("none");
    const auto [output, next] = parsed->press(keyCode, inputSourceMods(modifierState), state);
    if (deadState)
        *deadState = next == QLatin1String("none") ? QString() : next;
    return output;
}

} // namespace InputSources
