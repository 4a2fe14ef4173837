#include "files/engine/TransferJob.h"

#include "files/engine/ConflictNaming.h"
#include "shared/FileErrorText.h"
#include "files/engine/FileFormat.h"
#include "files/engine/FileOps.h"
#include "files/engine/PathResolver.h"
#include "files/engine/Places.h"
#include "platform/CopyFile.h"
#include "platform/CopyItem.h"
#include "platform/Dialogs.h"
#include "platform/Dispatch.h"
#include "platform/FileSystem.h"
#include "platform/LaunchArgs.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QThread>

#include <cerrno>
#include <dirent.h>
#include <future>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

std::optional<ConflictChoice> TransferJob::presetConflictChoice;

namespace {

std::atomic<int> g_throttle{-1};
std::atomic<bool> g_promptsClosed{false};

QString tjJoin(const QString &folder, const QString &name)
{
    return (folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/')) + name;
}

QString tjName(const QString &path)
{
    return path.section(QLatin1Char('/'), -1);
}

QString tjParent(const QString &path)
{
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    return slash <= 0 ? QStringLiteral("/") : path.left(slash);
}

// Entries of a folder, hidden ones included, in the order the system gives; nullopt when it
// cannot be listed.
std::optional<QStringList> tjList(const QString &folder)
{
    DIR *dir = ::opendir(QFile::encodeName(folder).constData());
    if (!dir)
        return std::nullopt;
    QStringList names;
    while (const dirent *entry = ::readdir(dir)) {
        const char *n = entry->d_name;
        if ((n[0] == '.' && n[1] == 0) || (n[0] == '.' && n[1] == '.' && n[2] == 0))
            continue;
        names.append(QFile::decodeName(n));
    }
    ::closedir(dir);
    return names;
}

bool tjExists(const QString &path)
{
    return FileSystem::exists(path);
}

// The real device and inode of a path and of each real ancestor, to refuse a destination that a
// link leads back into the source.
bool tjReallyInside(const QString &destination, const QString &source)
{
    struct stat src {};
    if (::lstat(QFile::encodeName(source).constData(), &src) != 0 || !S_ISDIR(src.st_mode))
        return false;
    const QByteArray real = QFile::encodeName(destination);
    char *resolved = ::realpath(real.constData(), nullptr);
    if (!resolved)
        return false;
    QString current = QFile::decodeName(resolved);
    ::free(resolved);
    for (;;) {
        struct stat st {};
        if (::stat(QFile::encodeName(current).constData(), &st) == 0 && st.st_dev == src.st_dev && st.st_ino == src.st_ino)
            return true;
        if (current == QLatin1String("/"))
            return false;
        current = tjParent(current);
    }
}

} // namespace

TransferJob::TransferJob(QList<QUrl> sourceList, QUrl destinationUrl, TransferKind transferKind)
    : sources(std::move(sourceList))
    , destination(std::move(destinationUrl))
    , kind(transferKind)
{
}

bool TransferJob::throttle()
{
    int value = g_throttle.load();
    if (value < 0) {
        value = QCoreApplication::arguments().contains(QStringLiteral("--files-throttle")) ? 1 : 0;
        int expected = -1;
        g_throttle.compare_exchange_strong(expected, value);
        value = g_throttle.load();
    }
    return value == 1;
}

void TransferJob::setPromptsClosed(bool closed)
{
    g_promptsClosed = closed;
}

bool TransferJob::promptsClosed()
{
    return g_promptsClosed;
}

void TransferJob::setThrottle(bool on)
{
    g_throttle = on ? 1 : 0;
}

bool TransferJob::isDirectory(const QString &path)
{
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool TransferJob::isSymlink(const QString &path)
{
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 && S_ISLNK(st.st_mode);
}

qint64 TransferJob::fileSize(const QString &path)
{
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? qint64(st.st_size) : 0;
}

std::optional<quint64> TransferJob::volumeID(const QString &path)
{
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return std::nullopt;
    return quint64(st.st_dev);
}

std::optional<quint64> TransferJob::volumeOf(const QString &path) const
{
    return volumeIdFunction ? volumeIdFunction(path) : volumeID(path);
}

void TransferJob::start(std::function<void()> completion)
{
    std::thread([this, completion = std::move(completion)] {
        run();
        Dispatch::mainAsync([completion] {
            if (completion)
                completion();
        });
    }).detach();
}

void TransferJob::cancel()
{
    std::lock_guard lock(m_lock);
    m_cancelled = true;
}

bool TransferJob::isCancelled() const
{
    std::lock_guard lock(m_lock);
    return m_cancelled;
}

TransferJob::Snapshot TransferJob::snapshot() const
{
    std::lock_guard lock(m_lock);
    return {m_totalBytes, m_doneBytes + m_fileBytes, m_totalFiles, m_doneFiles, m_current, m_phase};
}

QString TransferJob::title() const
{
    const QString verb = kind == TransferKind::copy ? QStringLiteral("kopyalanıyor") : QStringLiteral("taşınıyor");
    if (sources.size() == 1)
        return QStringLiteral("“") + tjName(sources.first().toLocalFile()) + QStringLiteral("” ") + verb;
    return QString::number(sources.size()) + QStringLiteral(" öğe ") + verb;
}

QString TransferJob::destinationText() const
{
    return QStringLiteral("Hedef: ") + Places::displayName(destination);
}

void TransferJob::measure(const QString &path, qint64 &bytes, qint64 &files, bool stoppable)
{
    ++files;
    if (!isDirectory(path)) {
        bytes += fileSize(path);
        return;
    }
    QStringList pending = {path};
    qint64 seen = 0;
    while (!pending.isEmpty()) {
        const QString folder = pending.takeLast();
        const auto names = tjList(folder);
        if (!names)
            continue;
        for (const QString &name : *names) {
            const QString child = tjJoin(folder, name);
            ++files;
            struct stat st {};
            if (::lstat(QFile::encodeName(child).constData(), &st) == 0) {
                if (S_ISDIR(st.st_mode))
                    pending.append(child);
                else
                    bytes += st.st_size;
            }
            if (++seen % 256 == 0 && stoppable && isCancelled())
                return;
        }
    }
}

void TransferJob::run()
{
    const QString destPath = PathResolver::normalize(destination.toLocalFile());
    const std::optional<quint64> destVolume = volumeOf(destPath);
    struct Entry
    {
        QString source;
        bool sameVolume;
    };
    std::vector<Entry> work;
    for (const QUrl &url : sources) {
        const QString source = PathResolver::normalize(url.toLocalFile());
        const std::optional<quint64> sourceVolume = volumeOf(tjParent(source));
        work.push_back({source, destVolume && sourceVolume && *destVolume == *sourceVolume});
    }
    qint64 bytes = 0;
    qint64 files = 0;
    for (const Entry &entry : work) {
        if (kind == TransferKind::move && entry.sameVolume)
            continue;
        if (isCancelled())
            return;
        measure(entry.source, bytes, files, true);
    }
    for (const Entry &entry : work)
        if (kind == TransferKind::move && entry.sameVolume)
            ++files;
    {
        std::lock_guard lock(m_lock);
        m_totalBytes = bytes;
        m_totalFiles = files;
        m_phase.clear();
    }
    for (const Entry &entry : work) {
        if (isCancelled())
            return;
        // Lexically, and by the real folders: a link inside the source must not lead the copy
        // back into itself.
        if (TransferDecision::isSameOrInside(destPath, entry.source) || tjReallyInside(destPath, entry.source)) {
            errors.append(QStringLiteral("“") + tjName(entry.source) + QStringLiteral("” klasörü kendi içine ")
                          + (kind == TransferKind::copy ? QStringLiteral("kopyalanamaz.") : QStringLiteral("taşınamaz.")));
            continue;
        }
        QString target = tjJoin(destPath, tjName(entry.source));
        if (PathResolver::normalize(tjParent(entry.source)) == destPath) {
            if (kind == TransferKind::move)
                continue;
            const auto name = ConflictNaming::copyName(tjName(entry.source), isDirectory(entry.source),
                                                       ConflictNaming::existsIn(destPath));
            if (!name) {
                errors.append(FileErrorText::message(FileError::posixDomain, EEXIST, entry.source));
                continue;
            }
            target = tjJoin(destPath, *name);
        }
        transferItem(entry.source, target, entry.sameVolume, true);
    }
}

ConflictChoice TransferJob::askConflict(const QString &source, const QString &destination, bool bothFolders)
{
    const PromptFunction prompt = promptFunction ? promptFunction : PromptFunction(&ConflictPrompt::ask);
    // Never from the main thread: waiting there for the main queue would wait for itself.
    if (promptsClosed() || (QCoreApplication::instance() && QThread::currentThread() == QCoreApplication::instance()->thread()))
        return ConflictChoice::skip;
    auto promise = std::make_shared<std::promise<ConflictAnswer>>();
    std::future<ConflictAnswer> answer = promise->get_future();
    Dispatch::mainAsync([promise, prompt, source, destination, bothFolders] {
        // Alerts never nest: another job's prompt or alert is closed first.
        Dialogs::whenNoModal(nullptr, [promise, prompt, source, destination, bothFolders] {
            promise->set_value(promptsClosed() ? ConflictAnswer{} : prompt(source, destination, bothFolders));
        });
    });
    const ConflictAnswer got = answer.get();
    // A prompt closed by the quit answers nothing.
    if (promptsClosed())
        return ConflictChoice::skip;
    if (got.applyToRest)
        policy = got.choice;
    return got.choice;
}

void TransferJob::transferItem(const QString &source, QString target, bool sameVolume, bool topLevel)
{
    if (isCancelled())
        return;
    const bool sourceIsFolder = isDirectory(source);
    if (tjExists(target) || isSymlink(target)) {
        const bool existingIsFolder = isDirectory(target);
        const ConflictChoice choice =
            policy ? *policy
                   : (presetConflictChoice ? *presetConflictChoice
                                           : askConflict(source, target, sourceIsFolder && existingIsFolder));
        switch (choice) {
        case ConflictChoice::replace: {
            if (sourceIsFolder && existingIsFolder) {
                mergeFolder(source, target, sameVolume);
                return;
            }
            // The prompt promised the Trash: an item that cannot go there is skipped, not deleted.
            const FileSystem::Trashed trashed = FileOps::shared().moveToTrash(target);
            if (trashed.error) {
                errors.append(FileErrorText::message(FileError::writing(trashed.error->code, target), target));
                return;
            }
            break;
        }
        case ConflictChoice::skip: {
            qint64 bytes = 0;
            qint64 files = 0;
            if (kind == TransferKind::move && sameVolume)
                files = 1;
            else
                measure(source, bytes, files, false);
            std::lock_guard lock(m_lock);
            m_doneBytes += bytes;
            m_doneFiles += files;
            return;
        }
        case ConflictChoice::keepBoth: {
            const QString folder = tjParent(target);
            const auto name = ConflictNaming::uniqueName(tjName(target), sourceIsFolder, ConflictNaming::existsIn(folder));
            if (!name) {
                errors.append(FileErrorText::message(FileError::posixDomain, EEXIST, source));
                return;
            }
            target = tjJoin(folder, *name);
            break;
        }
        }
    }
    {
        std::lock_guard lock(m_lock);
        m_current = tjName(source);
    }
    if (kind == TransferKind::move && sameVolume) {
        if (const auto error = FileOps::moveItem(source, target)) {
            errors.append(FileErrorText::message(*error, source));
            return;
        }
        undoPairs.append({source, target});
        if (topLevel)
            lastCreated.append(QUrl::fromLocalFile(target));
        std::lock_guard lock(m_lock);
        ++m_doneFiles;
        return;
    }
    const bool forMove = kind == TransferKind::move;
    m_copiedForMove.clear();
    if (!copyItem(source, target, forMove))
        return;
    if (kind == TransferKind::copy) {
        created.append(target);
    } else {
        // Only after the whole copy was written and synced; remove what was copied, folders by
        // rmdir, so an entry that appeared in the source meanwhile stays.
        int failure = 0;
        for (auto it = m_copiedForMove.crbegin(); it != m_copiedForMove.crend(); ++it) {
            const QByteArray native = QFile::encodeName(*it);
            const int rc = isDirectory(*it) ? ::rmdir(native.constData()) : ::unlink(native.constData());
            if (rc != 0 && !failure)
                failure = errno;
        }
        if (failure)
            errors.append(FileErrorText::message(FileError::writing(failure, source), source));
        undoPairs.append({source, target});
    }
    if (topLevel)
        lastCreated.append(QUrl::fromLocalFile(target));
}

bool TransferJob::copyItem(const QString &source, const QString &target, bool forMove)
{
    if (isCancelled())
        return false;
    if (!isDirectory(source)) {
        {
            std::lock_guard lock(m_lock);
            m_current = tjName(source);
            m_fileBytes = 0;
        }
        const bool slow = throttle();
        CopyFile::Options options;
        options.flags = CopyFile::all | CopyFile::exclusive | CopyFile::noFollow | (slow ? 0 : CopyFile::clone);
        options.blockSize = slow ? 1048576 : 0;
        options.sync = forMove;
        options.status = [this, slow](qint64 copied) {
            {
                std::lock_guard lock(m_lock);
                m_fileBytes = copied;
            }
            if (slow)
                ::usleep(30000);
            return !isCancelled();
        };
        const qint64 size = fileSize(source);
        const int error = CopyFile::copy(source, target, options);
        if (error) {
            // CopyFile removed what it created; an item that was there (EEXIST) is not ours.
            if (!isCancelled() && error != ECANCELED)
                errors.append(FileErrorText::message(FileError::posixDomain, error, source));
            std::lock_guard lock(m_lock);
            m_fileBytes = 0;
            return false;
        }
        if (forMove)
            m_copiedForMove.append(source);
        std::lock_guard lock(m_lock);
        m_doneBytes += size;
        m_fileBytes = 0;
        ++m_doneFiles;
        return true;
    }
    if (::mkdir(QFile::encodeName(target).constData(), 0700) != 0) {
        errors.append(FileErrorText::message(FileError::writing(errno, tjParent(target)), tjParent(target)));
        return false;
    }
    {
        std::lock_guard lock(m_lock);
        ++m_doneFiles;
    }
    if (forMove)
        m_copiedForMove.append(source); // before its content: removed after it
    const auto names = tjList(source);
    if (!names) {
        errors.append(FileErrorText::message(FileError::cocoaDomain, FileError::readNoPermission, source));
        return false;
    }
    bool ok = true;
    for (const QString &name : *names) {
        if (!copyItem(tjJoin(source, name), tjJoin(target, name), forMove))
            ok = false;
        if (isCancelled()) {
            FileSystem::removeTree(target);
            return false;
        }
    }
    CopyFile::copyMetadata(source, target);
    return ok;
}

void TransferJob::mergeFolder(const QString &source, const QString &into, bool sameVolume)
{
    const auto names = tjList(source);
    if (!names) {
        errors.append(FileErrorText::message(FileError::cocoaDomain, FileError::readNoPermission, source));
        return;
    }
    for (const QString &name : *names) {
        if (isCancelled())
            return;
        transferItem(tjJoin(source, name), tjJoin(into, name), sameVolume, false);
    }
    if (kind == TransferKind::move) {
        const auto left = tjList(source);
        if (left && left->isEmpty())
            ::rmdir(QFile::encodeName(source).constData());
    }
}

namespace ConflictPrompt {

QString detailLine(const QString &path, const QString &label)
{
    struct stat st {};
    const bool readable = ::stat(QFile::encodeName(path).constData(), &st) == 0;
    const QString sizeText = readable && S_ISDIR(st.st_mode) ? QStringLiteral("klasör")
                                                              : FileFormat::size(readable ? qint64(st.st_size) : 0);
    const QString dateText =
        readable ? FileFormat::date(QDateTime::fromSecsSinceEpoch(st.st_mtim.tv_sec)) : QStringLiteral("—");
    return label + QStringLiteral(": ") + sizeText + QStringLiteral(", değiştirilme ") + dateText + QStringLiteral(" — ")
           + tjParent(path);
}

ConflictAnswer ask(const QString &source, const QString &destination, bool bothFolders)
{
    Dialogs::Alert alert;
    alert.messageText = QStringLiteral("Hedefte “") + tjName(destination)
                        + (bothFolders ? QStringLiteral("” adlı bir klasör zaten var") : QStringLiteral("” adlı bir öğe zaten var"));
    alert.informativeText =
        (bothFolders ? QStringLiteral("Birleştirirseniz iki klasörün içeriği bir araya gelir; aynı adlı dosyalar için yeniden sorulur.")
                     : QStringLiteral("Değiştirirseniz hedefteki öğe Çöp Sepeti'ne taşınır."))
        + QStringLiteral("\n\n") + detailLine(source, QStringLiteral("Kaynak")) + QLatin1Char('\n')
        + detailLine(destination, QStringLiteral("Hedef"));
    alert.buttons = {bothFolders ? QStringLiteral("Birleştir") : QStringLiteral("Değiştir"), QStringLiteral("Atla"),
                     QStringLiteral("İkisini de Tut")};
    alert.style = Dialogs::AlertStyle::informational;
    alert.checkBoxTitle = QStringLiteral("Kalan çakışmalara da uygula");
    alert.closeButton = 1; // closed without a button (Escape, the quit): "Atla"

    alert.icon = TransferJob::isDirectory(source) ? QStringLiteral("folder") : QStringLiteral("text-x-generic");
    const Dialogs::AlertResult result = Dialogs::shared().runAlertWithCheckBox(alert);
    ConflictAnswer answer;
    answer.choice = result.button == 0 ? ConflictChoice::replace
                    : result.button == 2 ? ConflictChoice::keepBoth
                                         : ConflictChoice::skip;
    answer.applyToRest = result.checkBoxChecked;
    return answer;
}

} // namespace ConflictPrompt
