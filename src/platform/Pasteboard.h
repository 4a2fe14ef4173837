#pragma once

#include <QByteArray>
#include <QMap>
#include <QString>
#include <optional>

// The general pasteboard. Under a GUI application it is the system clipboard (private types
// travel as MIME formats of their own name); without one (engine tests, print flags) it is kept
// in memory. The change count is ours: it grows with every clear.
class Pasteboard
{
public:
    static inline const QString typeString = QStringLiteral("public.utf8-plain-text");

    static Pasteboard &general();

    // Empties the pasteboard and returns the new change count.
    int clearContents();
    int changeCount() const { return m_changeCount; }

    bool setData(const QByteArray &data, const QString &type);
    bool setString(const QString &text, const QString &type = typeString);
    std::optional<QByteArray> data(const QString &type) const;
    std::optional<QString> string(const QString &type = typeString) const;

private:
    Pasteboard() = default;
    static QString mimeFor(const QString &type);

    int m_changeCount = 0;
    QMap<QString, QByteArray> m_memory;
};
