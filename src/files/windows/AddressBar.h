#pragma once

#include "files/engine/PathResolver.h"

#include <QList>
#include <QPushButton>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>

class QHBoxLayout;
class QLabel;
class QLineEdit;
class QMenu;
class QToolButton;

// One breadcrumb of the address bar; the last one (the folder shown) is drawn stronger.
class CrumbButton : public QPushButton
{
    Q_OBJECT

public:
    CrumbButton(const QString &title, QWidget *parent = nullptr);

    bool isLast() const { return m_isLast; }
    void setLast(bool last);
    bool hover() const { return m_hover; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    void restyle();

    bool m_isLast = false;
    bool m_hover = false;
};

// The address bar of a file-manager window: the folder as clickable breadcrumbs behind the
// icon of its root, leading crumbs folded into an overflow menu when they do not fit, and a
// text field for typed addresses with folder completion on Tab. It knows nothing of
// navigation; it reports through the callbacks its window installs.
class VolumeStore;

class AddressBar : public QWidget
{
    Q_OBJECT

public:
    // Volume crumbs take their names from `volumes`.
    explicit AddressBar(const VolumeStore &volumes, QWidget *parent = nullptr);

    std::function<bool(const QString &typed)> onNavigate;
    std::function<void(const QString &folder)> onCrumb;
    std::function<void()> onRefresh;
    std::function<void()> onEndEditing;

    void setURL(const QString &folder);
    const QString &url() const { return m_url; }
    const QList<Crumb> &crumbs() const { return m_crumbs; }
    void beginEditing();
    void endEditing();
    bool isEditing() const { return m_editing; }
    int hiddenCount() const { return m_hiddenCount; }
    // "house", "internaldrive" or "externaldrive".
    const QString &iconSymbol() const { return m_iconSymbol; }

    QLineEdit *field() const { return m_field; }
    QToolButton *overflowButton() const { return m_overflow; }
    QList<CrumbButton *> crumbButtons() const;
    // The menu of the folded crumbs, nearest the visible ones first (the caller owns it).
    QMenu *makeOverflowMenu(QWidget *parent);

    // How many leading crumbs fold away so the rest fits in `room`; the last crumb never folds.
    static int foldCount(const QList<int> &widths, int overflowWidth, int room);
    // Completion of a typed absolute (or "~") path to the subfolders that begin with its last
    // part; none when nothing completes.
    static std::optional<QString> complete(const QString &text);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void applyFold();
    void applyColors();
    void crumbTapped(int index);

    const VolumeStore &m_volumes;
    QWidget *m_crumbsRow = nullptr;
    QHBoxLayout *m_crumbsLayout = nullptr;
    QLineEdit *m_field = nullptr;
    QLabel *m_icon = nullptr;
    QToolButton *m_refresh = nullptr;
    QToolButton *m_overflow = nullptr;
    QString m_url;
    QList<Crumb> m_crumbs;
    QString m_iconSymbol;
    bool m_editing = false;
    int m_hiddenCount = -1;
};
