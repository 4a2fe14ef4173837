#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>
#include <optional>

// One command from the Finder extension, and its "quorrendel://" URL form. The URL is built and
// read as text so the exact bytes that travel are the ones encoded here; QUrl's tolerant
// normalisation would otherwise repair malformed escapes that must be refused.
struct ParsedCommand;

class ContextCommand
{
public:
    enum class Kind
    {
        New,
        OpenWith,
        Terminal,
        OpenInFiles,
        VSCode,
        CopyPath,
        Cut,
        Paste,
        SetHidden,
        Settings
    };

    static ContextCommand makeNew(const QString &type, const QString &dir);
    static ContextCommand openWith(const std::optional<QString> &app, const QStringList &paths);
    static ContextCommand terminal(const QString &dir);
    static ContextCommand openInFiles(const QStringList &paths);
    static ContextCommand vscode(const QStringList &paths);
    static ContextCommand copyPath(const QStringList &paths);
    static ContextCommand cut(const QStringList &paths);
    static ContextCommand paste(const QString &dir);
    static ContextCommand setHidden(bool show);
    static ContextCommand settings();

    Kind kind() const { return m_kind; }
    const QString &type() const { return m_type; }              // New
    const QString &dir() const { return m_dir; }                // New, Terminal, Paste
    const std::optional<QString> &app() const { return m_app; } // OpenWith: see isApplicationReference
    const QStringList &paths() const { return m_paths; }        // OpenWith and the path commands
    bool show() const { return m_show; }                        // SetHidden

    // The host word that names the command ("new", "openwith", ...).
    QString host() const;

    QString urlText() const;
    QString urlText(const std::optional<QString> &token) const;
    QUrl url() const;
    QUrl url(const std::optional<QString> &token) const;

    static std::optional<ContextCommand> parse(const QString &urlText);
    static std::optional<ContextCommand> parse(const QUrl &url);
    // The command, or why the text is none.
    static ParsedCommand parseExplained(const QString &urlText);
    // An application a command may name: a bundle ("/….app"), or a desktop entry by its file
    // ("/….desktop") or by its ID (a name ending in ".desktop", no folder in it).
    static bool isApplicationReference(const QString &app);

    static const QString &scheme();
    // Percent-encodes a query value: everything but A-Z a-z 0-9 and "-_.~/" as %XX of its UTF-8
    // bytes; a lone U+DC80…U+DCFF (see textForNativePath) as the one byte it stands for. Other
    // text that is not valid UTF-16 encodes as empty.
    static QString encodeQueryValue(const QString &value);
    // A path's bytes as text whose URL carries exactly those bytes: UTF-8 decodes as usual, each
    // byte that is not part of valid UTF-8 becomes the lone surrogate U+DC00 + byte.
    static QString textForNativePath(const QByteArray &bytes);
    // The inverse; nullopt for a "%" without two hex digits or bytes that are not UTF-8.
    static std::optional<QString> decodeQueryValue(QStringView value);
    // Text from textForNativePath for showing: each escaped byte as U+FFFD.
    static QString displayText(const QString &text);
    // Whether the text holds an escaped byte, so it names no path the application can use.
    static bool holdsEscapedByte(const QString &text);

    bool operator==(const ContextCommand &) const = default;

private:
    explicit ContextCommand(Kind kind) : m_kind(kind) {}
    static ContextCommand withDir(Kind kind, const QString &dir);
    static ContextCommand withPaths(Kind kind, const QStringList &paths);

    Kind m_kind;
    QString m_type;
    QString m_dir;
    std::optional<QString> m_app;
    QStringList m_paths;
    bool m_show = false;
};

// What parsing a URL text gave: the command, or a short Turkish reason for the command log that
// never quotes a value, so neither a token nor a path reaches the log through it.
struct ParsedCommand
{
    std::optional<ContextCommand> command;
    QString refusal;
    // Refused because a path or folder is not UTF-8 (the application cannot carry it, and a
    // selection without it would act on fewer items than chosen): the command as it would have
    // been, for the sender checks only, and the first such path (see textForNativePath).
    std::optional<ContextCommand> withheld;
    QString uncarriedPath;
};

// The pieces of a URL text the command rules look at; the query stays percent-encoded.
struct CommandUrlParts
{
    QString scheme;              // lower-cased
    std::optional<QString> host; // lower-cased; nullopt without "//" authority or when empty
    QString query;               // "" when there is none

    static std::optional<CommandUrlParts> split(const QString &urlText);
};
