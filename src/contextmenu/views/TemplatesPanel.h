#pragma once

#include "shared/UserTemplates.h"
#include "ui/Panel.h"

#include <optional>

class ContextMenuStore;
class Dialogs;
class QLineEdit;
class QVBoxLayout;

// The user's templates: list, reveal the folder, add, rename in place, move to the Trash after
// a confirmation.
class TemplatesPanel : public Panel
{
    Q_OBJECT

public:
    // The answers of the question on deleting a template, by its buttons.
    enum class DeleteAnswer
    {
        moveToTrash,
        cancel,
    };

    TemplatesPanel(ContextMenuStore &store, Dialogs &dialogs, QWidget *parent = nullptr);

    void refresh();
    void startRename(const UserTemplate &item);
    void commitRename();
    void cancelRename();
    // Asks, then trashes on "Çöp Sepeti'ne Taşı".
    void confirmDelete(const UserTemplate &item);

    const std::optional<UserTemplate> &renaming() const { return m_renaming; }
    QLineEdit *renameField() const { return m_field; }

private:
    // Lets the rows go (see PanelParts::retireLater) so the next refresh builds them anew.
    void dropRows();

    ContextMenuStore &m_store;
    Dialogs &m_dialogs;
    QWidget *m_rows = nullptr;
    QLineEdit *m_field = nullptr;
    std::optional<UserTemplate> m_renaming;
    QString m_newTitle;
};
