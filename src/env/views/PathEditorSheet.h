#pragma once

#include "env/PathAnalysis.h"

#include <QDialog>
#include <QHash>
#include <QUuid>
#include <functional>
#include <optional>

class Dialogs;
class QLabel;
class QListWidget;
class QPushButton;

// Edits an ordered list of PATH folders in place: add, browse, edit, remove, reorder, with each
// row's marks, the merged search order and a summary of the problems.
class PathEditorSheet : public QDialog
{
    Q_OBJECT

public:
    struct Row
    {
        QUuid id;
        QString text;
        explicit Row(QString text = {}) : id(QUuid::createUuid()), text(std::move(text)) {}
        bool operator==(const Row &) const = default;
    };

    struct PreviewPart
    {
        QString text;
        bool fromUser;
        bool operator==(const PreviewPart &) const = default;
    };

    PathEditorSheet(const QString &title, const QString &note, const QStringList &entries,
                    const QStringList &system, const QString &home, const QString &saveTitle,
                    Dialogs &dialogs, std::function<void(const QStringList &)> onSave,
                    QWidget *parent = nullptr);

    const QList<Row> &entries() const { return m_rows; }
    std::optional<QUuid> selection() const { return m_selection; }
    std::optional<QUuid> editingID() const { return m_editingID; }

    QHash<QUuid, PathItem> analysis() const;
    // The merged search order; empty means "—".
    QList<PreviewPart> preview() const;
    QString previewText() const;
    QString summary() const; // "" when there is nothing to report
    bool canMove(int offset) const;

    void addRow(const QString &text);
    void browse();
    void editSelected();
    void removeSelected();
    void moveSelected(int offset);
    void beginEditing(const QUuid &id);
    void endEditing();
    void setRowText(const QUuid &id, const QString &text);
    void select(const std::optional<QUuid> &id);
    void save();
    void cancel();

    QPushButton *button(const QString &caption) const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void redraw();
    int indexOf(const std::optional<QUuid> &id) const;
    QString tildeForm(const QString &path) const;

    QStringList m_system;
    QString m_home;
    Dialogs &m_dialogs;
    std::function<void(const QStringList &)> m_onSave;
    QList<Row> m_rows;
    std::optional<QUuid> m_selection;
    std::optional<QUuid> m_editingID;
    bool m_redrawing = false;

    QListWidget *m_list;
    QLabel *m_empty;
    QLabel *m_preview;
    QLabel *m_summary;
    QLabel *m_summaryIcon;
    QList<QPushButton *> m_buttons;
};
