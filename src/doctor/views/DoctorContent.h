#pragma once

#include "doctor/DoctorCheck.h"
#include "doctor/DoctorPageModel.h"

#include <QHash>
#include <QSet>
#include <QWidget>

class Chip;
class DoctorCheckRow;
class DoctorSpinner;
class DoctorStore;
class DoctorText;
class Pasteboard;
class KitLabel;
class QGridLayout;
class QHBoxLayout;
class QLabel;
class QToolButton;

// The page "doctor": the verdict over the fifteen checks with their counts, the buttons to run
// them again and to copy the report, one row per check that opens on problems, and the store's
// latest message at the bottom. It changes nothing on the system.
class DoctorContent : public QWidget
{
    Q_OBJECT

public:
    DoctorContent(DoctorStore &store, Pasteboard &pasteboard, std::function<void(const QString &page)> showPage,
                  QWidget *parent = nullptr);

    const QSet<QString> &expanded() const { return m_expanded; }
    const QSet<QString> &userToggled() const { return m_userToggled; }

    // What the header shows now.
    DoctorPageModel::Arrangement arrangement() const { return m_arrangement; }
    bool badgeSpinning() const;
    DoctorPageModel::Verdict verdict() const;
    QString totalText() const;
    QStringList chipTexts() const;
    QString statusLine() const;
    QToolButton *rerunButton() const { return m_rerun; }
    QToolButton *markdownButton() const { return m_copy; }
    DoctorCheckRow *row(const QString &id) const { return m_rows.value(id); }
    QWidget *messageLine() const { return m_messageLine; }
    QString messageText() const;
    QToolButton *messageCloseButton() const { return m_messageClose; }

    // The page's actions, as its buttons run them.
    void toggleRow(const QString &id);
    void openLink(DoctorLink link);
    void copyCommand(const QString &command);
    void copyMarkdown();

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *buildHeader();
    void arrange();
    void storeChanged();
    void redraw();

    DoctorStore &m_store;
    Pasteboard &m_pasteboard;
    std::function<void(const QString &page)> m_showPage;
    QSet<QString> m_expanded;
    QSet<QString> m_userToggled;
    QList<DoctorCheck> m_seenChecks;

    QWidget *m_headerBox = nullptr;
    QGridLayout *m_headerGrid = nullptr;
    QWidget *m_statusBlock = nullptr;
    QWidget *m_buttons = nullptr;
    DoctorPageModel::Arrangement m_arrangement = DoctorPageModel::Arrangement::wide;
    int m_textButtonsWidth = 0;
    int m_iconButtonsWidth = 0;
    QWidget *m_badge = nullptr;
    DoctorSpinner *m_badgeSpinner = nullptr;
    QLabel *m_badgeSymbol = nullptr;
    KitLabel *m_total = nullptr;
    QHBoxLayout *m_chipRow = nullptr;
    QList<Chip *> m_chips;
    KitLabel *m_statusLine = nullptr;
    QToolButton *m_rerun = nullptr;
    QToolButton *m_copy = nullptr;

    QWidget *m_list = nullptr;
    QHash<QString, DoctorCheckRow *> m_rows;
    QWidget *m_messageLine = nullptr;
    DoctorText *m_message = nullptr;
    QHBoxLayout *m_messageRow = nullptr;
    QToolButton *m_messageClose = nullptr;
};
