#include "platform/views/FilePreviewView.h"

#include "platform/Dispatch.h"
#include "platform/ThumbnailGenerator.h"
#include "platform/Workspace.h"

#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QLabel>
#include <QMimeDatabase>
#include <QPlainTextEdit>
#include <QPointer>
#include <QStackedLayout>
#include <QStringDecoder>
#include <QTextCursor>
#include <QVBoxLayout>

#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The file when it is a regular one, opened without ever waiting on a FIFO or a device (a
// named pipe in the folder must not freeze the window).
std::unique_ptr<QFile> filePreviewOpen(const QString &path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return nullptr;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return nullptr;
    }
    auto file = std::make_unique<QFile>();
    if (!file->open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return nullptr;
    }
    return file;
}

// Text types are the text/* ones and those the database derives from plain text (scripts, sources,
// launchers); a PDF that happens to be all ASCII is still a PDF.
bool filePreviewIsText(const QMimeType &type)
{
    return type.name().startsWith(QLatin1String("text/")) || type.inherits(QStringLiteral("text/plain"));
}

// Text when the start of the file decodes as UTF-8 without NUL bytes.
std::optional<QString> filePreviewText(QFile &file)
{
    if (!file.seek(0))
        return std::nullopt;
    QByteArray bytes = file.read(FilePreviewView::textLimit);
    if (bytes.contains('\0'))
        return std::nullopt;
    // A multi-byte character cut at the limit is not a decoding error.
    if (bytes.size() == FilePreviewView::textLimit) {
        int back = 0;
        while (back < 3 && back < bytes.size() && (uchar(bytes[bytes.size() - 1 - back]) & 0xC0) == 0x80)
            ++back;
        if (back < bytes.size() && (uchar(bytes[bytes.size() - 1 - back]) & 0xC0) == 0xC0)
            bytes.chop(back + 1);
    }
    QStringDecoder decoder(QStringDecoder::Utf8);
    const QString text = decoder.decode(bytes);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

} // namespace

FilePreviewView::FilePreviewView(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("files.quickPreview"));
    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    m_stack = new QStackedLayout;
    root->addLayout(m_stack, 1);
    m_image = new QLabel(this);
    m_image->setObjectName(QStringLiteral("files.quickPreviewImage"));
    m_image->setAlignment(Qt::AlignCenter);
    m_image->setMinimumSize(1, 1);
    // The picture keeps clear of the pane's edges, the window's among them.
    m_image->setContentsMargins(imageInset, imageInset, imageInset, imageInset);
    // Text sits inside the pane as a picture does, clear of its edges, on a sheet of its own.
    m_textSheet = new QWidget(this);
    auto *sheet = new QVBoxLayout(m_textSheet);
    sheet->setContentsMargins(imageInset, imageInset, imageInset, imageInset);
    m_text = new QPlainTextEdit(m_textSheet);
    m_text->setObjectName(QStringLiteral("files.quickPreviewText"));
    m_text->setReadOnly(true);
    m_text->setFrameShape(QFrame::StyledPanel);
    m_text->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    sheet->addWidget(m_text);
    m_other = new QWidget(this);
    auto *layout = new QVBoxLayout(m_other);
    layout->setAlignment(Qt::AlignCenter);
    m_otherIcon = new QLabel(m_other);
    m_otherIcon->setObjectName(QStringLiteral("files.quickPreviewIcon"));
    m_otherIcon->setAlignment(Qt::AlignCenter);
    layout->addWidget(m_otherIcon);
    m_stack->addWidget(m_image);
    m_stack->addWidget(m_textSheet);
    m_stack->addWidget(m_other);
    m_caption = new QWidget(this);
    auto *caption = new QVBoxLayout(m_caption);
    caption->setContentsMargins(imageInset, 0, imageInset, imageInset);
    caption->setSpacing(2);
    m_name = new QLabel(m_caption);
    m_name->setObjectName(QStringLiteral("files.quickPreviewName"));
    m_name->setAlignment(Qt::AlignCenter);
    m_name->setWordWrap(true);
    QFont bold = m_name->font();
    bold.setWeight(QFont::DemiBold);
    m_name->setFont(bold);
    m_detail = new QLabel(m_caption);
    m_detail->setObjectName(QStringLiteral("files.quickPreviewDetail"));
    m_detail->setAlignment(Qt::AlignCenter);
    m_detail->setWordWrap(true);
    m_detail->setForegroundRole(QPalette::PlaceholderText);
    caption->addWidget(m_name);
    caption->addWidget(m_detail);
    root->addWidget(m_caption);
    m_caption->hide();
}

void FilePreviewView::setPreviewItem(const std::optional<QString> &path, const QString &detail)
{
    if (path == m_path)
        return;
    m_path = path;
    m_loaded.reset();
    m_image->clear();
    m_text->clear();
    m_caption->hide();
    if (!path) {
        m_kind = Kind::none;
        return;
    }
    ++m_loads;
    m_name->setText(QFileInfo(*path).fileName());
    m_detail->setText(detail);
    m_detail->setVisible(!detail.isEmpty());
    if (const std::unique_ptr<QFile> file = filePreviewOpen(*path)) {
        const QMimeType type = QMimeDatabase().mimeTypeForFileNameAndData(QFileInfo(*path).fileName(), file.get());
        QImageReader reader(file.get(), QFileInfo(*path).suffix().toLower().toLatin1());
        reader.setAutoTransform(true);
        if (type.name().startsWith(QLatin1String("image/")) && file->seek(0) && reader.canRead()) {
            QImage image = reader.read();
            if (!image.isNull()) {
                m_loaded = std::move(image);
                m_kind = Kind::image;
                m_stack->setCurrentWidget(m_image);
                m_caption->show();
                showImage();
                return;
            }
        }
        const std::optional<QString> text = filePreviewIsText(type) ? filePreviewText(*file) : std::nullopt;
        if (text) {
            m_kind = Kind::text;
            m_text->setPlainText(*text);
            m_text->moveCursor(QTextCursor::Start);
            m_stack->setCurrentWidget(m_textSheet);
            m_caption->show();
            return;
        }
    }
    m_kind = Kind::other;
    // The item's icon as the file lists draw it, from the theme's one reader.
    m_otherIcon->setPixmap(Workspace::shared().drawnIconForFile(*path).pixmap(96, 96));
    m_stack->setCurrentWidget(m_other);
    m_caption->show();
    // A document, a video or a font shows its face where the desktop's thumbnailers draw one.
    const double scale = devicePixelRatioF();
    QPointer<FilePreviewView> weak(this);
    const QString shown = *path;
    ThumbnailGenerator::shared().generate(shown, thumbnailEdge, scale, [weak, shown, scale](const QImage &image) {
        if (image.isNull())
            return;
        Dispatch::mainAsync(QPointer<QObject>(weak.data()), [weak, shown, scale, image] {
            if (!weak || weak->m_path != shown || weak->m_kind != Kind::other)
                return;
            QPixmap face = QPixmap::fromImage(image);
            face.setDevicePixelRatio(std::max(scale, 1.0));
            weak->m_otherIcon->setPixmap(face);
        });
    });
}

QString FilePreviewView::text() const
{
    return m_kind == Kind::text ? m_text->toPlainText() : QString();
}

QString FilePreviewView::captionName() const
{
    return m_caption->isVisibleTo(this) ? m_name->text() : QString();
}

QString FilePreviewView::captionDetail() const
{
    return m_caption->isVisibleTo(this) && m_detail->isVisibleTo(this) ? m_detail->text() : QString();
}

void FilePreviewView::close()
{
    setPreviewItem(std::nullopt);
}

void FilePreviewView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (m_kind == Kind::image)
        showImage();
}

void FilePreviewView::showImage()
{
    if (!m_loaded)
        return;
    const QSize inner = m_image->contentsRect().size();
    const QSize room = inner.isValid() && !inner.isEmpty() ? inner : QSize(240, 240);
    QImage scaled = m_loaded->size().width() > room.width() || m_loaded->size().height() > room.height()
                        ? m_loaded->scaled(room, Qt::KeepAspectRatio, Qt::SmoothTransformation)
                        : *m_loaded;
    m_image->setPixmap(QPixmap::fromImage(scaled));
}
