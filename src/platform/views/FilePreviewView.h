#pragma once

#include <QImage>
#include <QString>
#include <QWidget>
#include <optional>

class QLabel;
class QPlainTextEdit;
class QStackedLayout;

// A file shown in place, as the system's quick preview would, by its type (content and name):
// pictures scaled to fit, text types from the first 64 KiB (wrapped to the pane), anything else its
// icon; each inside the pane's margin, over its name and a detail line (size and date) that the
// caller gives.
class FilePreviewView : public QWidget
{
    Q_OBJECT

public:
    enum class Kind
    {
        none,
        image,
        text,
        other
    };
    static constexpr qint64 textLimit = 64 * 1024;
    // The space kept around a picture.
    static constexpr int imageInset = 12;
    // The edge of the thumbnail shown for a file that is neither a picture nor text.
    static constexpr double thumbnailEdge = 256;

    explicit FilePreviewView(QWidget *parent = nullptr);

    void setPreviewItem(const std::optional<QString> &path, const QString &detail = {});
    const std::optional<QString> &previewItem() const { return m_path; }
    Kind kind() const { return m_kind; }
    QString text() const;
    // The name and detail shown under the preview.
    QString captionName() const;
    QString captionDetail() const;
    // How many times an item was loaded (the same item set again is not reloaded).
    int loadCount() const { return m_loads; }
    void close();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void showImage();

    QStackedLayout *m_stack = nullptr;
    QLabel *m_image = nullptr;
    QWidget *m_textSheet = nullptr;
    QPlainTextEdit *m_text = nullptr;
    QWidget *m_other = nullptr;
    QLabel *m_otherIcon = nullptr;
    QWidget *m_caption = nullptr;
    QLabel *m_name = nullptr;
    QLabel *m_detail = nullptr;
    std::optional<QImage> m_loaded;
    std::optional<QString> m_path;
    Kind m_kind = Kind::none;
    int m_loads = 0;
};
