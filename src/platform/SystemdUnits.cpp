#include "platform/SystemdUnits.h"

#include "platform/FileSystem.h"
#include "platform/SettingsFile.h"

#include <QDir>
#include <QFileInfo>
#include <QMap>
#include <QRegularExpression>
#include <QSet>
#include <algorithm>

namespace {

// Unit files are a few hundred bytes; past this the file is not read.
constexpr qint64 kUnitFileLimit = 512 * 1024;

QStringList unitNames(const QString &folder)
{
    QStringList names = QDir(folder).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot, QDir::NoSort);
    std::sort(names.begin(), names.end());
    return names;
}

QString linkTarget(const QString &path)
{
    return QFileInfo(path).symLinkTarget();
}

bool isMask(const QString &path)
{
    const QFileInfo info(path);
    return (info.isSymLink() && info.symLinkTarget() == QLatin1String("/dev/null")) ||
           info.canonicalFilePath() == QLatin1String("/dev/null");
}

// "foo@bar.service" is started from "foo@.service".
QString templateOf(const QString &name)
{
    const qsizetype at = name.indexOf(u'@');
    const qsizetype dot = name.lastIndexOf(u'.');
    if (at < 0 || dot < at)
        return {};
    return name.left(at + 1) + name.mid(dot);
}

} // namespace

std::optional<SystemdUnit> SystemdUnit::parse(const QByteArray &bytes)
{
    SystemdUnit unit;
    QString section;
    bool sawSection = false;
    bool haveExec = false;
    QString pending; // a line continued with a trailing backslash
    for (const QByteArray &raw : bytes.split('\n')) {
        QString line = QString::fromUtf8(raw).trimmed();
        if (!pending.isEmpty()) {
            line = pending + u' ' + line;
            pending.clear();
        }
        if (line.endsWith(u'\\')) {
            pending = line.chopped(1).trimmed();
            continue;
        }
        if (line.isEmpty() || line.startsWith(u'#') || line.startsWith(u';'))
            continue;
        if (line.startsWith(u'[') && line.endsWith(u']')) {
            section = line.mid(1, line.size() - 2);
            sawSection = true;
            if (section == QLatin1String("Path"))
                unit.watchesPaths = true;
            continue;
        }
        const qsizetype eq = line.indexOf(u'=');
        if (eq <= 0)
            continue;
        const QString key = line.left(eq).trimmed();
        const QString value = line.mid(eq + 1).trimmed();
        if (section == QLatin1String("Unit") && key == QLatin1String("Description")) {
            unit.description = value;
        } else if (section == QLatin1String("Service") && key == QLatin1String("ExecStart")) {
            if (value.isEmpty()) { // an empty assignment resets the list
                unit.execStart.clear();
                haveExec = false;
            } else if (!haveExec) {
                qsizetype i = 0;
                while (i < value.size() && QStringLiteral("-@:+!").contains(value.at(i)))
                    ++i;
                unit.execStart = splitCommand(value.mid(i));
                haveExec = !unit.execStart.isEmpty();
            }
        } else if (section == QLatin1String("Service") && key == QLatin1String("Restart")) {
            unit.restarts = !value.isEmpty() && value != QLatin1String("no");
        } else if (section == QLatin1String("Install") &&
                   (key == QLatin1String("WantedBy") || key == QLatin1String("RequiredBy"))) {
            unit.wantedBy += value.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
        } else if (section == QLatin1String("Timer")) {
            if (key == QLatin1String("OnCalendar"))
                unit.calendar = unit.calendar || !value.isEmpty();
            else if (key == QLatin1String("OnBootSec") || key == QLatin1String("OnStartupSec"))
                unit.atBoot = true;
            else if ((key == QLatin1String("OnUnitActiveSec") || key == QLatin1String("OnUnitInactiveSec")) &&
                     !unit.interval)
                unit.interval = timeSpan(value);
            else if (key == QLatin1String("Unit"))
                unit.unit = value;
        } else if ((section == QLatin1String("Socket") || section == QLatin1String("Path")) &&
                   key == QLatin1String("Service")) {
            unit.unit = value;
        } else if (section == QLatin1String("Path") && key == QLatin1String("Unit")) {
            unit.unit = value;
        }
    }
    if (!sawSection)
        return std::nullopt;
    return unit;
}

std::optional<qint64> SystemdUnit::timeSpan(const QString &text)
{
    static const QList<QPair<QString, qint64>> units{
        {QStringLiteral("usec"), 0},   {QStringLiteral("us"), 0},       {QStringLiteral("msec"), 0},
        {QStringLiteral("ms"), 0},     {QStringLiteral("seconds"), 1},  {QStringLiteral("second"), 1},
        {QStringLiteral("sec"), 1},    {QStringLiteral("s"), 1},        {QStringLiteral("minutes"), 60},
        {QStringLiteral("minute"), 60}, {QStringLiteral("min"), 60},    {QStringLiteral("m"), 60},
        {QStringLiteral("hours"), 3600}, {QStringLiteral("hour"), 3600}, {QStringLiteral("hr"), 3600},
        {QStringLiteral("h"), 3600},   {QStringLiteral("days"), 86400}, {QStringLiteral("day"), 86400},
        {QStringLiteral("d"), 86400},  {QStringLiteral("weeks"), 604800}, {QStringLiteral("week"), 604800},
        {QStringLiteral("w"), 604800},
    };
    const QString s = text.simplified().remove(u' ');
    if (s.isEmpty())
        return std::nullopt;
    qint64 total = 0;
    qsizetype i = 0;
    while (i < s.size()) {
        qsizetype j = i;
        while (j < s.size() && s.at(j).isDigit())
            ++j;
        if (j == i || j - i > 12)
            return std::nullopt;
        const qint64 number = s.mid(i, j - i).toLongLong();
        qsizetype k = j;
        while (k < s.size() && s.at(k).isLetter())
            ++k;
        const QString unitText = s.mid(j, k - j);
        qint64 factor = -1;
        if (unitText.isEmpty())
            factor = 1; // a bare number is seconds
        for (const auto &[name, seconds] : units)
            if (unitText == name)
                factor = seconds;
        if (factor < 0)
            return std::nullopt;
        total += number * factor;
        i = k;
    }
    return total;
}

QStringList SystemdUnit::splitCommand(const QString &line)
{
    QStringList words;
    QString current;
    bool inWord = false;
    QChar quote;
    for (qsizetype i = 0; i < line.size(); ++i) {
        const QChar c = line.at(i);
        if (c == u'\\' && i + 1 < line.size()) {
            current += line.at(++i);
            inWord = true;
        } else if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            else
                current += c;
        } else if (c == u'"' || c == u'\'') {
            quote = c;
            inWord = true;
        } else if (c.isSpace()) {
            if (inWord)
                words << current;
            current.clear();
            inWord = false;
        } else {
            current += c;
            inWord = true;
        }
    }
    if (inWord)
        words << current;
    return words;
}

bool SystemdUnitSet::isListedType(const QString &name)
{
    return name.endsWith(QLatin1String(".service")) || name.endsWith(QLatin1String(".timer")) ||
           name.endsWith(QLatin1String(".socket")) || name.endsWith(QLatin1String(".path"));
}

SystemdUnitSet SystemdUnitSet::find(const QStringList &foldersIn, const QString &own, qsizetype configFolders)
{
    // The same folder reached twice (/lib is /usr/lib here) is read once.
    QStringList folders;
    QSet<QString> seen;
    QSet<QString> enabling;
    for (qsizetype i = 0; i < foldersIn.size(); ++i) {
        const QString &folder = foldersIn.at(i);
        if (i < configFolders)
            enabling.insert(folder);
        const QString canonical = QFileInfo(folder).canonicalFilePath();
        if (canonical.isEmpty() || seen.contains(canonical))
            continue;
        seen.insert(canonical);
        folders << folder;
    }
    const QString ownFolder = QDir::cleanPath(own);

    struct Definition
    {
        QString path;
        bool masked = false;
        bool own = false;
    };
    QHash<QString, Definition> defined; // first folder wins
    QMap<QString, Found> listed;
    QHash<QString, QString> linkedFiles; // name -> a link's target outside the folders
    for (const QString &folder : std::as_const(folders)) {
        const bool isOwn = !own.isEmpty() && QDir::cleanPath(folder) == ownFolder;
        for (const QString &name : unitNames(folder)) {
            const QString path = folder + u'/' + name;
            if (name.endsWith(QLatin1String(".wants")) || name.endsWith(QLatin1String(".requires"))) {
                if (!enabling.contains(folder) || !FileSystem::isDirectory(path))
                    continue;
                const QString target = name.left(name.lastIndexOf(u'.'));
                for (const QString &child : unitNames(path)) {
                    if (!isListedType(child))
                        continue;
                    Found &found = listed[child];
                    found.name = child;
                    found.enabled = true;
                    found.own = found.own || isOwn;
                    if (!found.targets.contains(target))
                        found.targets << target;
                    const QString to = linkTarget(path + u'/' + child);
                    if (to.startsWith(u'/') && !linkedFiles.contains(child))
                        linkedFiles.insert(child, to);
                }
                continue;
            }
            if (!isListedType(name) || defined.contains(name))
                continue;
            defined.insert(name, {path, isMask(path), isOwn});
        }
    }

    SystemdUnitSet set;
    for (auto it = defined.constBegin(); it != defined.constEnd(); ++it)
        if (!it->masked)
            set.files.insert(it.key(), it->path);
    for (auto it = defined.constBegin(); it != defined.constEnd(); ++it) {
        if (it->masked) {
            Found &found = listed[it.key()];
            found.name = it.key();
        } else if (it->own && !listed.contains(it.key())) {
            // The user's own disabled unit stays in view while it can be enabled.
            const auto read = SettingsFile::readBounded(it->path, kUnitFileLimit, SettingsFile::Links::follow);
            const auto unit = read.state == SettingsFile::State::read ? SystemdUnit::parse(read.bytes) : std::nullopt;
            if (unit && read.bytes.contains("[Install]"))
                listed[it.key()].name = it.key();
        }
    }
    for (Found &found : listed) {
        const auto definition = defined.constFind(found.name);
        if (definition != defined.constEnd() && definition->masked) {
            found.maskPath = definition->path;
            found.own = found.own || definition->own;
        } else if (definition != defined.constEnd()) {
            found.file = definition->path;
            found.own = found.own || definition->own;
        } else if (const QString base = templateOf(found.name); !base.isEmpty() && set.files.contains(base)) {
            found.file = set.files.value(base);
        } else if (linkedFiles.contains(found.name) && QFileInfo(linkedFiles.value(found.name)).isFile()) {
            found.file = linkedFiles.value(found.name);
        }
        // A masked unit still shows the file it would run, when there is one further down.
        if (found.maskPath && !found.file) {
            for (const QString &folder : std::as_const(folders)) {
                const QString path = folder + u'/' + found.name;
                if (path != *found.maskPath && QFileInfo(path).isFile() && !isMask(path)) {
                    found.file = path;
                    break;
                }
            }
        }
        set.units << found;
    }
    return set;
}

QString SystemdUnit::unescape(const QString &part)
{
    QByteArray out;
    const QByteArray bytes = part.toUtf8();
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const char c = bytes.at(i);
        if (c == '-') {
            out += '/';
        } else if (c == '\\' && i + 3 < bytes.size() && bytes.at(i + 1) == 'x') {
            bool ok = false;
            const int value = bytes.mid(i + 2, 2).toInt(&ok, 16);
            if (ok) {
                out += char(value);
                i += 3;
            } else {
                out += c;
            }
        } else {
            out += c;
        }
    }
    return QString::fromUtf8(out);
}

QString SystemdUnit::expandSpecifiers(const QString &text, const QString &unitName)
{
    if (!text.contains(u'%'))
        return text;
    const qsizetype dot = unitName.lastIndexOf(u'.');
    const QString stem = dot > 0 ? unitName.left(dot) : unitName;
    const qsizetype at = stem.indexOf(u'@');
    const QString prefix = at >= 0 ? stem.left(at) : stem;
    const QString instance = at >= 0 ? stem.mid(at + 1) : QString();
    const qsizetype dash = prefix.lastIndexOf(u'-');
    const QString last = dash >= 0 ? prefix.mid(dash + 1) : prefix;
    const auto withSlash = [](QString path) { return path.startsWith(u'/') ? path : u'/' + path; };
    QString out;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c != u'%' || i + 1 >= text.size()) {
            out += c;
            continue;
        }
        const QChar code = text.at(++i);
        switch (code.unicode()) {
        case '%':
            out += u'%';
            break;
        case 'n':
            out += unitName;
            break;
        case 'N':
            out += stem;
            break;
        case 'p':
            out += prefix;
            break;
        case 'P':
            out += unescape(prefix);
            break;
        case 'i':
            out += instance;
            break;
        case 'I':
            out += unescape(instance);
            break;
        case 'j':
            out += last;
            break;
        case 'J':
            out += unescape(last);
            break;
        case 'f':
            out += withSlash(unescape(at >= 0 ? instance : prefix));
            break;
        default:
            out += u'%';
            out += code;
            break; // one this list does not fill: as written
        }
    }
    return out;
}
