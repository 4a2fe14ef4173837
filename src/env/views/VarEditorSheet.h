#pragma once

#include "env/EnvConfig.h"

#include <QDialog>
#include <QPlainTextEdit>
#include <functional>
#include <optional>

class Dialogs;
class QLabel;
class QLineEdit;
class QPushButton;

// A plain-text editor that substitutes nothing: quotes, hyphens, "$", blanks and line breaks stay
// exactly as typed.
class CodeValueEditor : public QPlainTextEdit
{
    Q_OBJECT

public:
    explicit CodeValueEditor(QWidget *parent = nullptr);
    // Replaces the text only when it differs, so the cursor is not reset by an echo of itself.
    void setText(const QString &text);
    // The text as set, byte for byte, while what is shown is still what was set: the document
    // turns non-breaking spaces into blanks and CR, U+2028 and U+2029 into line feeds, and a value
    // must not change by merely being opened. Once edited, the text as shown.
    QString text() const;

protected:
    // Pasted rich text comes in as its plain text.
    void insertFromMimeData(const QMimeData *source) override;
    // Return is the sheet's "Tamam", as in a text field; Shift+Return puts a line break in.
    void keyPressEvent(QKeyEvent *event) override;

private:
    QString m_exact;
    QString m_shownExact; // toPlainText() right after m_exact was set
};

// Creates or edits one variable, checked live; hands the result to `onSave`.
class VarEditorSheet : public QDialog
{
    Q_OBJECT

public:
    VarEditorSheet(const QString &title, const std::optional<EnvVar> &original, const QStringList &others,
                   Dialogs &dialogs, std::function<void(const EnvVar &)> onSave, QWidget *parent = nullptr);

    std::optional<QString> problem() const;
    void load();
    void save();
    void cancel();
    void chooseFolder();

    QLineEdit *nameField() const { return m_nameField; }
    CodeValueEditor *valueEditor() const { return m_value; }
    QPushButton *okButton() const { return m_ok; }
    // The message under the name field; "" while none is shown.
    QString shownProblem() const;

private:
    void updateState();

    std::optional<EnvVar> m_original;
    QStringList m_others;
    Dialogs &m_dialogs;
    std::function<void(const EnvVar &)> m_onSave;
    QLineEdit *m_nameField;
    QWidget *m_problemRow;
    QLabel *m_problem;
    CodeValueEditor *m_value;
    QPushButton *m_ok;
};
