#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QUrl>
#include <QString>
#include <optional>

class QClipboard;

// The general pasteboard. Under a GUI application it is the system clipboard (private types
// travel as MIME formats of their own name); without one (engine tests, print flags) it is kept
// in memory. The change count is ours: it grows with every clear.
class Pasteboard
{
public:
    struct InMemory
    {
    };
    // One of its own, kept in memory even under a GUI application (tests).
    explicit Pasteboard(InMemory) : m_inMemory(true) {}

    static inline const QString typeString = QStringLiteral("public.utf8-plain-text");
    // File URLs travel as text/uri-list.
    static inline const QString typeFileURL = QStringLiteral("public.file-url");

    static Pasteboard &general();

    // Empties the pasteboard and returns the new change count.
    int clearContents();
    int changeCount() const { return m_changeCount; }

    bool setData(const QByteArray &data, const QString &type);
    bool setString(const QString &text, const QString &type = typeString);
    std::optional<QByteArray> data(const QString &type) const;
    std::optional<QString> string(const QString &type = typeString) const;

    // Adds file URLs (in order) to what the pasteboard holds.
    bool writeFileURLs(const QList<QUrl> &urls);
    // The file URLs on the pasteboard; other URLs are left out.
    QList<QUrl> fileURLs() const;
    bool canReadFileURLs() const { return !fileURLs().isEmpty(); }

    // Another application wrote to the pasteboard (tests; the clipboard's own signal otherwise).
    void simulateOutsideWrite(const QString &text);

private:
    Pasteboard() = default;
    static QString mimeFor(const QString &type);
    QClipboard *clipboard() const;

    void watchClipboard();

    int m_changeCount = 0;
    bool m_writing = false; // our own writes do not count as another application's
    bool m_watching = false;
    bool m_inMemory = false;
    QMap<QString, QByteArray> m_memory;
};
