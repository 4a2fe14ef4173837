#pragma once

#include "doctor/DoctorCheck.h"
#include "ui/Panel.h"

#include <functional>

class CommandLine_;
class KitLabel;
class QLabel;
class QPushButton;
namespace DoctorViews {
class StatusDot;
}

// One check of the page: a header that opens and closes on a tap, and while open a body with
// the explanation, the details, the fix commands and the buttons to other pages.
class DoctorCheckRow : public Panel
{
    Q_OBJECT

public:
    struct Actions
    {
        std::function<void(const QString &command)> copyCommand;
        std::function<void(DoctorLink link)> openLink;
        std::function<void()> runDeep;
    };

    DoctorCheckRow(const DoctorCheck &check, Actions actions, QWidget *parent = nullptr);

    // Redraws the header; the body only when what it shows changed.
    void present(const DoctorCheck &check, bool open, bool deepRunning);

    const DoctorCheck &check() const { return m_check; }
    bool isOpen() const { return m_open; }
    DoctorViews::StatusDot *dot() const { return m_dot; }
    KitLabel *summaryLabel() const { return m_summary; }
    bool chevronShown() const;
    QWidget *header() const { return m_header; }
    QWidget *body() const { return m_body; }
    QList<CommandLine_ *> commandLines() const;
    QPushButton *linkButton() const { return m_linkButton; }
    QPushButton *deepButton() const { return m_deepButton; }

Q_SIGNALS:
    void tapped(const QString &id);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void drawHeader();
    void buildBody();

    DoctorCheck m_check;
    bool m_open = false;
    bool m_deepRunning = false;
    bool m_built = false;
    Actions m_actions;
    QWidget *m_header;
    DoctorViews::StatusDot *m_dot;
    QLabel *m_icon;
    KitLabel *m_title;
    KitLabel *m_summary;
    QLabel *m_chevron;
    QWidget *m_body = nullptr;
    QPushButton *m_linkButton = nullptr;
    QPushButton *m_deepButton = nullptr;
};
