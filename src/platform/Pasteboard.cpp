#include "platform/Pasteboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

namespace {

QClipboard *pasteboardClipboard()
{
    return qobject_cast<QGuiApplication *>(QCoreApplication::instance()) ? QGuiApplication::clipboard()
                                                                         : nullptr;
}

} // namespace

Pasteboard &Pasteboard::general()
{
    static Pasteboard board;
    return board;
}

QString Pasteboard::mimeFor(const QString &type)
{
    return type == typeString ? QStringLiteral("text/plain;charset=utf-8") : type;
}

int Pasteboard::clearContents()
{
    m_memory.clear();
    if (QClipboard *clipboard = pasteboardClipboard())
        clipboard->clear();
    return ++m_changeCount;
}

bool Pasteboard::setData(const QByteArray &data, const QString &type)
{
    m_memory.insert(type, data);
    if (QClipboard *clipboard = pasteboardClipboard()) {
        auto *mime = new QMimeData;
        // Keep what is already there: a pasteboard holds several types at once.
        if (const QMimeData *current = clipboard->mimeData()) {
            for (const QString &format : current->formats())
                mime->setData(format, current->data(format));
        }
        mime->setData(mimeFor(type), data);
        if (type == typeString)
            mime->setText(QString::fromUtf8(data));
        clipboard->setMimeData(mime);
    }
    return true;
}

bool Pasteboard::setString(const QString &text, const QString &type)
{
    return setData(text.toUtf8(), type);
}

std::optional<QByteArray> Pasteboard::data(const QString &type) const
{
    if (QClipboard *clipboard = pasteboardClipboard()) {
        const QMimeData *mime = clipboard->mimeData();
        if (!mime)
            return std::nullopt;
        if (type == typeString && mime->hasText())
            return mime->text().toUtf8();
        if (mime->hasFormat(mimeFor(type)))
            return mime->data(mimeFor(type));
        return std::nullopt;
    }
    const auto it = m_memory.constFind(type);
    if (it == m_memory.cend())
        return std::nullopt;
    return *it;
}

std::optional<QString> Pasteboard::string(const QString &type) const
{
    const auto bytes = data(type);
    if (!bytes)
        return std::nullopt;
    return QString::fromUtf8(*bytes);
}
