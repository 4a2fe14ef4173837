#include "files/engine/PathResolver.h"

#include "platform/FileSystem.h"
#include "shared/TurkishText.h"

#include <QProcessEnvironment>
#include <QUrl>

const QList<HomeFolderName> &homeFolderNames()
{
    static const QList<HomeFolderName> names = {
        {QStringLiteral("Desktop"), QStringLiteral("Masaüstü"),
         {QStringLiteral("masaüstü"), QStringLiteral("masaustu"), QStringLiteral("desktop")},
         QStringLiteral("DESKTOP")},
        {QStringLiteral("Documents"), QStringLiteral("Belgeler"),
         {QStringLiteral("belgeler"), QStringLiteral("documents"), QStringLiteral("belgelerim")},
         QStringLiteral("DOCUMENTS")},
        {QStringLiteral("Downloads"), QStringLiteral("İndirilenler"),
         {QStringLiteral("indirilenler"), QStringLiteral("downloads"), QStringLiteral("i\u0307ndirilenler")},
         QStringLiteral("DOWNLOAD")},
        {QStringLiteral("Pictures"), QStringLiteral("Resimler"),
         {QStringLiteral("resimler"), QStringLiteral("pictures"), QStringLiteral("resimlerim")},
         QStringLiteral("PICTURES")},
        {QStringLiteral("Music"), QStringLiteral("Müzik"),
         {QStringLiteral("müzik"), QStringLiteral("muzik"), QStringLiteral("music"), QStringLiteral("müziğim")},
         QStringLiteral("MUSIC")},
        {QStringLiteral("Videos"), QStringLiteral("Videolar"),
         {QStringLiteral("filmler"), QStringLiteral("movies"), QStringLiteral("videolar"), QStringLiteral("videos")},
         QStringLiteral("VIDEOS")},
        {QStringLiteral("Public"), QStringLiteral("Ortak"), {QStringLiteral("ortak"), QStringLiteral("public")},
         QStringLiteral("PUBLICSHARE")},
    };
    return names;
}

QString homeFolderPath(const HomeFolderName &row, const QString &home, const QMap<QString, QString> &userDirs)
{
    if (const auto it = userDirs.constFind(row.key); it != userDirs.constEnd())
        return *it;
    // xdg-user-dir's rule for a folder the settings leave out: the home folder itself (no such
    // folder), except the desktop, which is "Desktop" in the home folder.
    if (row.key == QLatin1String("DESKTOP"))
        return home + QLatin1Char('/') + row.dir;
    return home;
}

namespace {

// Canonical equivalence: compare composed forms.
bool prSameText(const QString &a, const QString &b)
{
    return a.normalized(QString::NormalizationForm_C) == b.normalized(QString::NormalizationForm_C);
}

bool prIsNameChar(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_');
}

std::optional<QString> prLookup(const QMap<QString, QString> &env, const QString &name)
{
    if (auto it = env.constFind(name); it != env.constEnd())
        return *it;
    if (auto it = env.constFind(name.toUpper()); it != env.constEnd())
        return *it;
    return std::nullopt;
}

} // namespace

namespace PathResolver {

std::optional<QString> resolve(const QString &typed, const QString &home,
                               const QMap<QString, QString> &environment, const QString &current,
                               const QMap<QString, QString> &userDirs, const QString &computerFolder)
{
    QString text = typed.trimmed();
    if (text.size() >= 2
        && ((text.front() == QLatin1Char('"') && text.back() == QLatin1Char('"'))
            || (text.front() == QLatin1Char('\'') && text.back() == QLatin1Char('\''))))
        text = text.mid(1, text.size() - 2);
    if (text.isEmpty())
        return std::nullopt;

    if (text.startsWith(QLatin1String("file://"))) {
        const QUrl url(text, QUrl::StrictMode);
        if (url.isValid() && url.isLocalFile()) {
            // The URL's path, whatever its host: toLocalFile() turns "file://localhost/srv/x"
            // into the network path "//localhost/srv/x".
            QString path = url.path(QUrl::FullyDecoded);
            if (path.isEmpty())
                path = QStringLiteral("/");
            while (path.size() > 1 && path.endsWith(QLatin1Char('/')))
                path.chop(1);
            text = path;
        }
    }
    if (text.contains(QLatin1Char('\\')) && !text.contains(QLatin1Char('/')))
        text.replace(QLatin1Char('\\'), QLatin1Char('/'));

    if (auto known = knownFolder(text, home, userDirs, computerFolder))
        return known;

    text = expandVariables(text, environment, home);
    text = FileSystem::expandHome(text, home);
    if (!text.startsWith(QLatin1Char('/')))
        text = current + (current.endsWith(QLatin1Char('/')) ? QString() : QStringLiteral("/")) + text;
    return normalize(text);
}

std::optional<QString> knownFolder(const QString &text, const QString &home,
                                   const QMap<QString, QString> &userDirs, const QString &computerFolder)
{
    const QString lowered = TurkishText::lower(text);
    static const QStringList homeWords = {QStringLiteral("ev"), QStringLiteral("home"), QStringLiteral("ev klasörü")};
    static const QStringList computerWords = {QStringLiteral("bu mac"), QStringLiteral("this pc"),
                                              QStringLiteral("bilgisayarım"), QStringLiteral("bu bilgisayar")};
    const auto inList = [&](const QStringList &list) {
        return std::any_of(list.begin(), list.end(), [&](const QString &w) { return prSameText(w, lowered); });
    };
    if (inList(homeWords))
        return home;
    if (inList(computerWords))
        return computerFolder;
    for (const HomeFolderName &row : homeFolderNames()) {
        if (inList(row.aliases) || prSameText(TurkishText::lower(row.title), lowered))
            return homeFolderPath(row, home, userDirs);
    }
    return std::nullopt;
}

QString expandVariables(const QString &text, const QMap<QString, QString> &environment, const QString &home)
{
    QMap<QString, QString> env = environment;
    for (const char *name : {"HOME", "USERPROFILE", "HOMEPATH"})
        if (!env.contains(QLatin1String(name)))
            env.insert(QLatin1String(name), home);

    QString out;
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('%')) {
            const qsizetype close = text.indexOf(QLatin1Char('%'), i + 1);
            if (close > i + 1) {
                const QString name = text.mid(i + 1, close - i - 1);
                if (std::all_of(name.begin(), name.end(), prIsNameChar)) {
                    if (auto value = prLookup(env, name)) {
                        out += *value;
                        i = close + 1;
                        continue;
                    }
                }
            }
            out += c;
            ++i;
            continue;
        }
        if (c == QLatin1Char('$')) {
            if (i + 1 < n && text.at(i + 1) == QLatin1Char('{')) {
                const qsizetype close = text.indexOf(QLatin1Char('}'), i + 2);
                if (close >= 0) {
                    if (auto value = prLookup(env, text.mid(i + 2, close - i - 2))) {
                        out += *value;
                        i = close + 1;
                        continue;
                    }
                }
            } else {
                qsizetype end = i + 1;
                while (end < n && prIsNameChar(text.at(end)))
                    ++end;
                if (end > i + 1) {
                    if (auto value = prLookup(env, text.mid(i + 1, end - i - 1))) {
                        out += *value;
                        i = end;
                        continue;
                    }
                }
            }
            out += c;
            ++i;
            continue;
        }
        out += c;
        ++i;
    }
    return out;
}

QString normalize(const QString &path)
{
    QStringList parts;
    for (const QString &component : path.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        if (component == QLatin1String("."))
            continue;
        if (component == QLatin1String("..")) {
            if (!parts.isEmpty())
                parts.removeLast();
            continue;
        }
        parts.append(component);
    }
    return QLatin1Char('/') + parts.join(QLatin1Char('/'));
}

QMap<QString, QString> processEnvironment()
{
    QMap<QString, QString> env;
    const QProcessEnvironment system = QProcessEnvironment::systemEnvironment();
    for (const QString &key : system.keys())
        env.insert(key, system.value(key));
    return env;
}

} // namespace PathResolver

namespace Breadcrumbs {

QList<Crumb> crumbs(const QString &folder, const QString &home, const QString &rootName,
                    const QMap<QString, QString> &volumeNames, const QMap<QString, QString> &userDirs)
{
    const QString p = PathResolver::normalize(folder);
    const QString h = PathResolver::normalize(home);
    QList<Crumb> out;
    const auto appendRest = [&](const QString &rest, bool translateFirst) {
        bool first = true;
        for (const QString &component : rest.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
            const QString &previous = out.back().path;
            const QString path = (previous == QLatin1String("/") ? QString() : previous) + QLatin1Char('/') + component;
            out.append({translateFirst && first ? localizedFolderName(component, h, userDirs) : component, path});
            first = false;
        }
    };

    if (p == h || p.startsWith(h + QLatin1Char('/'))) {
        out.append({QStringLiteral("Ev"), h});
        appendRest(p.mid(h.size()), true);
        return out;
    }

    QString base;
    for (auto it = volumeNames.constBegin(); it != volumeNames.constEnd(); ++it) {
        const QString &candidate = it.key();
        if ((p == candidate || p.startsWith(candidate + QLatin1Char('/'))) && candidate.size() > base.size())
            base = candidate;
    }
    if (!base.isEmpty() && base != QLatin1String("/")) {
        out.append({volumeNames.value(base), base});
        appendRest(p.mid(base.size()), false);
        return out;
    }

    out.append({rootName, QStringLiteral("/")});
    appendRest(p, false);
    return out;
}

QString localizedFolderName(const QString &dir, const QString &home, const QMap<QString, QString> &userDirs)
{
    for (const HomeFolderName &row : homeFolderNames()) {
        // Only the folder the settings name (or the rule for a missing entry gives) is the standard
        // one: a folder with the usual English name elsewhere is an ordinary folder.
        const QString folder = PathResolver::normalize(homeFolderPath(row, home, userDirs));
        if (folder != PathResolver::normalize(home) && folder == PathResolver::normalize(home + QLatin1Char('/') + dir))
            return row.title;
    }
    return dir;
}

} // namespace Breadcrumbs
