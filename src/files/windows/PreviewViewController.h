#pragma once

#include "files/engine/FileItem.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <optional>

class FilePreviewView;
class QLabel;
class QWidget;

// The preview pane of one window: a single file previewed in place; nothing, one folder or
// several items described by an icon, a title and a detail line. Renders are debounced.
class Workspace;

class PreviewViewController : public QObject
{
    Q_OBJECT

public:
    static constexpr double debounce = 0.12;
    static inline const QString placeholder = QStringLiteral("Önizleme için bir dosya seçin.");

    // Icons come from `workspace`.
    explicit PreviewViewController(const Workspace &workspace, QObject *parent = nullptr);
    ~PreviewViewController() override;

    QWidget *view();
    // Renders the selection 0.12 s from now, unless another selection comes first.
    void show(const QList<FileItemPtr> &items);
    void render(const QList<FileItemPtr> &items);
    void tearDown();

    // What the pane shows, for the window and tests.
    const std::optional<QUrl> &shownURL() const { return m_shownURL; }
    QString title() const;
    QString detail() const;
    bool hasIcon() const;
    int renderCount() const { return m_renders; }
    FilePreviewView *quickLook() const { return m_ql; }

private:
    void showInfo(const QString &title, const QIcon &icon, const QString &detail);

    const Workspace &m_workspace;
    QPointer<QWidget> m_view;
    QWidget *m_info = nullptr;
    QLabel *m_icon = nullptr;
    QLabel *m_title = nullptr;
    QLabel *m_detail = nullptr;
    FilePreviewView *m_ql = nullptr;
    std::optional<QUrl> m_shownURL;
    quint64 m_pending = 0;
    int m_renders = 0;
};
