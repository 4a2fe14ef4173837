#include "contextmenu/FileManagerHiddenFiles.h"

#include "app/RunCapturingOutput.h"
#include "platform/AppPaths.h"
#include "platform/DesktopEntry.h"
#include "platform/FileSystem.h"
#include "platform/GSettingsFiles.h"
#include "platform/IniText.h"
#include "platform/SettingsFile.h"
#include "platform/ToolPaths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QXmlStreamReader>
#include <algorithm>
#include <functional>
#include <sys/stat.h>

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

std::optional<bool> hfParseBool(const QString &text)
{
    const QString word = text.trimmed();
    if (word == QLatin1String("true"))
        return true;
    if (word == QLatin1String("false"))
        return false;
    return std::nullopt;
}

QString hfTool(const QString &name)
{
    const QString path = ToolPaths::path(name);
    return FileSystem::isExecutableFile(path) ? path : QString();
}

// nullopt also when the schema is not installed: that file manager is not here to follow it.
std::optional<bool> hfGsettingsGet(const HfKeeper &k)
{
    const QString tool = hfTool(QStringLiteral("gsettings"));
    if (tool.isEmpty())
        return std::nullopt;
    return hfParseBool(runCapturingOutput(tool, {QStringLiteral("get"), k.schema, k.key}, kHfToolTimeout));
}

// The files GSettings reads, where they settle it: the tool is a process that takes longer than
// the whole registration around it.
std::optional<bool> hfGsettingsRead(const HfKeeper &k)
{
    const GSettingsFiles::Bool read = GSettingsFiles::readBool(k.schema, k.key);
    switch (read.state) {
    case GSettingsFiles::State::value:
        return read.value;
    case GSettingsFiles::State::absent:
        return std::nullopt;
    case GSettingsFiles::State::unknown:
        break;
    }
    return hfGsettingsGet(k);
}

std::optional<bool> hfXfconfQuery(const HfKeeper &k)
{
    const QString tool = hfTool(QStringLiteral("xfconf-query"));
    if (tool.isEmpty())
        return std::nullopt;
    return hfParseBool(runCapturingOutput(
        tool, {QStringLiteral("-c"), k.schema, QStringLiteral("-p"), k.key}, kHfToolTimeout));
}

// A file of another program, as it reads it: a link's target.
QString hfTarget(const QString &path)
{
    const QFileInfo info(path);
    if (info.isSymLink() && !info.canonicalFilePath().isEmpty())
        return info.canonicalFilePath();
    return path;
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
        return hfGsettingsRead(k);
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

std::optional<QString> hfWriteFile(const HfKeeper &k, const QString &file, const QByteArray &bytes)
{
    const QString path = hfTarget(file);
    if (const auto made = FileSystem::makePath(QFileInfo(path).absolutePath(), 0700))
        return hfFailed(k, made->message);
    struct stat st
    {
    };
    const int mode = ::stat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 0777) : 0644;
    if (const auto failed = FileSystem::atomicWrite(path, bytes, mode))
        return hfFailed(k, failed->message);
    return std::nullopt;
}

// A file that is there but cannot be read is never written over.
// A new file starts from `base` (the system's defaults), when there is one.
std::optional<QString> hfEditFile(const HfKeeper &k, const QString &file,
                                  const std::function<std::optional<QByteArray>(const QByteArray &)> &edit,
                                  const QString &base = {})
{
    QByteArray old;
    bool there = false;
    if (FileSystem::exists(file) || QFileInfo(file).isSymLink()) {
        const auto bytes = hfRead(file);
        if (!bytes)
            return hfFailed(k, QStringLiteral("okunamadı: ") + file);
        old = *bytes;
        there = true;
    } else if (!base.isEmpty()) {
        old = hfRead(base).value_or(QByteArray());
    }
    const auto edited = edit(old);
    if (!edited)
        return hfFailed(k, QStringLiteral("dosyası bozuk, dokunulmadı: ") + file);
    if (there && *edited == old)
        return std::nullopt;
    return hfWriteFile(k, file, *edited);
}

std::optional<QString> hfWrite(const HfKeeper &k, bool show)
{
    switch (k.store) {
    case HfStore::gsettings: {
        if (!hfGsettingsGet(k))
            return std::nullopt; // not installed: nothing follows this key
        runCapturingOutput(hfTool(QStringLiteral("gsettings")), {QStringLiteral("set"), k.schema, k.key, hfWord(show)},
                           kHfToolTimeout);
        if (hfGsettingsGet(k) != show)
            return hfFailed(k, k.schema + QLatin1Char(' ') + k.key);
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
        return hfEditFile(k, FileManagerHiddenFiles::thunarChannelFile(), [&](const QByteArray &old) {
            return FileManagerHiddenFiles::withXfconfBool(old, k.key, show);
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
            if (const auto failed = hfEditFile(k, file, edit, system))
                return failed;
        }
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
    for (FileManagerFormat format : formats)
        for (const HfKeeper &k : hfKeepers())
            if (k.format == format)
                if (const auto failed = hfWrite(k, show))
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
    std::optional<bool> value;      // the property's, when it is a boolean
    qsizetype begin = -1, end = -1; // the property's element
    qsizetype closeTag = -1;        // where "</channel>" starts
};

// Only the channel's own properties: the name of a top-level one is the path without its "/".
XfProperty xfFind(const QString &text, const QString &property)
{
    XfProperty found;
    const QString name = property.startsWith(QLatin1Char('/')) ? property.mid(1) : property;
    QXmlStreamReader reader(text);
    int depth = 0;
    while (!reader.atEnd()) {
        const auto token = reader.readNext();
        if (token == QXmlStreamReader::StartElement) {
            ++depth;
            if (depth == 1 && reader.name() != QLatin1String("channel"))
                return {};
            if (depth == 2 && reader.name() == QLatin1String("property") &&
                reader.attributes().value(QLatin1String("name")) == name) {
                found.begin = text.lastIndexOf(QStringLiteral("<property"), reader.characterOffset() - 1);
                if (reader.attributes().value(QLatin1String("type")) == QLatin1String("bool"))
                    found.value = hfParseBool(reader.attributes().value(QLatin1String("value")).toString());
            }
        } else if (token == QXmlStreamReader::EndElement) {
            if (depth == 2 && found.begin >= 0 && found.end < 0)
                found.end = reader.characterOffset();
            if (depth == 1)
                found.closeTag = text.lastIndexOf(QStringLiteral("</channel"), reader.characterOffset() - 1);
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
    if (found.begin >= 0 && found.end > found.begin)
        text.replace(found.begin, found.end - found.begin, element);
    else if (found.closeTag >= 0)
        text.insert(found.closeTag, QStringLiteral("  ") + element + QLatin1Char('\n'));
    else
        return std::nullopt; // "<channel/>": nowhere to put it without rewriting the root
    return text.toUtf8();
}

std::optional<bool> iniBool(const QByteArray &ini, const QString &group, const QString &key)
{
    const std::optional<QString> value = IniText::lastValue(ini, group, key);
    return value ? hfParseBool(value->toLower()) : std::nullopt;
}

QByteArray withIniBool(const QByteArray &ini, const QString &group, const QString &key, bool value)
{
    QStringList lines = QString::fromUtf8(ini).split(QLatin1Char('\n'));
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    const QString setting = key + QLatin1Char('=') + hfWord(value);
    QString current;
    qsizetype groupEnd = -1; // after the group's last non-empty line
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString line = lines.at(i).trimmed();
        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
            current = line.mid(1, line.size() - 2);
            if (current == group)
                groupEnd = i + 1;
        } else if (current == group) {
            if (line.section(QLatin1Char('='), 0, 0).trimmed() == key) {
                lines[i] = setting;
                return (lines.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8();
            }
            if (!line.isEmpty())
                groupEnd = i + 1;
        }
    }
    if (groupEnd >= 0) {
        lines.insert(groupEnd, setting);
    } else {
        if (!lines.isEmpty() && !lines.last().trimmed().isEmpty())
            lines.append(QString());
        lines << QLatin1Char('[') + group + QLatin1Char(']') << setting;
    }
    return (lines.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8();
}

} // namespace FileManagerHiddenFiles
