#include "files/engine/FileOps.h"

#include "files/engine/ConflictNaming.h"
#include "shared/FileErrorText.h"
#include "files/engine/FilesUndo.h"
#include "platform/AlertChoices.h"
#include "platform/AliasFile.h"
#include "platform/CopyItem.h"
#include "platform/Dialogs.h"
#include "platform/FileSystem.h"
#include "platform/NotificationCenter.h"

#include <QFile>
#include <QPointer>
#include <QVariant>

#include <cerrno>
#include <cstdio>
#include <sys/stat.h>

namespace {

QString foParent(const QString &path)
{
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    return slash <= 0 ? QStringLiteral("/") : path.left(slash);
}

QString foJoin(const QString &folder, const QString &name)
{
    return (folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/')) + name;
}

} // namespace

void FileOps::postDidChange(const QList<QUrl> &urls)
{
    m_notifications.post(didChangeNotification, QVariant::fromValue(urls));
}

QList<QUrl> FileOps::changedURLs(const QVariant &object)
{
    return object.value<QList<QUrl>>();
}

void FileOps::showError(const QString &message, const QString &title, QObject *window)
{
    showAlert(message, title, window, true);
}

void FileOps::showNotice(const QString &message, const QString &title, QObject *window)
{
    showAlert(message, title, window, false);
}

void FileOps::showAlert(const QString &message, const QString &title, QObject *window, bool warning)
{
    if (errorCapture) {
        errorCapture->append(message);
        return;
    }
    Dialogs::Alert alert;
    alert.messageText = title;
    alert.informativeText = message;
    alert.buttons = {QStringLiteral("Tamam")};
    alert.style = warning ? Dialogs::AlertStyle::warning : Dialogs::AlertStyle::informational;
    alert.window = window;
    alert.sheetOnKeyWindow = true;
    m_dialogs.runAlert(alert);
}

std::optional<QUrl> FileOps::rename(const QUrl &url, const QString &name, QObject *window)
{
    if (const auto message = NameValidation::validate(name)) {
        showError(*message, defaultErrorTitle, window);
        return std::nullopt;
    }
    // By the item's bytes: its present name need not be valid UTF-8.
    const QByteArray source = FileSystem::nativePath(url);
    const QByteArray newName = QFile::encodeName(name);
    const qsizetype slash = source.lastIndexOf('/');
    if (newName == source.mid(slash + 1))
        return url;
    const QByteArray target = (slash <= 0 ? QByteArray() : source.left(slash)) + '/' + newName;
    const QString from = QFile::decodeName(source);
    if (const auto error = moveItem(source, target)) {
        // A name the volume refuses is told by that name, every other failure by the item's.
        const bool refusedName = error->posixCode() == EILSEQ;
        showError(FileErrorText::message(*error, refusedName ? QFile::decodeName(target) : from), defaultErrorTitle, window);
        return std::nullopt;
    }
    m_undo.registerRecord(FileUndoRecord::rename(source, target));
    const QUrl result = FileSystem::urlFromNative(target);
    postDidChange({result});
    return result;
}

void FileOps::trash(const QList<QUrl> &urls, QObject *window)
{
    if (urls.isEmpty())
        return;
    QList<QByteArray> paths;
    for (const QUrl &url : urls)
        paths.append(FileSystem::nativePath(url));
    const QPointer<QObject> requestWindow(window);
    m_queue.async([this, paths, requestWindow] {
        QList<FileUndoRecord::Pair> trashed;
        QList<QByteArray> withoutTrash;
        QStringList errors;
        for (const QByteArray &path : paths) {
            const FileSystem::Trashed result = moveToTrash(path);
            const QString shown = QFile::decodeName(path);
            if (result.noTrash) {
                withoutTrash.append(path);
            } else if (result.error) {
                errors.append(FileErrorText::message(FileError::writing(result.error->code, shown), shown));
            } else if (!result.path.isEmpty()) {
                trashed.append({path, result.nativePath});
            }
        }
        Dispatch::mainAsync(&m_alive, [this, trashed, withoutTrash, errors, requestWindow] {
            if (!trashed.isEmpty())
                m_undo.registerRecord(FileUndoRecord::trash(trashed));
            postDidChange({});
            if (!errors.isEmpty())
                showError(errors.join(QLatin1Char('\n')), QStringLiteral("Çöp Sepeti'ne taşınamadı"), requestWindow);
            if (!withoutTrash.isEmpty())
                offerDeletion(withoutTrash, requestWindow);
        });
    });
}

namespace {

enum class FoDeleteAnswer
{
    cancel,
    deletePermanently,
};
constexpr AlertChoice<FoDeleteAnswer> foDeleteButtons[] = {
    {FoDeleteAnswer::cancel, "Vazgeç"},
    {FoDeleteAnswer::deletePermanently, "Kalıcı Olarak Sil"},
};

} // namespace

void FileOps::offerDeletion(const QList<QByteArray> &paths, QObject *window)
{
    Dialogs::Alert alert;
    alert.messageText = paths.size() == 1
                            ? QString(QStringLiteral("“") + QFile::decodeName(paths.first().mid(paths.first().lastIndexOf('/') + 1))
                                      + QStringLiteral("” kalıcı olarak silinsin mi?"))
                            : QString(QString::number(paths.size()) + QStringLiteral(" öğe kalıcı olarak silinsin mi?"));
    alert.informativeText = QStringLiteral("Bu konumda Çöp Sepeti yok; silinen öğeler geri alınamaz.");
    alert.style = Dialogs::AlertStyle::warning;
    alert.window = window;
    // Escape and closing the alert answer "Vazgeç", never the deletion.
    if (AlertChoices::ask(m_dialogs, alert, foDeleteButtons, FoDeleteAnswer::cancel) != FoDeleteAnswer::deletePermanently)
        return;
    const QPointer<QObject> requestWindow(window);
    m_queue.async([this, paths, requestWindow] {
        QStringList errors;
        for (const QByteArray &path : paths)
            if (const auto error = FileSystem::removeTree(path))
                errors.append(FileErrorText::message(FileError::writing(error->code, QFile::decodeName(path)),
                                                     QFile::decodeName(path)));
        Dispatch::mainAsync(&m_alive, [this, errors, requestWindow] {
            postDidChange({});
            if (!errors.isEmpty())
                showError(errors.join(QLatin1Char('\n')), defaultErrorTitle, requestWindow);
        });
    });
}

std::optional<QUrl> FileOps::newItem(NewKind kind, const QUrl &folderUrl, QObject *window)
{
    const QString folder = folderUrl.toLocalFile();
    const bool isFolder = kind == NewKind::folder;
    const QString base = kind == NewKind::folder ? QStringLiteral("Yeni Klasör")
                         : kind == NewKind::text ? QStringLiteral("Yeni Metin Belgesi.txt")
                                                 : QStringLiteral("Yeni Markdown Belgesi.md");
    const std::optional<QString> name = ConflictNaming::uniqueName(base, isFolder, ConflictNaming::existsIn(folder));
    const QString path = foJoin(folder, name.value_or(base));
    std::optional<FileError> error;
    if (!name) {
        error = FileError::writing(EEXIST, path);
    } else if (isFolder) {
        if (::mkdir(QFile::encodeName(path).constData(), 0777) != 0)
            error = FileError::writing(errno, path);
    } else if (const auto failure = FileSystem::createExclusive(path, {}, 0644)) {
        error = FileError::writing(failure->code, path);
    }
    if (error) {
        showError(FileErrorText::message(*error, path), defaultErrorTitle, window);
        return std::nullopt;
    }
    m_undo.registerRecord(FileUndoRecord::create({QFile::encodeName(path)}));
    return QUrl::fromLocalFile(path);
}

void FileOps::makeAliases(const QList<QUrl> &urls, QObject *window)
{
    QStringList created;
    QStringList errors;
    for (const QUrl &url : urls) {
        const QString path = url.toLocalFile();
        const QString folder = foParent(path);
        const bool isFolder = FileSystem::isDirectory(path);
        const QString wanted = ConflictNaming::split(path.section(QLatin1Char('/'), -1), isFolder).base
                               + QStringLiteral(" - Kısayol");
        const std::optional<QString> name = ConflictNaming::uniqueName(wanted, true, ConflictNaming::existsIn(folder));
        std::optional<FileError> error;
        if (!name)
            error = FileError::writing(EEXIST, folder);
        else if (const auto failure = FileSystem::makeAlias(foJoin(folder, *name), path))
            error = FileError::writing(failure->code, folder);
        if (error) {
            errors.append(FileErrorText::message(*error, folder));
            continue;
        }
        created.append(foJoin(folder, *name));
    }
    QList<QByteArray> createdPaths;
    QList<QUrl> createdUrls;
    for (const QString &p : created) {
        createdPaths.append(QFile::encodeName(p));
        createdUrls.append(QUrl::fromLocalFile(p));
    }
    if (!createdPaths.isEmpty())
        m_undo.registerRecord(FileUndoRecord::create(createdPaths));
    postDidChange(createdUrls);
    if (!errors.isEmpty())
        showError(errors.join(QLatin1Char('\n')), defaultErrorTitle, window);
}
