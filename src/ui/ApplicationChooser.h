#pragma once

#include "platform/DesktopEntry.h"
#include "platform/Dialogs.h"

#include <QDialog>
#include <QList>
#include <QStringList>
#include <optional>

class QLabel;
class QListWidget;
class QPushButton;
class SearchField;
class Workspace;

// The installed applications to choose from, where a file panel would look for bundles: the
// desktop entries the user may be offered (usable, not NoDisplay), by name with their icons, in
// name order, narrowed by a filter on name, generic name and ID. The prompt button, a double
// click or Return chooses; Escape and the window's close choose nothing.
class ApplicationChooser : public QDialog
{
    Q_OBJECT

public:
    ApplicationChooser(const Dialogs::ApplicationPanel &panel, const XdgDirs &dirs,
                       QWidget *parent = nullptr);

    // The chooser of the application's dialogs: over the active window, with `workspace`'s
    // folders; the chosen entries' files, or nullopt when nothing was chosen.
    static std::optional<QStringList> run(const Dialogs::ApplicationPanel &panel, const Workspace &workspace);

    void setFilter(const QString &text);
    // The files of the entries the list shows, in order.
    QStringList shownEntries() const;
    // The files of the selected entries, in list order.
    QStringList chosen() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void refill();
    void updateChoose();

    QList<DesktopEntry> m_entries;
    SearchField *m_filter;
    QListWidget *m_list;
    QLabel *m_empty;
    QPushButton *m_choose;
};
