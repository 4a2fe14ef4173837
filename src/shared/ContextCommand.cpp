#include "shared/ContextCommand.h"

#include "shared/AppIdentity.h"

#include <QHash>
#include <QStringDecoder>
#include <QStringEncoder>
#include <algorithm>
#include <utility>
#include <vector>

namespace {

bool ctxCommandAllowedInQuery(char16_t c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'-' ||
           c == u'_' || c == u'.' || c == u'~' || c == u'/';
}

int ctxCommandHexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// C0, DEL and C1 controls. A NUL ends a path for the system calls that later use it, so
// "…/victim%00/renamed" would name "…/victim"; a line feed splits log lines.
bool ctxCommandHasControl(QStringView text)
{
    return std::any_of(text.begin(), text.end(), [](QChar c) {
        const char16_t u = c.unicode();
        return u < 0x20 || (u >= 0x7F && u <= 0x9F);
    });
}

// Query values by key, in order of appearance; undecodable and "="-less pieces are left out.
using CtxQueryTable = QHash<QString, QStringList>;

std::optional<QByteArray> ctxPercentDecode(QStringView value)
{
    const QByteArray raw = value.toUtf8();
    QByteArray bytes;
    bytes.reserve(raw.size());
    for (qsizetype i = 0; i < raw.size(); ++i) {
        if (raw[i] != '%') {
            bytes.append(raw[i]);
            continue;
        }
        if (i + 2 >= raw.size())
            return std::nullopt;
        const int hi = ctxCommandHexValue(raw[i + 1]);
        const int lo = ctxCommandHexValue(raw[i + 2]);
        if (hi < 0 || lo < 0)
            return std::nullopt;
        bytes.append(static_cast<char>(hi * 16 + lo));
        i += 2;
    }
    return bytes;
}

// Paths and folders that are not UTF-8 are kept, escaped, so the command can be refused whole
// rather than run on the rest of the selection.
bool ctxCommandKeepsRawBytes(QStringView key)
{
    return key == QLatin1String("path") || key == QLatin1String("dir");
}

// nullopt when any key or value holds a control character: the whole command is refused.
std::optional<CtxQueryTable> ctxCommandQueryTable(const QString &query)
{
    CtxQueryTable table;
    const QStringList pieces = query.split(QLatin1Char('&'), Qt::SkipEmptyParts);
    for (const QString &piece : pieces) {
        const qsizetype eq = piece.indexOf(QLatin1Char('='));
        if (ctxCommandHasControl(piece))
            return std::nullopt;
        if (eq < 0)
            continue;
        auto value = ContextCommand::decodeQueryValue(QStringView(piece).mid(eq + 1));
        if (!value && ctxCommandKeepsRawBytes(QStringView(piece).left(eq)))
            if (const auto bytes = ctxPercentDecode(QStringView(piece).mid(eq + 1)))
                value = ContextCommand::textForNativePath(*bytes);
        if (!value)
            continue;
        if (ctxCommandHasControl(*value))
            return std::nullopt;
        table[piece.left(eq)].append(*value);
    }
    return table;
}

// The first value of a key; a first value that is empty counts as missing.
std::optional<QString> ctxCommandFirst(const CtxQueryTable &table, const QString &key)
{
    const auto it = table.constFind(key);
    if (it == table.constEnd() || it->isEmpty() || it->first().isEmpty())
        return std::nullopt;
    return it->first();
}

std::optional<QString> ctxCommandFolder(const CtxQueryTable &table)
{
    auto dir = ctxCommandFirst(table, QStringLiteral("dir"));
    if (!dir || !dir->startsWith(QLatin1Char('/')))
        return std::nullopt;
    return dir;
}

QStringList ctxCommandPaths(const CtxQueryTable &table)
{
    QStringList paths;
    for (const QString &path : table.value(QStringLiteral("path")))
        if (path.startsWith(QLatin1Char('/')))
            paths.append(path);
    return paths;
}

} // namespace

ContextCommand ContextCommand::withDir(Kind kind, const QString &dir)
{
    ContextCommand c(kind);
    c.m_dir = dir;
    return c;
}

ContextCommand ContextCommand::withPaths(Kind kind, const QStringList &paths)
{
    ContextCommand c(kind);
    c.m_paths = paths;
    return c;
}

ContextCommand ContextCommand::makeNew(const QString &type, const QString &dir)
{
    ContextCommand c(Kind::New);
    c.m_type = type;
    c.m_dir = dir;
    return c;
}

ContextCommand ContextCommand::openWith(const std::optional<QString> &app, const QStringList &paths)
{
    ContextCommand c(Kind::OpenWith);
    c.m_app = app;
    c.m_paths = paths;
    return c;
}

ContextCommand ContextCommand::terminal(const QString &dir)
{
    return withDir(Kind::Terminal, dir);
}

ContextCommand ContextCommand::openInFiles(const QStringList &paths)
{
    return withPaths(Kind::OpenInFiles, paths);
}

ContextCommand ContextCommand::vscode(const QStringList &paths)
{
    return withPaths(Kind::VSCode, paths);
}

ContextCommand ContextCommand::copyPath(const QStringList &paths)
{
    return withPaths(Kind::CopyPath, paths);
}

ContextCommand ContextCommand::cut(const QStringList &paths)
{
    return withPaths(Kind::Cut, paths);
}

ContextCommand ContextCommand::paste(const QString &dir)
{
    return withDir(Kind::Paste, dir);
}

ContextCommand ContextCommand::setHidden(bool show)
{
    ContextCommand c(Kind::SetHidden);
    c.m_show = show;
    return c;
}

ContextCommand ContextCommand::settings()
{
    return ContextCommand(Kind::Settings);
}

const QString &ContextCommand::scheme()
{
    static const QString value = AppIdentity::urlScheme;
    return value;
}

QString ContextCommand::host() const
{
    switch (m_kind) {
    case Kind::New:
        return QStringLiteral("new");
    case Kind::OpenWith:
        return QStringLiteral("openwith");
    case Kind::Terminal:
        return QStringLiteral("terminal");
    case Kind::OpenInFiles:
        return QStringLiteral("files");
    case Kind::VSCode:
        return QStringLiteral("vscode");
    case Kind::CopyPath:
        return QStringLiteral("copypath");
    case Kind::Cut:
        return QStringLiteral("cut");
    case Kind::Paste:
        return QStringLiteral("paste");
    case Kind::SetHidden:
        return QStringLiteral("hidden");
    case Kind::Settings:
        return QStringLiteral("settings");
    }
    return {};
}

QString ContextCommand::encodeQueryValue(const QString &value)
{
    // Escaped bytes of a path that is not UTF-8 go back as themselves; the rest as UTF-8.
    QByteArray bytes;
    bytes.reserve(value.size() * 3);
    qsizetype run = 0;
    const auto flush = [&](qsizetype end) -> bool {
        if (end == run)
            return true;
        QStringEncoder encoder(QStringEncoder::Utf8, QStringConverter::Flag::Stateless);
        bytes += encoder.encode(QStringView(value).mid(run, end - run));
        return !encoder.hasError();
    };
    for (qsizetype i = 0; i < value.size(); ++i) {
        const char16_t u = value.at(i).unicode();
        const bool escapedByte = u >= 0xDC80 && u <= 0xDCFF && (i == 0 || !value.at(i - 1).isHighSurrogate());
        if (!escapedByte)
            continue;
        if (!flush(i))
            return {};
        bytes.append(static_cast<char>(u - 0xDC00));
        run = i + 1;
    }
    if (!flush(value.size()))
        return {};
    QString out;
    out.reserve(bytes.size() * 3);
    static const char hex[] = "0123456789ABCDEF";
    for (const char ch : bytes) {
        const auto byte = static_cast<unsigned char>(ch);
        if (byte < 0x80 && ctxCommandAllowedInQuery(char16_t(byte))) {
            out.append(QLatin1Char(ch));
        } else {
            out.append(QLatin1Char('%'));
            out.append(QLatin1Char(hex[byte >> 4]));
            out.append(QLatin1Char(hex[byte & 0x0F]));
        }
    }
    return out;
}

QString ContextCommand::textForNativePath(const QByteArray &bytes)
{
    QString text;
    text.reserve(bytes.size());
    qsizetype i = 0;
    while (i < bytes.size()) {
        // The longest stretch that decodes cleanly, then one escaped byte.
        qsizetype end = i;
        while (end < bytes.size()) {
            const auto b = static_cast<unsigned char>(bytes[end]);
            int len = b < 0x80 ? 1 : (b >= 0xC2 && b <= 0xDF) ? 2 : (b >= 0xE0 && b <= 0xEF) ? 3 : (b >= 0xF0 && b <= 0xF4) ? 4 : 0;
            if (len == 0 || end + len > bytes.size())
                break;
            QStringDecoder decoder(QStringDecoder::Utf8, QStringConverter::Flag::Stateless);
            const QString one = decoder.decode(bytes.mid(end, len));
            if (decoder.hasError())
                break;
            text += one;
            end += len;
        }
        if (end < bytes.size()) {
            text.append(QChar(char16_t(0xDC00 + static_cast<unsigned char>(bytes[end]))));
            ++end;
        }
        i = end;
    }
    return text;
}

std::optional<QString> ContextCommand::decodeQueryValue(QStringView value)
{
    const auto bytes = ctxPercentDecode(value);
    if (!bytes)
        return std::nullopt;
    QStringDecoder decoder(QStringDecoder::Utf8, QStringConverter::Flag::Stateless);
    QString text = decoder.decode(*bytes);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

bool ContextCommand::holdsEscapedByte(const QString &text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t u = text.at(i).unicode();
        if (u >= 0xDC80 && u <= 0xDCFF && (i == 0 || !text.at(i - 1).isHighSurrogate()))
            return true;
    }
    return false;
}

QString ContextCommand::displayText(const QString &text)
{
    QString shown = text;
    for (qsizetype i = 0; i < shown.size(); ++i) {
        const char16_t u = shown.at(i).unicode();
        if (u >= 0xDC80 && u <= 0xDCFF && (i == 0 || !shown.at(i - 1).isHighSurrogate()))
            shown[i] = QChar(0xFFFD);
    }
    return shown;
}

QString ContextCommand::urlText() const
{
    std::vector<std::pair<QString, QString>> pairs;
    const auto addPaths = [&pairs](const QStringList &paths) {
        for (const QString &path : paths)
            pairs.emplace_back(QStringLiteral("path"), path);
    };
    switch (m_kind) {
    case Kind::New:
        pairs.emplace_back(QStringLiteral("type"), m_type);
        pairs.emplace_back(QStringLiteral("dir"), m_dir);
        break;
    case Kind::OpenWith:
        if (m_app)
            pairs.emplace_back(QStringLiteral("app"), *m_app);
        addPaths(m_paths);
        break;
    case Kind::Terminal:
    case Kind::Paste:
        pairs.emplace_back(QStringLiteral("dir"), m_dir);
        break;
    case Kind::OpenInFiles:
    case Kind::VSCode:
    case Kind::CopyPath:
    case Kind::Cut:
        addPaths(m_paths);
        break;
    case Kind::SetHidden:
        pairs.emplace_back(QStringLiteral("show"), m_show ? QStringLiteral("1") : QStringLiteral("0"));
        break;
    case Kind::Settings:
        break;
    }
    QString text = scheme() + QStringLiteral("://") + host();
    for (size_t i = 0; i < pairs.size(); ++i) {
        text += (i == 0 ? QLatin1Char('?') : QLatin1Char('&'));
        text += pairs[i].first + QLatin1Char('=') + encodeQueryValue(pairs[i].second);
    }
    return text;
}

QString ContextCommand::urlText(const std::optional<QString> &token) const
{
    QString text = urlText();
    if (!token || token->isEmpty())
        return text;
    text += text.contains(QLatin1Char('?')) ? QLatin1Char('&') : QLatin1Char('?');
    text += QStringLiteral("t=") + encodeQueryValue(*token);
    return text;
}

QUrl ContextCommand::url() const
{
    return QUrl::fromEncoded(urlText().toUtf8(), QUrl::StrictMode);
}

QUrl ContextCommand::url(const std::optional<QString> &token) const
{
    return QUrl::fromEncoded(urlText(token).toUtf8(), QUrl::StrictMode);
}

std::optional<ContextCommand> ContextCommand::parse(const QUrl &url)
{
    return parse(QString::fromUtf8(url.toEncoded()));
}

std::optional<ContextCommand> ContextCommand::parse(const QString &urlText)
{
    return parseExplained(urlText).command;
}

bool ContextCommand::isApplicationReference(const QString &app)
{
    if (app.startsWith(QLatin1Char('/')))
        return app.endsWith(QLatin1String(".app")) || app.endsWith(QLatin1String(".desktop"));
    const qsizetype suffix = QStringLiteral(".desktop").size();
    return app.endsWith(QLatin1String(".desktop")) && app.size() > suffix && !app.contains(QLatin1Char('/')) &&
           !app.startsWith(QLatin1Char('.'));
}

ParsedCommand ContextCommand::parseExplained(const QString &urlText)
{
    auto refused = [](const QString &reason) { return ParsedCommand{std::nullopt, reason, std::nullopt, {}}; };
    auto made = [](ContextCommand command) {
        QStringList used = command.paths();
        used.prepend(command.dir());
        for (const QString &path : std::as_const(used))
            if (ContextCommand::holdsEscapedByte(path))
                return ParsedCommand{std::nullopt,
                                     command.paths().contains(path) ? QStringLiteral("yol UTF-8 değil: path")
                                                                    : QStringLiteral("yol UTF-8 değil: dir"),
                                     std::move(command), path};
        return ParsedCommand{std::move(command), {}, std::nullopt, {}};
    };
    if (urlText.isEmpty())
        return refused(QStringLiteral("boş komut"));
    const auto parts = CommandUrlParts::split(urlText);
    if (!parts)
        return refused(QStringLiteral("adres okunamadı"));
    if (parts->scheme != scheme())
        return refused(QStringLiteral("başka bir şema: ") + parts->scheme);
    if (!parts->host)
        return refused(QStringLiteral("komut adı yok"));
    const QString &host = *parts->host;
    const auto decoded = ctxCommandQueryTable(parts->query);
    if (!decoded)
        return refused(QStringLiteral("denetim karakteri"));
    const CtxQueryTable &table = *decoded;
    const QString noFolder = QStringLiteral("klasör eksik ya da mutlak değil: dir");

    if (host == QLatin1String("new")) {
        const auto type = ctxCommandFirst(table, QStringLiteral("type"));
        if (!type)
            return refused(QStringLiteral("eksik değer: type"));
        const auto dir = ctxCommandFolder(table);
        if (!dir)
            return refused(noFolder);
        return made(makeNew(*type, *dir));
    }
    if (host == QLatin1String("terminal") || host == QLatin1String("paste")) {
        const auto dir = ctxCommandFolder(table);
        if (!dir)
            return refused(noFolder);
        return made(host == QLatin1String("terminal") ? terminal(*dir) : paste(*dir));
    }
    if (host == QLatin1String("hidden"))
        return made(setHidden(ctxCommandFirst(table, QStringLiteral("show")) == QStringLiteral("1")));
    if (host == QLatin1String("settings"))
        return made(settings());

    using Maker = ContextCommand (*)(const QStringList &);
    static const QHash<QString, Maker> pathCommands = {
        {QStringLiteral("files"), &ContextCommand::openInFiles},
        {QStringLiteral("vscode"), &ContextCommand::vscode},
        {QStringLiteral("copypath"), &ContextCommand::copyPath},
        {QStringLiteral("cut"), &ContextCommand::cut},
    };
    const Maker maker = pathCommands.value(host, nullptr);
    if (!maker && host != QLatin1String("openwith"))
        return refused(QStringLiteral("bilinmeyen komut"));
    const QStringList paths = ctxCommandPaths(table);
    if (paths.isEmpty())
        return refused(QStringLiteral("mutlak yol yok: path"));
    if (maker)
        return made(maker(paths));
    const auto app = ctxCommandFirst(table, QStringLiteral("app"));
    if (app && !isApplicationReference(*app))
        return refused(QStringLiteral("uygulama ne .app paketi ne masaüstü girdisi: app"));
    return made(openWith(app, paths));
}

std::optional<CommandUrlParts> CommandUrlParts::split(const QString &urlText)
{
    const qsizetype colon = urlText.indexOf(QLatin1Char(':'));
    if (colon <= 0)
        return std::nullopt;
    for (qsizetype i = 0; i < colon; ++i) {
        const QChar c = urlText[i];
        const bool letter = (c >= QLatin1Char('a') && c <= QLatin1Char('z')) ||
                            (c >= QLatin1Char('A') && c <= QLatin1Char('Z'));
        const bool other = (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('+') ||
                           c == QLatin1Char('-') || c == QLatin1Char('.');
        if (!letter && !(i > 0 && other))
            return std::nullopt;
    }
    CommandUrlParts parts;
    parts.scheme = urlText.left(colon).toLower();

    QStringView rest = QStringView(urlText).mid(colon + 1);
    const qsizetype hash = rest.indexOf(QLatin1Char('#'));
    if (hash >= 0)
        rest = rest.left(hash);
    const qsizetype question = rest.indexOf(QLatin1Char('?'));
    if (question >= 0) {
        parts.query = rest.mid(question + 1).toString();
        rest = rest.left(question);
    }
    if (rest.startsWith(QLatin1String("//"))) {
        QStringView authority = rest.mid(2);
        const qsizetype slash = authority.indexOf(QLatin1Char('/'));
        if (slash >= 0)
            authority = authority.left(slash);
        const qsizetype at = authority.lastIndexOf(QLatin1Char('@'));
        if (at >= 0)
            authority = authority.mid(at + 1);
        const qsizetype port = authority.indexOf(QLatin1Char(':'));
        if (port >= 0)
            authority = authority.left(port);
        if (!authority.isEmpty())
            parts.host = authority.toString().toLower();
    }
    return parts;
}
