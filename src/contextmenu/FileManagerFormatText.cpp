#include "contextmenu/FileManagerFormat.h"

#include "platform/AppPaths.h"
#include "platform/FileSystem.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <sys/stat.h>

QString fmId(const FmAction &action)
{
    return fmPrefix + QString::number(action.kind) + QLatin1Char('-') + action.key;
}

// --- Quoting ------------------------------------------------------------------------------

// One argument of a desktop entry's Exec line: quoted when it holds a reserved character, "%"
// doubled so no field code is read into it (Nemo too reads "%%" as one "%").
QString fmExecArg(const QString &arg)
{
    static const QString reserved = QStringLiteral(" \t\n\"'\\><~|&;$*?#()`");
    QString text = arg;
    text.replace(QLatin1Char('%'), QStringLiteral("%%"));
    const bool quote =
        text.isEmpty() || std::any_of(text.begin(), text.end(), [](QChar c) { return reserved.contains(c); });
    if (!quote)
        return text;
    QString out = QStringLiteral("\"");
    for (const QChar c : text) {
        if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') || c == QLatin1Char('\\'))
            out += QLatin1Char('\\');
        out += c;
    }
    return out + QLatin1Char('"');
}

// The string escapes of a key file, applied after the quoting.
QString fmKeyFileEscape(const QString &value)
{
    QString out;
    for (const QChar c : value) {
        if (c == QLatin1Char('\\'))
            out += QStringLiteral("\\\\");
        else if (c == QLatin1Char('\n'))
            out += QStringLiteral("\\n");
        else if (c == QLatin1Char('\t'))
            out += QStringLiteral("\\t");
        else if (c == QLatin1Char('\r'))
            out += QStringLiteral("\\r");
        else
            out += c;
    }
    return out;
}

// A value of a key file (a title) on one line.
QString fmKeyFileText(const QString &value)
{
    QString out = fmKeyFileEscape(value);
    if (out.startsWith(QLatin1Char(' ')))
        out.replace(0, 1, QStringLiteral("\\s"));
    return out;
}

QStringList fmArgs(const QString &extension, const FmAction &action)
{
    return {
        extension,      QStringLiteral("--kind"), QString::number(action.kind), QStringLiteral("--command"),
        action.command, QStringLiteral("--")};
}

// An Exec value: our arguments quoted, then the file manager's field code.
QString fmExec(const QString &extension, const FmAction &action, const QString &fieldCode)
{
    QStringList parts;
    for (const QString &arg : fmArgs(extension, action))
        parts.append(fmExecArg(arg));
    parts.append(fieldCode);
    return fmKeyFileEscape(parts.join(QLatin1Char(' ')));
}

// POSIX shell and GLib's argument parser read a single-quoted word the same way.
QString fmShellQuote(const QString &arg)
{
    QString out = QStringLiteral("'");
    for (const QChar c : arg) {
        if (c == QLatin1Char('\''))
            out += QStringLiteral("'\\''");
        else
            out += c;
    }
    return out + QLatin1Char('\'');
}

QString fmXml(const QString &text)
{
    QString out = text.toHtmlEscaped();
    out.replace(QLatin1Char('\n'), QStringLiteral("&#10;"));
    out.replace(QLatin1Char('\r'), QStringLiteral("&#13;")); // a parser would read a raw one as "\n"
    return out;
}

// The text with each UTF-16 unit XML 1.0 cannot carry replaced by U+FFFD, one for one, so
// offsets into the one are offsets into the other. XML carries tab, line feed, carriage return
// and everything from U+0020 up but lone surrogates, U+FFFE and U+FFFF; no escape writes the
// others (not even "&#1;").
QString fmXmlReadable(QString text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t u = text.at(i).unicode();
        if (QChar::isHighSurrogate(u) && i + 1 < text.size() &&
            QChar::isLowSurrogate(text.at(i + 1).unicode())) {
            ++i;
            continue;
        }
        if ((u < 0x20 && u != 0x9 && u != 0xA && u != 0xD) || QChar::isSurrogate(u) || u == 0xFFFE ||
            u == 0xFFFF)
            text[i] = QChar(0xFFFD);
    }
    return text;
}

bool fmXmlCarries(const QString &text)
{
    return fmXmlReadable(text) == text;
}

QString fmKeyFileList(const QStringList &values)
{
    QString out;
    for (const QString &value : values)
        out += fmKeyFileEscape(value).replace(QLatin1Char(';'), QStringLiteral("\\;")) + QLatin1Char(';');
    return out;
}

int fmMode(const QString &path)
{
    struct stat st
    {
    };
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
        return -1;
    return int(st.st_mode & 07777);
}

