#include "sdk/SdkProbe.h"

#include "sdk/SdkScan.h"

namespace {

QString probeParent(const QString &path)
{
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    if (slash <= 0)
        return slash == 0 ? QStringLiteral("/") : QString();
    return path.left(slash);
}

} // namespace

namespace SdkProbe {

const QString &recordFunction()
{
    // Called quoted ("\__tessaran_rec"), so no alias takes it over; defined with "function", whose
    // name no alias expands either. It prints the record itself: a value captured only to be
    // escaped would cost the shell a fork, and a fork of an interactive shell is slow.
    static const QString text = QStringLiteral(
        R"sh(function __tessaran_rec { local r=$2; r=${r//\\/\\\\}; r=${r//$'\n'/\\n}; printf '\n%s %s\n' "$1" "$r"; })sh");
    return text;
}

const QString &script()
{
    // Runs in an interactive shell after the user's rc files. The system's java and python3 are
    // only stubs where the developer-tools switch (xcode-select, java_home) exists; elsewhere they
    // are asked for their versions like any other. The commands are named quoted
    // ("\node"), which no alias expands (a user's alias stays out; functions still run). Every
    // value goes through the record helper, so a line feed in a PATH or in a tool's answer
    // cannot start a record of its own.
    static const QString text = recordFunction() + QStringLiteral(R"sh(
for t in java node python3 go ruby dotnet; do \__tessaran_rec "@@cmd $t" "$(command -v $t 2>/dev/null)"; done
\__tessaran_rec '@@env JAVA_HOME' "$JAVA_HOME"
if [ -e /usr/libexec/java_home ]; then \__tessaran_rec '@@env java_home' "$(/usr/libexec/java_home 2>/dev/null)"; else \__tessaran_rec '@@env java_home' ''; fi
if [ -n "$JAVA_HOME" ] || { [ -e /usr/libexec/java_home ] && /usr/libexec/java_home >/dev/null 2>&1; } || { [ ! -e /usr/libexec/java_home ] && command -v java >/dev/null 2>&1; }; then \__tessaran_rec '@@ver java' "$(\java -version 2>&1 | head -1)"; fi
command -v node >/dev/null 2>&1 && \__tessaran_rec '@@ver node' "$(\node --version 2>&1 | head -1)"
p=$(command -v python3 2>/dev/null); if [ -n "$p" ] && { [ "$p" != /usr/bin/python3 ] || [ ! -e /usr/bin/xcode-select ] || xcode-select -p >/dev/null 2>&1; }; then \__tessaran_rec '@@ver python3' "$(\python3 --version 2>&1 | head -1)"; fi
command -v go >/dev/null 2>&1 && \__tessaran_rec '@@ver go' "$(\go version 2>&1 | head -1)"
command -v ruby >/dev/null 2>&1 && \__tessaran_rec '@@ver ruby' "$(\ruby --version 2>&1 | head -1)"
command -v dotnet >/dev/null 2>&1 && \__tessaran_rec '@@ver dotnet' "$(\dotnet --version 2>&1 | head -1)"
true)sh");
    return text;
}

QStringList records(const QString &output)
{
    QStringList out;
    for (QString line : output.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        if (!line.isEmpty())
            out.append(line);
    }
    return out;
}

QString unescape(const QString &value)
{
    if (!value.contains(QLatin1Char('\\')))
        return value;
    QString out;
    out.reserve(value.size());
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar c = value.at(i);
        if (c == QLatin1Char('\\') && i + 1 < value.size()) {
            const QChar next = value.at(i + 1);
            if (next == QLatin1Char('\\') || next == QLatin1Char('n')) {
                out.append(next == QLatin1Char('n') ? QChar(QLatin1Char('\n')) : next);
                ++i;
                continue;
            }
        }
        out.append(c);
    }
    return out;
}

Result parse(const QString &output)
{
    Result result;
    for (const QString &line : records(output)) {
        if (!line.startsWith(marker))
            continue;
        const QString rest = line.mid(marker.size());
        const qsizetype first = rest.indexOf(QLatin1Char(' '));
        if (first < 0)
            continue;
        const QString key = rest.left(first);
        const qsizetype second = rest.indexOf(QLatin1Char(' '), first + 1);
        const QString name = second < 0 ? rest.mid(first + 1) : rest.mid(first + 1, second - first - 1);
        const QString value = second < 0 ? QString() : unescape(SdkScan::trimBlanks(rest.mid(second + 1)));
        if (key == QLatin1String("cmd")) {
            const auto lang = SdkLanguages::fromCommand(name);
            if (!lang)
                continue;
            result.active[*lang].path = value.isEmpty() ? std::nullopt : std::optional<QString>(value);
        } else if (key == QLatin1String("ver")) {
            const auto lang = SdkLanguages::fromCommand(name);
            if (!lang || value.isEmpty())
                continue;
            result.active[*lang].versionLine = value;
        } else if (key == QLatin1String("env")) {
            const std::optional<QString> v = value.isEmpty() ? std::nullopt : std::optional<QString>(value);
            if (name == QLatin1String("JAVA_HOME"))
                result.javaHome = v;
            else if (name == QLatin1String("java_home"))
                result.javaHomeDefault = v;
        }
    }
    return result;
}

std::optional<SdkInstall> activeInstall(SdkLanguage lang, const Result &result,
                                        const QList<SdkInstall> &installs,
                                        const std::function<QString(const QString &)> &resolve)
{
    const auto entry = result.active.constFind(lang);
    const std::optional<QString> path = entry != result.active.constEnd() ? entry->path : std::nullopt;
    if (lang == SdkLanguage::java) {
        std::optional<QString> candidate;
        if (path && resolve(*path) != QLatin1String("/usr/bin/java"))
            candidate = probeParent(probeParent(resolve(*path)));
        else
            candidate = result.javaHome ? result.javaHome : result.javaHomeDefault;
        if (!candidate)
            return std::nullopt;
        const QString target = resolve(*candidate);
        for (const SdkInstall &install : installs)
            if (resolve(install.home) == target)
                return install;
        return std::nullopt;
    }
    if (!path)
        return std::nullopt;
    const QString r = resolve(*path);
    const QString d = probeParent(r);
    // A distribution's versions share /usr/bin; there the install is the command itself.
    for (const SdkInstall &install : installs)
        if (resolve(install.home) == r)
            return install;
    for (const SdkInstall &install : installs)
        if (resolve(install.binDir) == d || r.startsWith(resolve(install.home) + QLatin1Char('/')))
            return install;
    const QString unresolvedParent = probeParent(*path);
    for (const SdkInstall &install : installs)
        if (resolve(install.binDir) == unresolvedParent)
            return install;
    return std::nullopt;
}

std::optional<QString> versionOf(const QString &versionLine)
{
    for (const QString &token : versionLine.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        if (!token.at(0).isNumber() && !token.startsWith(QLatin1Char('v')) && !token.startsWith(QLatin1Char('"')) &&
            !token.startsWith(QLatin1String("go")))
            continue;
        QString word = token;
        while (word.startsWith(QLatin1Char('"')))
            word.remove(0, 1);
        const QList<qint64> parts = SdkVersion::parts(word);
        if (parts.isEmpty())
            continue;
        QStringList written;
        for (qint64 part : parts)
            written.append(QString::number(part));
        return written.join(QLatin1Char('.'));
    }
    return std::nullopt;
}

std::optional<SdkInstall> installFromActive(SdkLanguage lang, const Result &result,
                                            const std::function<QString(const QString &)> &resolve)
{
    const auto entry = result.active.constFind(lang);
    if (entry == result.active.constEnd() || !entry->path || !entry->versionLine)
        return std::nullopt;
    const QString command = resolve(*entry->path);
    const std::optional<QString> version = versionOf(*entry->versionLine);
    if (!version || !command.startsWith(QLatin1Char('/')))
        return std::nullopt;
    const QString bin = probeParent(command);
    if (lang == SdkLanguage::java) {
        // The system's java stub names no JDK of its own.
        if (command == QLatin1String("/usr/bin/java"))
            return std::nullopt;
        const QString home = probeParent(bin);
        return SdkInstall{lang, *version, QStringLiteral("PATH"), SdkTool::path, home, bin, std::nullopt};
    }
    return SdkInstall{lang, *version, QStringLiteral("PATH"), SdkTool::path, command, bin, std::nullopt};
}

} // namespace SdkProbe
