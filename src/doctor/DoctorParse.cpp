#include "doctor/DoctorParse.h"

#include "sdk/SdkProbe.h"
#include "sdk/SdkScan.h"

#include <QHash>
#include <QRegularExpression>

#include <limits>

namespace {

bool drIsBlank(QChar c)
{
    return c == QLatin1Char('\t') || c.category() == QChar::Separator_Space;
}

QStringList drWords(const QString &text)
{
    QStringList out;
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n) {
        while (i < n && drIsBlank(text.at(i)))
            ++i;
        const qsizetype start = i;
        while (i < n && !drIsBlank(text.at(i)))
            ++i;
        if (i > start)
            out << text.mid(start, i - start);
    }
    return out;
}

std::optional<QString> drNonEmpty(const QString &text)
{
    return text.isEmpty() ? std::nullopt : std::optional<QString>(text);
}

bool drStartsWithDigit(const QString &text, qsizetype at)
{
    return text.size() > at && text.at(at) >= QLatin1Char('0') && text.at(at) <= QLatin1Char('9');
}

} // namespace

namespace DoctorProbe {

const QString &script()
{
    // Every value goes through the SDK probe's record helper, so a line feed in $PATH cannot
    // start a record of its own (a forged "@@dr tool git …").
    static const QString text = SdkProbe::recordFunction() + QStringLiteral(R"sh(
\__tessaran_rec '@@dr shell' "$SHELL"
\__tessaran_rec '@@dr path' "$PATH"
\__tessaran_rec '@@dr ulimit' "$(ulimit -n)"
\__tessaran_rec '@@dr omz' "$ZSH"
for t in git brew docker podman colima orbctl gpg ssh-add cc make; do \__tessaran_rec "@@dr tool $t" "$(command -v $t 2>/dev/null)"; done)sh");
    return text;
}

} // namespace DoctorProbe

namespace DoctorParse {

std::optional<qint64> number(const QString &text)
{
    if (text.isEmpty())
        return std::nullopt;
    qsizetype i = 0;
    if (text.at(0) == QLatin1Char('+') || text.at(0) == QLatin1Char('-'))
        ++i;
    if (i == text.size())
        return std::nullopt;
    for (qsizetype j = i; j < text.size(); ++j)
        if (text.at(j) < QLatin1Char('0') || text.at(j) > QLatin1Char('9'))
            return std::nullopt;
    bool ok = false;
    // A leading "+" is ours to drop; toLongLong reports overflow as failure.
    const qint64 value = (text.at(0) == QLatin1Char('+') ? text.mid(1) : text).toLongLong(&ok, 10);
    return ok ? std::optional<qint64>(value) : std::nullopt;
}

DoctorProbe::Result probe(const QString &output)
{
    static const QString lead = DoctorProbe::marker + QLatin1Char(' ');
    DoctorProbe::Result result;
    for (const QString &line : SdkProbe::records(output)) {
        if (!line.startsWith(lead))
            continue;
        const QString rest = line.mid(lead.size());
        const qsizetype blank = rest.indexOf(QLatin1Char(' '));
        const QString key = blank < 0 ? rest : rest.left(blank);
        const QString value = blank < 0 ? QString() : SdkScan::trimBlanks(rest.mid(blank + 1));
        if (key == QLatin1String("shell")) {
            result.shell = drNonEmpty(SdkProbe::unescape(value));
        } else if (key == QLatin1String("path")) {
            result.path = SdkProbe::unescape(value).split(QLatin1Char(':'), Qt::SkipEmptyParts);
        } else if (key == QLatin1String("ulimit")) {
            result.ulimit = drNonEmpty(SdkProbe::unescape(value));
        } else if (key == QLatin1String("omz")) {
            result.ohMyZsh = drNonEmpty(SdkProbe::unescape(value));
        } else if (key == QLatin1String("tool")) {
            const qsizetype split = value.indexOf(QLatin1Char(' '));
            if (split <= 0)
                continue;
            const QString name = value.left(split);
            const QString path = SdkProbe::unescape(value.mid(split + 1));
            if (path.startsWith(QLatin1Char('/')))
                result.tools.insert(name, path);
        }
    }
    return result;
}

std::optional<DoctorMaxfiles> maxfiles(const QString &output)
{
    for (const QString &line : SdkScan::lines(output)) {
        const QStringList w = drWords(line);
        if (w.size() < 3 || w.at(0) != QLatin1String("maxfiles"))
            continue;
        return DoctorMaxfiles{number(w.at(1)), number(w.at(2)), w.at(2) == QLatin1String("unlimited")};
    }
    return std::nullopt;
}

std::optional<qint64> ulimit(const std::optional<QString> &text)
{
    if (!text)
        return std::nullopt;
    const QString t = text->trimmed();
    if (t.isEmpty())
        return std::nullopt;
    if (t == QLatin1String("unlimited"))
        return std::numeric_limits<qint64>::max();
    return number(t);
}

int nonBlankLines(const QString &output)
{
    int count = 0;
    for (const QString &line : SdkScan::lines(output))
        if (!SdkScan::trimBlanks(line).isEmpty())
            ++count;
    return count;
}

QStringList brewDoctorWarnings(const QString &output)
{
    static const QString prefix = QStringLiteral("Warning:");
    QStringList warnings;
    for (const QString &line : SdkScan::lines(output))
        if (line.startsWith(prefix))
            warnings << SdkScan::trimBlanks(line.mid(prefix.size()));
    return warnings;
}

std::optional<QString> gitVersion(const QString &line)
{
    static const QString prefix = QStringLiteral("git version ");
    const QString t = line.trimmed();
    if (!t.startsWith(prefix))
        return std::nullopt;
    return t.mid(prefix.size());
}

std::optional<QString> xcrunVersion(const QString &line)
{
    static const QString prefix = QStringLiteral("xcrun version ");
    const QString t = line.trimmed();
    if (!t.startsWith(prefix))
        return std::nullopt;
    QString v = t.mid(prefix.size());
    while (v.endsWith(QLatin1Char('.')))
        v.chop(1);
    return v;
}

std::optional<QString> sshKeyType(const QString &keyText)
{
    const QStringList w = drWords(keyText);
    if (w.isEmpty())
        return std::nullopt;
    const QString &first = w.first();
    if (first == QLatin1String("ssh-ed25519"))
        return QStringLiteral("Ed25519");
    if (first == QLatin1String("ssh-rsa"))
        return QStringLiteral("RSA");
    if (first == QLatin1String("ecdsa-sha2-nistp256") || first == QLatin1String("ecdsa-sha2-nistp384") ||
        first == QLatin1String("ecdsa-sha2-nistp521"))
        return QStringLiteral("ECDSA");
    if (first == QLatin1String("sk-ssh-ed25519@openssh.com"))
        return QStringLiteral("Ed25519-SK (donanım)");
    if (first == QLatin1String("sk-ecdsa-sha2-nistp256@openssh.com"))
        return QStringLiteral("ECDSA-SK (donanım)");
    if (first == QLatin1String("ssh-dss"))
        return QStringLiteral("DSA");
    return std::nullopt;
}

std::optional<int> sshAgentKeyCount(int status, const QString &output)
{
    if (status == 1)
        return 0;
    if (status == 0)
        return static_cast<int>(SdkScan::lines(output).size());
    return std::nullopt;
}

std::optional<QString> version(const std::optional<QString> &line)
{
    if (!line)
        return std::nullopt;
    const QString &text = *line;
    const qsizetype open = text.indexOf(QLatin1Char('"'));
    if (open >= 0) {
        const qsizetype close = text.indexOf(QLatin1Char('"'), open + 1);
        if (close >= 0)
            return text.mid(open + 1, close - open - 1);
    }
    for (QString word : drWords(text)) {
        if (word.startsWith(QLatin1Char('v')) && drStartsWithDigit(word, 1))
            word = word.mid(1);
        if (word.startsWith(QLatin1String("go")) && drStartsWithDigit(word, 2))
            word = word.mid(2);
        if (drStartsWithDigit(word, 0) && word.contains(QLatin1Char('.')))
            return word;
    }
    return std::nullopt;
}

} // namespace DoctorParse

namespace DoctorParse {

std::optional<QString> shellVersion(const QString &line)
{
    static const QRegularExpression version(QStringLiteral("(?:^|[\\s,])(\\d+\\.\\d+(?:\\.\\d+)*)"));
    const QRegularExpressionMatch m = version.match(line);
    if (!m.hasMatch())
        return std::nullopt;
    return m.captured(1);
}

std::optional<QString> osReleaseName(const QString &text)
{
    QHash<QString, QString> values;
    for (const QString &raw : text.split(QLatin1Char('\n'))) {
        const QString line = raw.trimmed();
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (line.startsWith(QLatin1Char('#')) || eq <= 0)
            continue;
        QString value = line.mid(eq + 1);
        if (value.size() >= 2 && (value.front() == QLatin1Char('"') || value.front() == QLatin1Char('\'')) &&
            value.back() == value.front()) {
            const QChar quote = value.front();
            value = value.mid(1, value.size() - 2);
            if (quote == QLatin1Char('"')) {
                QString plain;
                for (qsizetype i = 0; i < value.size(); ++i) {
                    if (value.at(i) == QLatin1Char('\\') && i + 1 < value.size())
                        ++i;
                    plain.append(value.at(i));
                }
                value = plain;
            }
        }
        values.insert(line.left(eq), value.trimmed());
    }
    for (const char *key : {"PRETTY_NAME", "NAME"})
        if (const QString v = values.value(QLatin1String(key)); !v.isEmpty())
            return v;
    return std::nullopt;
}

std::optional<QString> containerVersion(const QString &line)
{
    // "Docker version 28.2.2, build e6534b4", "podman version 4.3.1"
    const QStringList words = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    const qsizetype at = words.indexOf(QStringLiteral("version"));
    if (at < 0 || at + 1 >= words.size())
        return std::nullopt;
    QString version = words.at(at + 1);
    while (version.endsWith(QLatin1Char(',')))
        version.chop(1);
    if (version.isEmpty() || !version.at(0).isDigit())
        return std::nullopt;
    return version;
}

} // namespace DoctorParse
