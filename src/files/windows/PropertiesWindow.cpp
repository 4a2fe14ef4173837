#include "files/windows/PropertiesWindow.h"

#include "files/engine/FileFormat.h"
#include "files/engine/FileItem.h"
#include "files/engine/IconCache.h"
#include "files/engine/VolumeStore.h"
#include "files/windows/FilesTextLabel.h"
#include "platform/Dispatch.h"
#include "platform/FileSystem.h"
#include "platform/HiddenNames.h"
#include "platform/TreeWalk.h"
#include "platform/Workspace.h"
#include "ui/KitPaint.h"
#include "ui/Spacing.h"

#include <QFile>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QFrame>
#include <QGridLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QLocale>
#include <QScreen>
#include <QSet>
#include <QVBoxLayout>
#include <fcntl.h>
#include <grp.h>
#include <linux/fs.h>
#include <pwd.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

PropertiesModel::Reader g_propertiesReader;
QList<PropertiesWindow *> g_propertiesOpen;

std::optional<struct stat> propertiesLstat(const QString &path)
{
    struct stat st
    {
    };
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
        return std::nullopt;
    return st;
}

bool propertiesIsDirectory(const QString &path)
{
    const std::optional<struct stat> st = propertiesLstat(path);
    return st && S_ISDIR(st->st_mode);
}

void propertiesMain(std::function<void()> fn)
{
    if (QCoreApplication *app = QCoreApplication::instance())
        QMetaObject::invokeMethod(app, std::move(fn), Qt::QueuedConnection);
}

QLabel *propertiesLabel(const QString &text, int pixels, bool semibold, bool secondary)
{
    QLabel *label = filesTextLabel(text, pixels, semibold, secondary);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    label->setWordWrap(true);
    return label;
}

// The item's own name; the root folder has none, so it goes by its volume's name.
QString propertiesItemName(const QString &path, const VolumeStore &volumes)
{
    if (QDir::cleanPath(path) == QLatin1String("/"))
        return volumes.rootVolumeName();
    return QFileInfo(path).fileName();
}

} // namespace

PropertiesModel::PropertiesModel(QList<QUrl> urls, QObject *parent) : QObject(parent), m_urls(std::move(urls))
{
}

void PropertiesModel::start()
{
    m_computing = true;
    Q_EMIT changed();
    const QList<QUrl> urls = m_urls;
    QPointer<PropertiesModel> weak(this);
    std::shared_ptr<Shared> shared = m_shared;
    Dispatch::globalAsync([urls, weak, shared] { computeTotals(urls, weak, shared); });
}

void PropertiesModel::cancel()
{
    std::lock_guard lock(m_shared->lock);
    m_shared->cancelled = true;
}

bool PropertiesModel::isCancelled() const
{
    std::lock_guard lock(m_shared->lock);
    return m_shared->cancelled;
}

void PropertiesModel::publish(qint64 size, int files, int folders, bool final)
{
    m_size = size;
    m_files = files;
    m_folders = folders;
    if (final)
        m_computing = false;
    Q_EMIT changed();
}

void PropertiesModel::computeTotals(QList<QUrl> urls, QPointer<PropertiesModel> model,
                                    std::shared_ptr<Shared> shared)
{
    auto cancelled = [&shared] {
        std::lock_guard lock(shared->lock);
        return shared->cancelled;
    };
    QElapsedTimer clock;
    clock.start();
    qint64 last = 0;
    qint64 size = 0;
    int files = 0;
    int folders = 0;
    for (const QUrl &url : urls) {
        // The model is only looked at, never used from here: its shared state says whether to go on.
        if (cancelled())
            return;
        const QString path = url.toLocalFile();
        if (!propertiesIsDirectory(path)) {
            ++files;
            if (const std::optional<struct stat> st = propertiesLstat(path))
                size += st->st_size;
            continue;
        }
        if (urls.size() > 1)
            ++folders;
        // Links are counted as files of their own size, never followed.
        bool ended = false;
        TreeWalk::Visitor visitor;
        visitor.entry = [&](const TreeWalk::Folder &at, const char *name, bool isFolder) {
            if (cancelled()) {
                ended = true;
                return TreeWalk::Next::stop;
            }
            if (isFolder) {
                ++folders;
            } else {
                ++files;
                struct stat st
                {
                };
                if (::fstatat(at.fd, name, &st, AT_SYMLINK_NOFOLLOW) == 0)
                    size += st.st_size;
            }
            if (clock.elapsed() - last > qint64(publishInterval * 1000)) {
                last = clock.elapsed();
                propertiesMain([model, size, files, folders] {
                    if (model)
                        model->publish(size, files, folders, false);
                });
            }
            return isFolder ? TreeWalk::Next::go : TreeWalk::Next::skip;
        };
        TreeWalk::walk(QFile::encodeName(path), visitor);
        if (ended)
            return;
    }
    propertiesMain([model, size, files, folders] {
        if (model)
            model->publish(size, files, folders, true);
    });
}

std::optional<PropertiesAttributes> PropertiesModel::readAttributes(const QString &path)
{
    struct statx sx
    {
    };
    if (::statx(AT_FDCWD, QFile::encodeName(path).constData(), AT_SYMLINK_NOFOLLOW,
                STATX_BASIC_STATS | STATX_BTIME, &sx) != 0)
        return std::nullopt;
    auto time = [](const struct statx_timestamp &ts) {
        return QDateTime::fromMSecsSinceEpoch(qint64(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000);
    };
    PropertiesAttributes a;
    if (sx.stx_mask & STATX_BTIME)
        a.created = time(sx.stx_btime);
    a.modified = time(sx.stx_mtime);
    a.accessed = time(sx.stx_atime);
    a.hidden = HiddenNames::isHidden(QFile::encodeName(QFileInfo(path).absoluteFilePath()));
    a.writable = ::access(QFile::encodeName(path).constData(), W_OK) == 0;
    a.mode = int(sx.stx_mode & 07777);
    char buffer[4096];
    struct passwd pw
    {
    };
    struct passwd *pwResult = nullptr;
    if (::getpwuid_r(sx.stx_uid, &pw, buffer, sizeof buffer, &pwResult) == 0 && pwResult)
        a.owner = QString::fromLocal8Bit(pw.pw_name);
    struct group gr
    {
    };
    struct group *grResult = nullptr;
    if (::getgrgid_r(sx.stx_gid, &gr, buffer, sizeof buffer, &grResult) == 0 && grResult)
        a.group = QString::fromLocal8Bit(gr.gr_name);
    if (S_ISREG(sx.stx_mode) || S_ISDIR(sx.stx_mode)) {
        const int fd =
            ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
        if (fd >= 0) {
            int flags = 0;
            if (::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0)
                a.immutable = flags & FS_IMMUTABLE_FL;
            ::close(fd);
        }
    }
    // The list's own description (Turkish, "Belge" when there is none), never the MIME database's
    // English comment of the process's locale ("unknown").
    if (const auto values = FileItem::Values::read(path))
        a.typeDescription = values->localizedTypeDescription.value_or(QString());
    return a;
}

void PropertiesModel::setReader(Reader reader)
{
    g_propertiesReader = std::move(reader);
}

std::optional<PropertiesAttributes> PropertiesModel::attributes(const QString &path)
{
    return g_propertiesReader ? g_propertiesReader(path) : readAttributes(path);
}

PropertiesView::PropertiesView(PropertiesModel *model, const VolumeStore &volumes, const Workspace &workspace,
                               QWidget *parent)
    : QWidget(parent), m_model(model), m_volumes(volumes), m_workspace(workspace)
{
    setFixedWidth(380);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(Spacing::l, Spacing::l + Spacing::s, Spacing::l, Spacing::l);
    layout->setSpacing(Spacing::m);
    auto *header = new QHBoxLayout;
    header->setSpacing(16);
    m_icon = new QLabel;
    m_icon->setFixedSize(48, 48);
    header->addWidget(m_icon);
    auto *names = new QVBoxLayout;
    names->setSpacing(2);
    m_name = propertiesLabel(QString(), 15, true, false);
    m_name->setObjectName(QStringLiteral("files.propertiesName"));
    m_kind = propertiesLabel(QString(), 11, false, true);
    m_kind->setObjectName(QStringLiteral("files.propertiesKind"));
    names->addWidget(m_name);
    names->addWidget(m_kind);
    header->addLayout(names, 1);
    layout->addLayout(header);
    auto *line = new QFrame;
    line->setFrameShape(QFrame::HLine);
    layout->addWidget(line);
    m_body = new QWidget;
    layout->addWidget(m_body);
    layout->addStretch();
    connect(model, &PropertiesModel::changed, this, &PropertiesView::rebuild);
    rebuild();
}

QString PropertiesView::name() const
{
    return m_name->text();
}

QString PropertiesView::kind() const
{
    return m_kind->text();
}

QString PropertiesView::longDate(const QDateTime &when)
{
    // The long date is day, month name and year; Qt's long format for Turkish adds the weekday.
    const QLocale turkish(QLocale::Turkish, QLocale::Turkey);
    return turkish.toString(when.date(), QStringLiteral("d MMMM yyyy")) + QLatin1Char(' ') +
           turkish.toString(when.time(), QLocale::ShortFormat);
}

void PropertiesView::rebuild()
{
    const QList<QUrl> &urls = m_model->urls();
    const bool single = urls.size() == 1;
    const QString first = urls.value(0).toLocalFile();
    const bool folder = single && propertiesIsDirectory(first);
    const std::optional<PropertiesAttributes> attributes =
        single ? PropertiesModel::attributes(first) : std::nullopt;

    m_name->setText(single ? propertiesItemName(first, m_volumes)
                           : QString::number(urls.size()) + QStringLiteral(" öğe"));
    if (!single)
        m_kind->setText(QStringLiteral("Birden çok öğe"));
    else if (folder)
        m_kind->setText(QStringLiteral("Klasör"));
    else
        m_kind->setText(attributes && !attributes->typeDescription.isEmpty() ? attributes->typeDescription
                                                                             : QStringLiteral("Belge"));
    // The list's own icon for the item (and its folder icon for several), so both agree.
    const QIcon icon = single ? IconCache::icon(FileItem(urls.first()), m_workspace) : m_workspace.drawnIconForFolder();
    m_icon->setPixmap(icon.pixmap(48, 48));

    m_rows.clear();
    // Rows whose value keeps to one line: a date and its time.
    QSet<qsizetype> oneLine;
    auto addDate = [this, &oneLine](const QString &label, const QDateTime &when) {
        oneLine.insert(m_rows.size());
        m_rows.append({label, longDate(when)});
    };
    m_rows.append({QStringLiteral("Konum"),
                   FileSystem::abbreviateHome(QFileInfo(first).absolutePath(), FileSystem::homeFolder())});
    QString size = FileFormat::size(m_model->size());
    if (m_model->size() >= 1000)
        size += QStringLiteral(" (") + QLocale(QLocale::Turkish, QLocale::Turkey).toString(m_model->size()) + QStringLiteral(" bayt)");
    if (m_model->isComputing())
        size += QStringLiteral(" …");
    m_rows.append({QStringLiteral("Boyut"), size});
    if (!single || folder) {
        QString content = QString::number(m_model->files()) + QStringLiteral(" dosya, ") +
                          QString::number(m_model->folders()) + QStringLiteral(" klasör");
        if (m_model->isComputing())
            content += QStringLiteral(" (hesaplanıyor)");
        m_rows.append({QStringLiteral("İçerik"), content});
    }
    if (attributes) {
        const PropertiesAttributes &a = *attributes;
        m_rows.append({QStringLiteral("—"), QString()});
        if (a.created)
            addDate(QStringLiteral("Oluşturulma"), *a.created);
        if (a.modified)
            addDate(QStringLiteral("Değiştirilme"), *a.modified);
        if (a.accessed)
            addDate(QStringLiteral("Son erişim"), *a.accessed);
        m_rows.append({QStringLiteral("—"), QString()});
        if (a.mode || a.owner || a.group) {
            const int mode = a.mode.value_or(0);
            m_rows.append({QStringLiteral("Sahip"), a.owner.value_or(QStringLiteral("—")) +
                                                        QStringLiteral(" — ") + FileFormat::access(mode, 6)});
            m_rows.append({QStringLiteral("Grup"), a.group.value_or(QStringLiteral("—")) +
                                                       QStringLiteral(" — ") + FileFormat::access(mode, 3)});
            m_rows.append({QStringLiteral("Herkes"), FileFormat::access(mode, 0)});
            m_rows.append({QStringLiteral("İzinler"), FileFormat::permissions(mode) + QStringLiteral("  (") +
                                                          QString::number(mode, 8) + QLatin1Char(')')});
        }
        QStringList flags;
        if (a.hidden)
            flags.append(QStringLiteral("Gizli"));
        if (a.writable && !*a.writable)
            flags.append(QStringLiteral("Salt okunur"));
        if (a.immutable)
            flags.append(QStringLiteral("Kilitli"));
        if (!flags.isEmpty())
            m_rows.append({QStringLiteral("Öznitelikler"), flags.join(QStringLiteral(", "))});
    }

    delete m_body->layout();
    qDeleteAll(m_body->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly));
    auto *grid = new QGridLayout(m_body);
    grid->setHorizontalSpacing(16);
    grid->setVerticalSpacing(8);
    grid->setContentsMargins(0, 0, 0, 0);
    // The labels take their own width; the values the rest.
    grid->setColumnStretch(1, 1);
    int row = 0;
    for (qsizetype i = 0; i < m_rows.size(); ++i) {
        const auto &[label, value] = m_rows.at(i);
        if (label == QStringLiteral("—") && value.isEmpty()) {
            auto *line = new QFrame(m_body);
            line->setFrameShape(QFrame::HLine);
            grid->addWidget(line, row++, 0, 1, 2);
            continue;
        }
        QLabel *title = propertiesLabel(label, 12, false, true);
        title->setAlignment(Qt::AlignRight | Qt::AlignTop);
        QLabel *text = propertiesLabel(value, 12, false, false);
        if (label == QStringLiteral("İzinler"))
            text->setFont(KitPaint::monospacedFont(12));
        if (oneLine.contains(i))
            text->setWordWrap(false);
        title->setParent(m_body);
        text->setParent(m_body);
        grid->addWidget(title, row, 0);
        grid->addWidget(text, row++, 1);
    }
}

QString PropertiesWindow::title(const QList<QUrl> &urls, const VolumeStore &volumes)
{
    if (urls.size() == 1)
        return propertiesItemName(urls.first().toLocalFile(), volumes) + QStringLiteral(" Özellikleri");
    return QString::number(urls.size()) + QStringLiteral(" Öğenin Özellikleri");
}

void PropertiesWindow::show(const QList<QUrl> &urls, const VolumeStore &volumes, const Workspace &workspace)
{
    if (urls.isEmpty())
        return;
    auto *window = new PropertiesWindow(urls, volumes, workspace);
    g_propertiesOpen.append(window);
    window->adjustSize();
    if (QScreen *screen = QGuiApplication::primaryScreen()) {
        QRect frame = window->geometry();
        frame.moveCenter(screen->availableGeometry().center());
        window->move(frame.topLeft());
    }
    window->QWidget::show();
    window->raise();
    window->activateWindow();
}

QList<PropertiesWindow *> PropertiesWindow::open()
{
    return g_propertiesOpen;
}

PropertiesWindow::PropertiesWindow(const QList<QUrl> &urls, const VolumeStore &volumes, const Workspace &workspace)
    : QWidget(nullptr, Qt::Tool), m_model(new PropertiesModel(urls, this)),
      m_view(new PropertiesView(m_model, volumes, workspace, this))
{
    setObjectName(QStringLiteral("files.properties"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(title(urls, volumes));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_view);
    resize(380, 420);
    m_model->start();
}

void PropertiesWindow::closeEvent(QCloseEvent *event)
{
    m_model->cancel();
    g_propertiesOpen.removeAll(this);
    QWidget::closeEvent(event);
}
