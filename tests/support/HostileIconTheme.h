#pragma once

#include <QDir>
#include <QFile>
#include <QIcon>
#include <QImage>
#include <QMimeDatabase>
#include <QString>
#include <QStringList>
#include <atomic>
#include <chrono>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <mutex>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

// The desktop's icon theme, in the user's own folder (~/.local/share/icons/Deneme, named to Qt as a
// desktop's platform names its theme), with drawn icons and, under other icon names, what another
// program may leave there: a FIFO, a file larger than any icon, a link to a device that never ends.
// While it lives, anyone holding one of its FIFOs open to read is found and set free (a writer that
// may open without waiting succeeds only then), so a view stuck on one fails its test instead of
// holding it. The file icon names the tests make hostile are ones the installed Adwaita, which
// lookups reach after the desktop's theme, does not hold; of the names Qt's style asks for its
// standard pictures, Adwaita holds some (the message boxes', the arrows) and not others (the file
// chooser's view buttons).
class HostileIconTheme
{
public:
    enum class Kind
    {
        pipe,
        oversized,
        device,
    };

    explicit HostileIconTheme(const QString &home)
        : m_folder(home + QStringLiteral("/.local/share/icons/Deneme/48x48/mimetypes")),
          m_savedName(QIcon::themeName()), m_savedPaths(QIcon::themeSearchPaths())
    {
        QDir().mkpath(m_folder);
        QFile index(home + QStringLiteral("/.local/share/icons/Deneme/index.theme"));
        EXPECT_TRUE(index.open(QIODevice::WriteOnly));
        index.write("[Icon Theme]\nName=Deneme\nDirectories=48x48/mimetypes\n\n"
                    "[48x48/mimetypes]\nSize=48\nContext=MimeTypes\nType=Threshold\n");
        QIcon::setThemeSearchPaths(QStringList{home + QStringLiteral("/.local/share/icons")} + m_savedPaths);
        QIcon::setThemeName(QStringLiteral("Deneme"));
        m_watch = std::thread([this] {
            while (!m_done) {
                {
                    const std::lock_guard lock(m_lock);
                    for (const QByteArray &pipe : m_pipes) {
                        const int fd = ::open(pipe.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
                        if (fd >= 0) {
                            ++m_readers;
                            ::close(fd);
                        }
                    }
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
        });
    }
    ~HostileIconTheme()
    {
        m_done = true;
        m_watch.join();
        QIcon::setThemeName(m_savedName);
        QIcon::setThemeSearchPaths(m_savedPaths);
    }
    HostileIconTheme(const HostileIconTheme &) = delete;
    HostileIconTheme &operator=(const HostileIconTheme &) = delete;

    // A 48-pixel icon of one colour.
    void drawn(const QString &name, const QColor &colour)
    {
        QImage picture(48, 48, QImage::Format_ARGB32);
        picture.fill(colour);
        EXPECT_TRUE(picture.save(pathOf(name)));
    }

    // The icon `name` as `kind`.
    void place(const QString &name, Kind kind)
    {
        const QByteArray path = QFile::encodeName(pathOf(name));
        switch (kind) {
        case Kind::pipe: {
            EXPECT_EQ(::mkfifo(path.constData(), 0644), 0);
            const std::lock_guard lock(m_lock);
            m_pipes.push_back(path);
            break;
        }
        case Kind::oversized: {
            QFile file(pathOf(name));
            EXPECT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(QByteArray("\x89PNG\r\n\x1a\n", 8));
            EXPECT_TRUE(file.resize(5 * 1024 * 1024));
            break;
        }
        case Kind::device:
            EXPECT_EQ(::symlink("/dev/zero", path.constData()), 0);
            break;
        }
    }

    // Three files in `folder` (a binary, a PDF, a ZIP archive) whose types' own icons are a FIFO, a
    // huge file and a device, and whose types' generic icons are drawn in `colour`; the theme's
    // plain document, which Qt gives any file, is a FIFO too. The files' names.
    QStringList hostileFiles(const QString &folder, const QColor &colour)
    {
        struct File
        {
            const char *name;
            QByteArray bytes;
            Kind kind;
        };
        const File files[] = {
            {"veri.bin", QByteArray("ab\0cd", 5), Kind::pipe},
            {"belge.pdf", QByteArray("%PDF-1.4\n%\xe2\xe3\xcf\xd3\n"), Kind::oversized},
            {"arsiv.zip", QByteArray("PK\x03\x04\0\0\0\0", 8), Kind::device},
        };
        QDir().mkpath(folder);
        QStringList names;
        for (const File &file : files) {
            const QString path = folder + QLatin1Char('/') + QString::fromLatin1(file.name);
            QFile out(path);
            EXPECT_TRUE(out.open(QIODevice::WriteOnly));
            out.write(file.bytes);
            out.close();
            const QMimeType type = QMimeDatabase().mimeTypeForFile(path);
            EXPECT_NE(type.iconName(), type.genericIconName());
            place(type.iconName(), file.kind);
            drawn(type.genericIconName(), colour);
            names.append(QString::fromLatin1(file.name));
        }
        place(QStringLiteral("text-x-generic"), Kind::pipe);
        return names;
    }

    // The names Qt asks the theme for the pictures of the message boxes, of the file chooser's
    // buttons and places and of a text field's menu, the shorter names it falls back to among them.
    static QStringList standardNames()
    {
        return {QStringLiteral("dialog-information"), QStringLiteral("dialog-warning"),
                QStringLiteral("dialog-error"), QStringLiteral("dialog-question"), QStringLiteral("dialog"),
                QStringLiteral("messagebox_info"), QStringLiteral("messagebox_warning"),
                QStringLiteral("messagebox_critical"), QStringLiteral("help"), QStringLiteral("go-previous"),
                QStringLiteral("go-next"), QStringLiteral("go-up"), QStringLiteral("go"),
                QStringLiteral("folder-new"), QStringLiteral("view-list-details"), QStringLiteral("view-list-icons"),
                QStringLiteral("view-list"), QStringLiteral("view"), QStringLiteral("user-home"),
                QStringLiteral("user"), QStringLiteral("computer"), QStringLiteral("system"),
                QStringLiteral("drive-harddisk"), QStringLiteral("drive"), QStringLiteral("folder"),
                QStringLiteral("folder-open"), QStringLiteral("text-x-generic"), QStringLiteral("text-x"),
                QStringLiteral("text"), QStringLiteral("edit-undo"), QStringLiteral("edit-redo"),
                QStringLiteral("edit-cut"), QStringLiteral("edit-copy"), QStringLiteral("edit-paste"),
                QStringLiteral("edit-delete"), QStringLiteral("edit-select-all"), QStringLiteral("edit")};
    }

    // Every standard name as `kind`.
    void placeStandard(Kind kind)
    {
        for (const QString &name : standardNames())
            place(name, kind);
    }

    // How many times someone was found holding one of the FIFOs open to read.
    int readersFound() const { return m_readers; }

private:
    QString pathOf(const QString &name) const
    {
        return m_folder + QLatin1Char('/') + name + QStringLiteral(".png");
    }

    QString m_folder;
    QString m_savedName;
    QStringList m_savedPaths;
    std::mutex m_lock;
    std::vector<QByteArray> m_pipes;
    std::atomic<bool> m_done{false};
    std::atomic<int> m_readers{0};
    std::thread m_watch;
};
