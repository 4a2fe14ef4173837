#include "snapping/EdgeTiling.h"

#include "app/WindowManagerKeys.h"
#include "platform/Defaults.h"
#include "platform/GSettingsBool.h"
#include "platform/SystemVersion.h"
#include "platform/x11/X11WindowManager.h"
#include "shared/ProductName.h"
#include "snapping/SnapTexts.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QXmlStreamReader>

namespace MacTiling {

bool isOn()
{
    std::optional<QVariant> value;
    // The window manager's domain, not one of ours.
    if (const auto stored = Defaults(domain, Defaults::otherProgramsFolder()).persistentDomain(domain)) {
        if (stored->contains(key))
            value = stored->value(key);
    }
    return isOn(value, SystemVersion::major());
}

bool isOn(const std::optional<QVariant> &value, int osMajor)
{
    if (osMajor < 15)
        return false;
    if (!value || !value->isValid())
        return true;
    switch (value->typeId()) {
    case QMetaType::Bool:
        return value->toBool();
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
        return value->toDouble() != 0;
    case QMetaType::QString: {
        const QString lower = value->toString().toLower();
        return !(lower.isEmpty() || lower == QLatin1String("0") || lower == QLatin1String("false") ||
                 lower == QLatin1String("no"));
    }
    default:
        return true;
    }
}

} // namespace MacTiling

namespace SystemTiling {

namespace {

std::function<std::optional<Competitor>()> &stForTests()
{
    static std::function<std::optional<Competitor>()> answer;
    return answer;
}

// How each warning ends: the other way out, switching off our own drag to the edge.
QString stOrTurnOffOurs()
{
    return QStringLiteral("ya da ") + ProductName::genitive() + QStringLiteral(" “") +
           SnapTexts::dragToEdge() + QStringLiteral("” seçeneğini kapatın.");
}

// Another program's settings file, through the bounded reader; nullopt when missing or unreadable.
std::optional<QByteArray> stRead(const QString &path)
{
    return WindowManagerKeys::readConfig(path);
}

std::optional<bool> stBool(QString text)
{
    text = text.trimmed().toLower();
    if (text == QLatin1String("true") || text == QLatin1String("1") || text == QLatin1String("yes"))
        return true;
    if (text == QLatin1String("false") || text == QLatin1String("0") || text == QLatin1String("no"))
        return false;
    return std::nullopt;
}

QString stOpenboxFile(const Sources &sources)
{
    return WindowManagerKeys::openboxConfigFile(sources.files);
}

std::optional<Competitor> stOpenbox(const Sources &sources)
{
    // With one desktop there is nowhere to throw a window to.
    if (sources.desktops == 1)
        return std::nullopt;
    const QString file = stOpenboxFile(sources);
    int warp = 400; // openbox's own default, also without a file
    if (!file.isEmpty()) {
        // A file openbox cannot load leaves it on its defaults too.
        const auto bytes = stRead(file);
        if (!bytes)
            return std::nullopt;
        warp = openboxEdgeWarpTime(*bytes).value_or(400);
    }
    if (warp <= 0)
        return std::nullopt;
    // The user's own files as the user writes them.
    QString where = file.isEmpty() ? QStringLiteral("~/.config/openbox/rc.xml") : file;
    const QString home = QDir::homePath() + u'/';
    if (where.startsWith(home))
        where = QStringLiteral("~/") + where.mid(home.size());
    return Competitor{
        QStringLiteral("Openbox"),
        QStringLiteral("Openbox kenarda bekleyen pencereyi öbür masaüstüne atıyor"),
        QStringLiteral("Openbox'ın “screenEdgeWarpTime” ayarı %1 ms: pencereyi ekran kenarına sürükleyip "
                       "bekletince pencere yandaki masaüstüne geçer ve yaslamayla yarışır. Kapatmak için %2 "
                       "dosyasında <mouse> içindeki screenEdgeWarpTime değerini 0 yapıp “openbox --reconfigure” "
                       "çalıştırın ")
                .arg(warp)
                .arg(where) +
            stOrTurnOffOurs(), {}, {}};
}

std::optional<Competitor> stXfwm(const Sources &sources)
{
    const auto bytes =
        stRead(sources.files.configHome + QStringLiteral("/xfce4/xfconf/xfce-perchannel-xml/xfwm4.xml"));
    // Unset is on: the window manager's own default.
    if (!xfwmTileOnMove(bytes.value_or(QByteArray())).value_or(true))
        return std::nullopt;
    return Competitor{
        QStringLiteral("Xfwm4"), QStringLiteral("Xfwm4 kenara sürüklenen pencereyi kendisi döşüyor"),
        QStringLiteral("Xfwm4'ün “tile_on_move” ayarı açık: pencereyi ekran kenarına sürükleyince iki döşeme "
                       "yarışır. Kapatmak için Pencere Yöneticisi İnce Ayarları › Erişilebilirlik'te ekran "
                       "kenarına taşınan pencereleri döşeme seçeneğini kapatın (xfconf-query -c xfwm4 -p "
                       "/general/tile_on_move -s false) ") +
            stOrTurnOffOurs(), {}, {}};
}

std::optional<Competitor> stKWin(const Sources &sources)
{
    const auto bytes = stRead(sources.files.configHome + QStringLiteral("/kwinrc"));
    if (!kwinElectricBorderMaximize(bytes.value_or(QByteArray())).value_or(true))
        return std::nullopt;
    return Competitor{
        QStringLiteral("KWin"), QStringLiteral("KWin kenara sürüklenen pencereyi kendisi büyütüyor"),
        QStringLiteral("KWin'in “ElectricBorderMaximize” ayarı açık: pencereyi ekranın kenarına sürükleyince iki "
                       "yerleşim yarışır. Kapatmak için Sistem Ayarları › Pencere Yönetimi › Pencere Davranışı › "
                       "Taşıma'da kenarda büyütme ve döşemeyi kapatın (kwinrc, [Windows] "
                       "ElectricBorderMaximize=false) ") +
            stOrTurnOffOurs(), {}, {}};
}

std::optional<Competitor> stMutter(const Sources &sources)
{
    const std::optional<bool> on = sources.mutterEdgeTiling ? sources.mutterEdgeTiling() : std::nullopt;
    if (!on || !*on)
        return std::nullopt;
    return Competitor{
        QStringLiteral("GNOME"), QStringLiteral("GNOME kenara sürüklenen pencereyi kendisi döşüyor"),
        QStringLiteral("GNOME'un “edge-tiling” ayarı açık: pencereyi ekran kenarına sürükleyince iki döşeme "
                       "yarışır. Kapatmak için Ayarlar › Çoklu Görev'de ekran kenarlarında döşemeyi kapatın "
                       "(gsettings set org.gnome.mutter edge-tiling false) ") +
            stOrTurnOffOurs(), {}, {}};
}

std::optional<Competitor> stIceWM(const Sources &sources)
{
    // The preferences file of the folder IceWM reads, then its prefoverride over it; off by default.
    QByteArray preferences =
        stRead(WindowManagerKeys::icewmFile(sources.files, QStringLiteral("preferences"))).value_or(QByteArray());
    if (const auto overrides = stRead(WindowManagerKeys::icewmFile(sources.files, QStringLiteral("prefoverride"))))
        preferences += '\n' + *overrides;
    if (!icewmEdgeSwitch(preferences).value_or(false) || sources.desktops == 1)
        return std::nullopt;
    return Competitor{
        QStringLiteral("IceWM"), QStringLiteral("IceWM kenarda öbür çalışma alanına geçiyor"),
        QStringLiteral("IceWM'in “EdgeSwitch” ayarı açık: imleç ekran kenarına gelince, pencere sürüklenirken "
                       "de, öbür çalışma alanına geçilir. Kapatmak için IceWM'in preferences dosyasında "
                       "EdgeSwitch=0 yazın ") +
            stOrTurnOffOurs(), {}, {}};
}

std::optional<bool> stGsettingsEdgeTiling()
{
    return GSettingsBool::read(QStringLiteral("org.gnome.mutter"), QStringLiteral("edge-tiling"), 2.0);
}

} // namespace

std::optional<int> openboxEdgeWarpTime(const QByteArray &rcXml)
{
    QXmlStreamReader xml(rcXml);
    std::optional<int> found;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement() && xml.name() == QLatin1String("screenEdgeWarpTime")) {
            bool ok = false;
            const int value = xml.readElementText().trimmed().toInt(&ok);
            if (ok)
                found = value;
        }
    }
    if (xml.hasError())
        return std::nullopt;
    return found;
}

std::optional<bool> xfwmTileOnMove(const QByteArray &channelXml)
{
    QXmlStreamReader xml(channelXml);
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement() && xml.name() == QLatin1String("property")
            && xml.attributes().value(QLatin1String("name")) == QLatin1String("tile_on_move"))
            return stBool(xml.attributes().value(QLatin1String("value")).toString());
    }
    return std::nullopt;
}

std::optional<bool> kwinElectricBorderMaximize(const QByteArray &kwinrc)
{
    bool inWindows = false;
    for (const QByteArray &raw : kwinrc.split('\n')) {
        const QString line = QString::fromUtf8(raw).trimmed();
        if (line.startsWith(u'[')) {
            inWindows = line == QLatin1String("[Windows]");
            continue;
        }
        if (inWindows && line.section(u'=', 0, 0).trimmed() == QLatin1String("ElectricBorderMaximize"))
            return stBool(line.section(u'=', 1));
    }
    return std::nullopt;
}

std::optional<bool> icewmEdgeSwitch(const QByteArray &preferences)
{
    std::optional<bool> found;
    for (const QByteArray &raw : preferences.split('\n')) {
        const QString line = QString::fromUtf8(raw).trimmed();
        if (line.startsWith(u'#') || line.section(u'=', 0, 0).trimmed() != QLatin1String("EdgeSwitch"))
            continue;
        QString value = line.section(u'=', 1).trimmed();
        if (value.size() >= 2 && value.startsWith(u'"') && value.endsWith(u'"'))
            value = value.mid(1, value.size() - 2);
        found = stBool(value);
    }
    return found;
}

namespace {

// A settings program when it is installed; empty otherwise.
QStringList stInstalled(const QStringList &argv)
{
    if (QStandardPaths::findExecutable(argv.first()).isEmpty())
        return {};
    return argv;
}

// Where the user changes the setting on this machine: the window manager's settings program, or
// the file it is written in.
void stAddSettings(Competitor &found, const Sources &sources)
{
    const QString name = sources.files.windowManager.toLower();
    if (name.contains(QLatin1String("openbox"))) {
        found.settingsProgram = stInstalled({QStringLiteral("obconf")});
        found.settingsFile = stOpenboxFile(sources);
    } else if (name.contains(QLatin1String("xfwm"))) {
        found.settingsProgram = stInstalled({QStringLiteral("xfwm4-tweaks-settings")});
    } else if (name.contains(QLatin1String("kwin"))) {
        found.settingsProgram = stInstalled({QStringLiteral("systemsettings")});
    } else if (name.contains(QLatin1String("icewm"))) {
        found.settingsFile = WindowManagerKeys::icewmFile(sources.files, QStringLiteral("preferences"));
    } else {
        found.settingsProgram = stInstalled({QStringLiteral("gnome-control-center"), QStringLiteral("multitasking")});
    }
}

std::optional<Competitor> stCompetitor(const Sources &sources)
{
    const QString name = sources.files.windowManager.toLower();
    if (name.contains(QLatin1String("openbox")))
        return stOpenbox(sources);
    if (name.contains(QLatin1String("xfwm")))
        return stXfwm(sources);
    if (name.contains(QLatin1String("kwin")))
        return stKWin(sources);
    if (name.contains(QLatin1String("mutter")) || name.contains(QLatin1String("gnome shell")))
        return stMutter(sources);
    if (name.contains(QLatin1String("icewm")))
        return stIceWM(sources);
    return std::nullopt;
}

} // namespace

std::optional<Competitor> competitor(const Sources &sources)
{
    std::optional<Competitor> found = stCompetitor(sources);
    if (found)
        stAddSettings(*found, sources);
    return found;
}

std::optional<Competitor> competitor()
{
    if (stForTests())
        return stForTests()();
    const std::optional<X11WindowManager> wm = X11WindowManager::running();
    if (!wm)
        return std::nullopt;
    Sources sources;
    sources.files = WindowManagerKeys::sourcesOf(*wm);
    sources.desktops = wm->desktops;
    sources.mutterEdgeTiling = stGsettingsEdgeTiling;
    return competitor(sources);
}

void setForTests(std::function<std::optional<Competitor>()> answer)
{
    stForTests() = std::move(answer);
}

} // namespace SystemTiling

namespace SnapConflicts {

const QList<ConflictingProgram> &knownApps()
{
    static const QList<ConflictingProgram> apps = {
        {QStringLiteral("Rectangle"), {QStringLiteral("com.knollsoft.Rectangle")}, {}},
        {QStringLiteral("Hookshot"), {QStringLiteral("com.knollsoft.Hookshot")}, {}},
        {QStringLiteral("Magnet"), {QStringLiteral("com.crowdcafe.windowmagnet")}, {}},
        {QStringLiteral("Tiles"), {QStringLiteral("com.sempliva.Tiles")}, {}},
        // The X11 tilers: a daemon bound to its own keys, a window of the tiler, Budgie's shuffler.
        {QStringLiteral("QuickTile"), {}, {QStringLiteral("quicktile")}},
        {QStringLiteral("X Tile"), {QStringLiteral("x-tile")}, {QStringLiteral("x-tile")}},
        {QStringLiteral("Window Shuffler"), {}, {QStringLiteral("windowshufflerdaemon")}},
    };
    return apps;
}

} // namespace SnapConflicts
