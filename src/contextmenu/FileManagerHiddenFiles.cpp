#include "contextmenu/FileManagerHiddenFiles.h"

#include "platform/AppPaths.h"
#include "platform/DesktopEntry.h"
#include "platform/FileSystem.h"
#include "platform/ForeignFile.h"
#include "platform/GSettingsBool.h"
#include "platform/GSettingsFiles.h"
#include "platform/IniText.h"
#include "platform/RunCapturingOutput.h"
#include "platform/SettingsFile.h"
#include "platform/ToolPaths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <algorithm>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using Format = FileManagerFormat;

// A settings tool answers at once or not at all (no session bus to reach, say); the page waits
// for it when it is shown.
constexpr double kHfToolTimeout = 2.0;

enum class HfStore
{
    gsettings,
    xfconf,
    pcmanfmQt,
};

struct HfKeeper
{
    Format format;
    QString fileManager;
    HfStore store;
    QString schema; // GSettings: schema; xfconf: channel
    QString key;    // GSettings: key; xfconf: property
};

// Each file manager's own place for the setting, by the format it reads our actions from.
const QList<HfKeeper> &hfKeepers()
{
    static const QList<HfKeeper> keepers = {
        {Format::fileManagerActions, QStringLiteral("Caja"), HfStore::gsettings,
         QStringLiteral("org.mate.caja.preferences"), QStringLiteral("show-hidden-files")},
        {Format::fileManagerActions, QStringLiteral("PCManFM-Qt"), HfStore::pcmanfmQt, {}, {}},
        {Format::nemo, QStringLiteral("Nemo"), HfStore::gsettings, QStringLiteral("org.nemo.preferences"),
         QStringLiteral("show-hidden-files")},
        {Format::thunar, QStringLiteral("Thunar"), HfStore::xfconf, QStringLiteral("thunar"),
         QStringLiteral("/last-show-hidden")},
        // Nautilus follows the GTK file chooser: GTK 4's key, and GTK 3's for the older ones.
        {Format::nautilus, QStringLiteral("Nautilus"), HfStore::gsettings,
         QStringLiteral("org.gtk.gtk4.Settings.FileChooser"), QStringLiteral("show-hidden")},
        {Format::nautilus, QStringLiteral("Nautilus"), HfStore::gsettings,
         QStringLiteral("org.gtk.Settings.FileChooser"), QStringLiteral("show-hidden")},
    };
    return keepers;
}

QString hfTool(const QString &name)
{
    const QString path = ToolPaths::path(name);
    return FileSystem::isExecutableFile(path) ? path : QString();
}

std::optional<bool> hfXfconfQuery(const HfKeeper &k)
{
    const QString tool = hfTool(QStringLiteral("xfconf-query"));
    if (tool.isEmpty())
        return std::nullopt;
    return GSettingsBool::parse(runCapturingOutput(
        tool, {QStringLiteral("-c"), k.schema, QStringLiteral("-p"), k.key}, kHfToolTimeout));
}

std::optional<QByteArray> hfRead(const QString &path)
{
    const SettingsFile::ReadResult read =
        SettingsFile::readBounded(path, SettingsFile::Kind::settings, SettingsFile::Links::follow);
    if (read.state != SettingsFile::State::read)
        return std::nullopt;
    return read.bytes;
}

std::optional<bool> hfRead(const HfKeeper &k)
{
    switch (k.store) {
    case HfStore::gsettings:
        return GSettingsBool::read(k.schema, k.key, kHfToolTimeout);
    case HfStore::xfconf:
        if (const auto value = hfXfconfQuery(k))
            return value;
        if (const auto bytes = hfRead(FileManagerHiddenFiles::thunarChannelFile()))
            return FileManagerHiddenFiles::xfconfBool(*bytes, k.key);
        return std::nullopt;
    case HfStore::pcmanfmQt:
        for (const QString &file : FileManagerHiddenFiles::pcmanfmQtSettingsFiles())
            if (const auto bytes = hfRead(file))
                if (const auto value = FileManagerHiddenFiles::iniBool(*bytes, QStringLiteral("FolderView"),
                                                                      QStringLiteral("ShowHidden")))
                    return value;
        return std::nullopt;
    }
    return std::nullopt;
}

QString hfWord(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

QString hfFailed(const HfKeeper &k, const QString &why)
{
    return k.fileManager + QStringLiteral(" gizli dosya ayarı değiştirilemedi: ") + why;
}

// The file through the shared writer: a file that is there but cannot be read is never written
// over; a new file starts from `base` (the system's defaults), when there is one. `edit` gives the
// text with the setting (nullopt: not a file of its kind, left alone); `check` says why the edited
// text would not be read as meant (nothing is written then); `readBack` why the file written is not.
using HfCheck = std::function<std::optional<QString>(const QByteArray &before, const QByteArray &after)>;
std::optional<QString> hfEditFile(const HfKeeper &k, const QString &file,
                                  const std::function<std::optional<QByteArray>(const QByteArray &)> &edit,
                                  const std::function<std::optional<QString>(const QByteArray &)> &readBack,
                                  const QString &base = {}, const HfCheck &check = {})
{
    ForeignFile::Hooks hooks;
    hooks.readBack = [&](const std::optional<QByteArray> &after) -> std::optional<QString> {
        return readBack(after.value_or(QByteArray()));
    };
    const ForeignFile::Result result = ForeignFile::rewrite(
        file, SettingsFile::Kind::settings,
        [&](const std::optional<QByteArray> &before) {
            ForeignFile::Edit out;
            QByteArray old = before.value_or(QByteArray());
            if (!before && !base.isEmpty())
                old = hfRead(base).value_or(QByteArray());
            const auto edited = edit(old);
            if (!edited) {
                out.failure = QStringLiteral("dosyası bozuk, dokunulmadı: ") + file;
                return out;
            }
            if (check)
                if (const auto why = check(old, *edited)) {
                    out.failure = QStringLiteral("değişiklik okunacağı gibi yazılamadı (") + *why +
                                  QStringLiteral("), dokunulmadı: ") + file;
                    return out;
                }
            if (!before || *edited != old) {
                out.kind = ForeignFile::Edit::Kind::write;
                out.bytes = *edited;
            }
            return out;
        },
        hooks);
    if (result.ok())
        return std::nullopt;
    if (result.kind == ForeignFile::Result::Kind::failed && result.why.endsWith(file))
        return hfFailed(k, result.why);
    return hfFailed(k, QStringLiteral("“") + result.target + QStringLiteral("” ") + result.why);
}

// Whether a program of this name runs as this user, by its name in /proc.
bool hfRunning(const QByteArray &name)
{
    const QString proc = FileSystem::systemPath(QStringLiteral("/proc"));
    for (const QString &pid : QDir(proc).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        if (!std::all_of(pid.cbegin(), pid.cend(), [](QChar c) { return c.isDigit(); }))
            continue;
        const QString folder = proc + QLatin1Char('/') + pid;
        struct stat st
        {
        };
        if (::stat(QFile::encodeName(folder).constData(), &st) != 0 || st.st_uid != ::getuid())
            continue;
        QFile comm(folder + QStringLiteral("/comm"));
        if (comm.open(QIODevice::ReadOnly) && comm.read(64).trimmed() == name)
            return true;
    }
    return false;
}

// What did not answer during one write.
struct HfHung
{
    bool gsettings = false;
};

std::optional<QString> hfWrite(const HfKeeper &k, bool show, HfHung &hung)
{
    switch (k.store) {
    case HfStore::gsettings: {
        const QString noAnswer = hfFailed(k, QStringLiteral("gsettings yanıt vermedi (") + k.schema +
                                                 QLatin1Char(' ') + k.key + QLatin1Char(')'));
        // One that did not answer for a key will not for the next: not waited for again.
        if (hung.gsettings)
            return GSettingsFiles::schemaHas(k.schema, k.key) == GSettingsFiles::State::absent
                       ? std::nullopt
                       : std::optional<QString>(noAnswer);
        switch (GSettingsBool::write(k.schema, k.key, show, kHfToolTimeout)) {
        case GSettingsBool::Written::done:
        case GSettingsBool::Written::notInstalled:
            return std::nullopt;
        case GSettingsBool::Written::noTool:
            return hfFailed(k, QStringLiteral("gsettings bulunamadı"));
        case GSettingsBool::Written::noAnswer:
            hung.gsettings = true;
            return noAnswer;
        case GSettingsBool::Written::notTaken:
            return hfFailed(k, k.schema + QLatin1Char(' ') + k.key);
        }
        return std::nullopt;
    }
    case HfStore::xfconf: {
        // Through xfconfd when it answers (it owns the channel file while it runs), else the file.
        if (const QString tool = hfTool(QStringLiteral("xfconf-query")); !tool.isEmpty()) {
            runCapturingOutput(tool,
                               {QStringLiteral("-c"), k.schema, QStringLiteral("-p"), k.key, QStringLiteral("-n"),
                                QStringLiteral("-t"), QStringLiteral("bool"), QStringLiteral("-s"), hfWord(show)},
                               kHfToolTimeout);
            if (hfXfconfQuery(k) == show)
                return std::nullopt;
        }
        return hfEditFile(
            k, FileManagerHiddenFiles::thunarChannelFile(),
            [&](const QByteArray &old) { return FileManagerHiddenFiles::withXfconfBool(old, k.key, show); },
            [&](const QByteArray &after) -> std::optional<QString> {
                if (FileManagerHiddenFiles::xfconfBool(after, k.key) == show)
                    return std::nullopt;
                return QStringLiteral("yazılan dosyada ayar ") + hfWord(show) + QStringLiteral(" değil");
            });
    }
    case HfStore::pcmanfmQt:
        for (const QString &file : FileManagerHiddenFiles::pcmanfmQtSettingsFiles()) {
            // PCManFM-Qt reads the user's file in place of its system one, not over it.
            const QString profile = QFileInfo(file).dir().dirName();
            QString system;
            for (const QString &dir : XdgDirs::current().dataDirs)
                if (system.isEmpty() && QFileInfo::exists(dir + QStringLiteral("/pcmanfm-qt/") + profile +
                                                          QStringLiteral("/settings.conf")))
                    system = dir + QStringLiteral("/pcmanfm-qt/") + profile + QStringLiteral("/settings.conf");
            const auto edit = [&](const QByteArray &old) -> std::optional<QByteArray> {
                return FileManagerHiddenFiles::withIniBool(old, QStringLiteral("FolderView"),
                                                           QStringLiteral("ShowHidden"), show);
            };
            // PCManFM-Qt reads it through QSettings: so is what is written, before it counts.
            const auto check = [&](const QByteArray &before, const QByteArray &after) {
                return FileManagerHiddenFiles::qsettingsDifference(before, after, QStringLiteral("FolderView"),
                                                                   QStringLiteral("ShowHidden"), show);
            };
            const auto readBack = [&](const QByteArray &after) -> std::optional<QString> {
                if (FileManagerHiddenFiles::iniBool(after, QStringLiteral("FolderView"), QStringLiteral("ShowHidden")) ==
                    show)
                    return std::nullopt;
                return QStringLiteral("yazılan dosyada ayar ") + hfWord(show) + QStringLiteral(" değil");
            };
            if (const auto failed = hfEditFile(k, file, edit, readBack, system, check))
                return failed;
        }
        // It reads the file when it starts, not while it runs: a window open now keeps its own.
        if (hfRunning("pcmanfm-qt"))
            return QStringLiteral("PCManFM-Qt açık: gizli dosya ayarını yalnız açılırken okur; değişiklik "
                                  "PCManFM-Qt kapatılıp yeniden açılınca görünür.");
        return std::nullopt;
    }
    return std::nullopt;
}

} // namespace

namespace FileManagerHiddenFiles {

std::optional<bool> read(const QList<FileManagerFormat> &formats)
{
    for (FileManagerFormat format : formats)
        for (const HfKeeper &k : hfKeepers())
            if (k.format == format)
                if (const auto value = hfRead(k))
                    return value;
    return std::nullopt;
}

QStringList write(const QList<FileManagerFormat> &formats, bool show)
{
    QStringList errors;
    HfHung hung;
    for (FileManagerFormat format : formats)
        for (const HfKeeper &k : hfKeepers())
            if (k.format == format)
                if (const auto failed = hfWrite(k, show, hung))
                    errors.append(*failed);
    return errors;
}

QStringList keepingNone(const QList<FileManagerFormat> &formats)
{
    QStringList names;
    for (FileManagerFormat format : formats) {
        const bool kept = std::any_of(hfKeepers().cbegin(), hfKeepers().cend(),
                                      [format](const HfKeeper &k) { return k.format == format; });
        if (!kept)
            names.append(FileManagerActions::title(format));
    }
    return names;
}

QString thunarChannelFile()
{
    return AppPaths::configHome() + QStringLiteral("/xfce4/xfconf/xfce-perchannel-xml/thunar.xml");
}

QStringList pcmanfmQtSettingsFiles()
{
    const QString base = AppPaths::configHome() + QStringLiteral("/pcmanfm-qt");
    QStringList files;
    for (const QString &profile : QDir(base).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name))
        if (QFileInfo::exists(base + QLatin1Char('/') + profile + QStringLiteral("/settings.conf")))
            files.append(base + QLatin1Char('/') + profile + QStringLiteral("/settings.conf"));
    if (files.isEmpty())
        files.append(base + QStringLiteral("/default/settings.conf"));
    return files;
}

namespace {

struct XfProperty
{
    bool channel = false;           // the text is a channel document
    std::optional<bool> value; // the property's, when it is a boolean (its last element's)
    // Each element of the property, in order: a copy of it must not keep the old value.
    QList<std::pair<qsizetype, qsizetype>> spans;
    qsizetype closeTag = -1; // where "</channel>" starts
};

// Only the channel's own properties: the name of a top-level one is the path without its "/".
// Elements by their names as written, as xfconfd reads them: "<t:property>" is no property. An
// element's start is the "<" before the end of its start tag (no "<" stands inside a tag).
XfProperty xfFind(const QString &text, const QString &property)
{
    XfProperty found;
    const QString name = property.startsWith(QLatin1Char('/')) ? property.mid(1) : property;
    QXmlStreamReader reader(text);
    reader.setNamespaceProcessing(false);
    int depth = 0;
    qsizetype begin = -1;
    while (!reader.atEnd()) {
        const auto token = reader.readNext();
        const qsizetype offset = reader.characterOffset();
        if (token == QXmlStreamReader::StartElement) {
            ++depth;
            if (depth == 1 && reader.qualifiedName() != QLatin1String("channel"))
                return {};
            if (depth == 2 && reader.qualifiedName() == QLatin1String("property") &&
                reader.attributes().value(QLatin1String("name")) == name) {
                begin = text.lastIndexOf(QLatin1Char('<'), offset - 1);
                found.value = std::nullopt;
                if (reader.attributes().value(QLatin1String("type")) == QLatin1String("bool"))
                    found.value = GSettingsBool::parse(reader.attributes().value(QLatin1String("value")).toString());
            }
        } else if (token == QXmlStreamReader::EndElement) {
            if (depth == 2 && begin >= 0) {
                found.spans.append({begin, offset});
                begin = -1;
            }
            if (depth == 1) {
                const qsizetype tag = text.lastIndexOf(QLatin1Char('<'), offset - 1);
                if (QStringView(text).sliced(tag).startsWith(u"</"))
                    found.closeTag = tag; // none in "<channel/>"
            }
            --depth;
        }
    }
    found.channel = !reader.hasError() && depth == 0;
    return found;
}

} // namespace

std::optional<bool> xfconfBool(const QByteArray &channel, const QString &property)
{
    const XfProperty found = xfFind(QString::fromUtf8(channel), property);
    return found.channel ? found.value : std::nullopt;
}

std::optional<QByteArray> withXfconfBool(const QByteArray &channel, const QString &property, bool value)
{
    const QString name = property.startsWith(QLatin1Char('/')) ? property.mid(1) : property;
    const QString element = QStringLiteral("<property name=\"") + name.toHtmlEscaped() +
                            QStringLiteral("\" type=\"bool\" value=\"") + hfWord(value) + QStringLiteral("\"/>");
    if (channel.trimmed().isEmpty())
        return QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n\n<channel name=\"thunar\" "
                              "version=\"1.0\">\n  %1\n</channel>\n")
            .arg(element)
            .toUtf8();
    QString text = QString::fromUtf8(channel);
    const XfProperty found = xfFind(text, property);
    if (!found.channel)
        return std::nullopt;
    if (!found.spans.isEmpty()) {
        for (qsizetype i = found.spans.size() - 1; i >= 0; --i) {
            const auto [from, to] = found.spans.at(i);
            text.replace(from, to - from, i == 0 ? element : QString());
        }
    } else if (found.closeTag >= 0)
        text.insert(found.closeTag, QStringLiteral("  ") + element + QLatin1Char('\n'));
    else
        return std::nullopt; // "<channel/>": nowhere to put it without rewriting the root
    return text.toUtf8();
}

std::optional<bool> iniBool(const QByteArray &ini, const QString &group, const QString &key)
{
    const auto entry = IniText::QtIni::effective(IniText::QtIni::parse(ini), group + QLatin1Char('/') + key);
    if (!entry)
        return std::nullopt;
    return IniText::QtIni::toBool(QByteArrayView(ini).sliced(entry->valueBegin, entry->valueEnd - entry->valueBegin));
}

QByteArray withIniBool(const QByteArray &ini, const QString &group, const QString &key, bool value)
{
    return IniText::QtIni::withValue(ini, group + QLatin1Char('/') + key, hfWord(value).toUtf8());
}

std::optional<QString> qsettingsDifference(const QByteArray &before, const QByteArray &after, const QString &group,
                                         const QString &key, bool value)
{
    const QTemporaryDir dir;
    if (!dir.isValid())
        return QStringLiteral("geçici klasör açılamadı");
    const auto load = [&](const char *name, const QByteArray &bytes) -> QVariantMap {
        const QString path = dir.filePath(QLatin1String(name));
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            return {{QStringLiteral("\\0"), QStringLiteral("yazılamadı")}};
        file.close();
        QSettings settings(path, QSettings::IniFormat);
        QVariantMap map;
        for (const QString &each : settings.allKeys())
            map.insert(each, settings.value(each));
        return map;
    };
    QVariantMap old = load("before.conf", before);
    QVariantMap now = load("after.conf", after);
    const QString full = group + QLatin1Char('/') + key;
    if (!now.contains(full) || now.value(full).toBool() != value)
        return full + QStringLiteral(" okunduğunda ") + hfWord(value) + QStringLiteral(" değil");
    old.remove(full);
    now.remove(full);
    if (old != now)
        return QStringLiteral("başka ayarlar da değişirdi");
    return std::nullopt;
}

} // namespace FileManagerHiddenFiles
