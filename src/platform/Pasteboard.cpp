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

QClipboard *Pasteboard::clipboard() const
{
    return m_inMemory ? nullptr : pasteboardClipboard();
}

QString Pasteboard::mimeFor(const QString &type)
{
    if (type == typeFileURL)
        return QStringLiteral("text/uri-list");
    return type == typeString ? QStringLiteral("text/plain;charset=utf-8") : type;
}

void Pasteboard::watchClipboard()
{
    if (m_watching)
        return;
    if (QClipboard *system = clipboard()) {
        m_watching = true;
        // Another application's write changes the count, as the system pasteboard's does.
        QObject::connect(system, &QClipboard::dataChanged, system, [this] {
            if (!m_writing)
                ++m_changeCount;
        });
    }
}

bool Pasteboard::writeFileURLs(const QList<QUrl> &urls)
{
    QByteArray list;
    for (const QUrl &url : urls)
        list += url.toEncoded() + "\r\n";
    return setData(list, typeFileURL);
}

QList<QUrl> Pasteboard::fileURLs() const
{
    const auto bytes = data(typeFileURL);
    QList<QUrl> urls;
    if (!bytes)
        return urls;
    for (const QByteArray &line : bytes->split('\n')) {
        const QByteArray trimmed = line.trimmed();
        if (trimmed.isEmpty() || trimmed.startsWith('#'))
            continue;
        const QUrl url = QUrl::fromEncoded(trimmed);
        if (url.isValid() && url.isLocalFile())
            urls.append(url);
    }
    return urls;
}

void Pasteboard::simulateOutsideWrite(const QString &text)
{
    m_memory.clear();
    m_memory.insert(typeString, text.toUtf8());
    if (QClipboard *system = clipboard()) {
        m_writing = true;
        system->setText(text);
        m_writing = false;
    }
    ++m_changeCount;
}

int Pasteboard::clearContents()
{
    watchClipboard();
    m_memory.clear();
    if (QClipboard *system = clipboard()) {
        m_writing = true;
        system->clear();
        m_writing = false;
    }
    return ++m_changeCount;
}

bool Pasteboard::setData(const QByteArray &data, const QString &type)
{
    m_memory.insert(type, data);
    if (QClipboard *system = clipboard()) {
        auto *mime = new QMimeData;
        // Keep what is already there: a pasteboard holds several types at once.
        if (const QMimeData *current = system->mimeData()) {
            for (const QString &format : current->formats())
                mime->setData(format, current->data(format));
        }
        mime->setData(mimeFor(type), data);
        if (type == typeString)
            mime->setText(QString::fromUtf8(data));
        m_writing = true;
        system->setMimeData(mime);
        m_writing = false;
    }
    return true;
}

bool Pasteboard::setString(const QString &text, const QString &type)
{
    return setData(text.toUtf8(), type);
}

std::optional<QByteArray> Pasteboard::data(const QString &type) const
{
    if (QClipboard *system = clipboard()) {
        const QMimeData *mime = system->mimeData();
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
