#include "platform/ThumbnailGenerator.h"

#include "platform/DesktopEntry.h"
#include "platform/Dispatch.h"
#include "platform/IniText.h"
#include "platform/Log.h"
#include "platform/Process.h"
#include "platform/SettingsFile.h"
#include "platform/ThumbnailStore.h"

#include <QFile>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QImageReader>
#include <QMimeDatabase>
#include <QMutex>
#include <QSet>
#include <QTemporaryDir>
#include <QThreadPool>

#include <atomic>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

class ThGenRequest final : public ThumbnailGenerator::Request
{
public:
    void cancel() override { cancelled = true; }
    std::atomic<bool> cancelled{false};
};

std::atomic<ThumbnailGenerator *> g_thumbnailOverride{nullptr};

// Reads a regular file only: a FIFO or a device under an image's name never holds the queue.
QImage thReadImage(const QByteArray &nativePath, int pixels)
{
    const int fd = ::open(nativePath.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return {};
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return {};
    }
    QFile file;
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return {};
    }
    QImageReader reader(&file);
    reader.setAutoTransform(true);
    const QSize full = reader.size();
    if (full.isValid())
        reader.setScaledSize(full.scaled(pixels, pixels, Qt::KeepAspectRatio).expandedTo(QSize(1, 1)));
    QImage image;
    if (reader.canRead())
        image = reader.read();
    return image.isNull() ? image : ThumbnailStore::fit(image, pixels);
}

// The desktop's thumbnailers ("<data folder>/thumbnailers/*.thumbnailer"): the programs that the
// other file managers run for documents, videos and the like. The first folder in precedence
// order that has a file of a name wins, and the first entry for a type.
struct ThThumbnailer
{
    QStringList exec;
};

// Whether the file's codes (%i, %u, %o) stand only as whole arguments. Inside a larger argument
// ("sh -c \"cp %i %o\"") a file's name would become part of a program's text.
bool thFileCodesWhole(const QStringList &command)
{
    for (const QString &argument : command.mid(1)) {
        for (qsizetype i = 0; i + 1 < argument.size(); ++i) {
            if (argument[i] != QLatin1Char('%'))
                continue;
            const QChar code = argument[++i];
            const bool fileCode = code == QLatin1Char('i') || code == QLatin1Char('u') || code == QLatin1Char('o');
            if (fileCode && argument.size() != 2)
                return false;
        }
    }
    return true;
}

QHash<QString, ThThumbnailer> thThumbnailers()
{
    const XdgDirs dirs = XdgDirs::current();
    QStringList folders{dirs.dataHome + QStringLiteral("/thumbnailers")};
    for (const QString &dir : dirs.dataDirs)
        folders.append(dir + QStringLiteral("/thumbnailers"));
    // Read again only when a folder changed (a thumbnailer installed meanwhile).
    QString stamp;
    for (const QString &folder : std::as_const(folders)) {
        const QFileInfo info(folder);
        stamp += folder + QLatin1Char('|') + QString::number(info.lastModified().toMSecsSinceEpoch()) + QLatin1Char('\n');
    }
    static QMutex mutex;
    static QString knownStamp;
    static QHash<QString, ThThumbnailer> known;
    QMutexLocker lock(&mutex);
    if (stamp == knownStamp)
        return known;
    QHash<QString, ThThumbnailer> byType;
    QSet<QString> seenNames;
    for (const QString &folder : std::as_const(folders)) {
        const QStringList names = QDir(folder).entryList({QStringLiteral("*.thumbnailer")}, QDir::Files, QDir::Name);
        for (const QString &name : names) {
            if (seenNames.contains(name))
                continue;
            seenNames.insert(name);
            const SettingsFile::ReadResult read = SettingsFile::readBounded(folder + QLatin1Char('/') + name, 64 * 1024,
                                                                            SettingsFile::Links::follow);
            if (read.state != SettingsFile::State::read)
                continue;
            const QString group = QStringLiteral("Thumbnailer Entry");
            const std::optional<QString> tryExec = IniText::lastValue(read.bytes, group, QStringLiteral("TryExec"));
            const std::optional<QString> exec = IniText::lastValue(read.bytes, group, QStringLiteral("Exec"));
            const std::optional<QString> types = IniText::lastValue(read.bytes, group, QStringLiteral("MimeType"));
            if (!exec || !types || (tryExec && findExecutable(*tryExec).isEmpty()))
                continue;
            const std::optional<QStringList> command = DesktopEntry::splitExec(*exec);
            if (!command || command->isEmpty() || findExecutable(command->constFirst()).isEmpty())
                continue;
            if (!thFileCodesWhole(*command)) {
                Log::notice(QStringLiteral("thumbnails"),
                            folder + QLatin1Char('/') + name
                                + QStringLiteral(": a file's name or address inside a larger argument; not run"));
                continue;
            }
            for (const QString &type : types->split(QLatin1Char(';'), Qt::SkipEmptyParts))
                if (!byType.contains(type.trimmed()))
                    byType.insert(type.trimmed(), ThThumbnailer{*command});
        }
    }
    knownStamp = stamp;
    known = byType;
    return known;
}

// Runs the desktop's thumbnailer for the file's type (at most 20 seconds, no shell) and reads the
// image it wrote; null when there is none or it fails.
QImage thRunThumbnailer(const QByteArray &nativePath, int pixels)
{
    const QHash<QString, ThThumbnailer> thumbnailers = thThumbnailers();
    if (thumbnailers.isEmpty())
        return {};
    const QString path = QFile::decodeName(nativePath);
    const QMimeType type = QMimeDatabase().mimeTypeForFile(path);
    const ThThumbnailer *found = nullptr;
    for (const QString &name : QStringList{type.name()} + type.aliases())
        if (const auto it = thumbnailers.constFind(name); it != thumbnailers.constEnd() && !found)
            found = &*it;
    if (!found)
        return {};
    QTemporaryDir scratch(QDir::tempPath() + QStringLiteral("/tessaran-thumbnail-XXXXXX"));
    if (!scratch.isValid())
        return {};
    const QString output = scratch.path() + QStringLiteral("/out.png");
    QStringList arguments;
    // The file's codes are whole arguments (checked when the thumbnailer was read); the size
    // and "%%" may stand inside one.
    for (const QString &argument : found->exec.mid(1)) {
        QString expanded;
        for (qsizetype i = 0; i < argument.size(); ++i) {
            if (argument[i] != QLatin1Char('%') || i + 1 == argument.size()) {
                expanded += argument[i];
                continue;
            }
            switch (argument[++i].unicode()) {
            case 'i':
                expanded += path;
                break;
            case 'u':
                expanded += QString::fromLatin1(ThumbnailStore::fileUri(nativePath));
                break;
            case 'o':
                expanded += output;
                break;
            case 's':
                expanded += QString::number(pixels);
                break;
            case '%':
                expanded += QLatin1Char('%');
                break;
            default:
                break;
            }
        }
        arguments.append(expanded);
    }
    auto process = Process::spawn({findExecutable(found->exec.constFirst()), arguments, std::nullopt, {}, true});
    if (!process)
        return {};
    if (process->waitCollecting(20, Process::discardingReader(), Process::discardingReader(), 2, 1)
        || process->endedBySignal() || process->terminationStatus() != 0)
        return {};
    const SettingsFile::ReadResult read = SettingsFile::readBounded(output, 32 * 1024 * 1024);
    QImage image;
    if (read.state != SettingsFile::State::read || !image.loadFromData(read.bytes))
        return {};
    return ThumbnailStore::fit(image, pixels);
}

// Never destroyed: a quit does not wait for the thumbnailers still queued.
QThreadPool &thThumbnailerPool()
{
    static QThreadPool *pool = [] {
        auto *p = new QThreadPool;
        p->setMaxThreadCount(2);
        return p;
    }();
    return *pool;
}

} // namespace

std::shared_ptr<ThumbnailGenerator::Request> ThumbnailGenerator::generate(const QString &path, double edge,
                                                                          double scale, Completion completion)
{
    auto request = std::make_shared<ThGenRequest>();
    Dispatch::globalAsync([path, edge, scale, request, completion = std::move(completion)] {
        const int pixels = std::max(1, int(edge * std::max(scale, 1.0)));
        const QByteArray native = QFile::encodeName(path);
        struct stat st {};
        if (request->cancelled || ::stat(native.constData(), &st) != 0 || !S_ISREG(st.st_mode)) {
            completion(QImage());
            return;
        }
        const qint64 modified = qint64(st.st_mtim.tv_sec);
        const qint64 size = qint64(st.st_size);
        if (const std::optional<QImage> stored = ThumbnailStore::lookUp(native, modified, size, pixels)) {
            completion(request->cancelled ? QImage() : *stored);
            return;
        }
        // Made at the size of the store's folder, so that it serves the others as well.
        const int filed = std::max(pixels, ThumbnailStore::folderPixels(pixels));
        const auto finish = [=](const QImage &made) {
            if (made.isNull() || request->cancelled) {
                completion(QImage());
                return;
            }
            ThumbnailStore::store(native, modified, size, pixels, made);
            completion(ThumbnailStore::fit(made, pixels));
        };
        const QImage made = thReadImage(native, filed);
        if (!made.isNull() || request->cancelled) {
            finish(made);
            return;
        }
        // The desktop's thumbnailers are programs that may take seconds each: they run two at a
        // time on threads of their own, so that a folder of videos never holds up the shared
        // pool (the folder reads among its work). A request cancelled while it waits runs none.
        thThumbnailerPool().start([native, filed, request, finish] {
            finish(request->cancelled ? QImage() : thRunThumbnailer(native, filed));
        });
    });
    return request;
}

ThumbnailGenerator &ThumbnailGenerator::shared()
{
    static ThumbnailGenerator fallback;
    ThumbnailGenerator *over = g_thumbnailOverride.load();
    return over ? *over : fallback;
}

void ThumbnailGenerator::setShared(ThumbnailGenerator *generator)
{
    g_thumbnailOverride = generator;
}
