#include "env/views/VarEditorSheet.h"

#include "env/EnvName.h"
#include "platform/Dialogs.h"
#include "ui/Buttons.h"
#include "ui/KitLabel.h"
#include "ui/KitPaint.h"
#include "ui/Spacing.h"
#include "ui/Symbols.h"
#include "ui/SystemColor.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QLabel *envSheetLabel(const QString &text, qreal points, QWidget *parent, bool secondary = true)
{
    auto *label = new QLabel(text, parent);
    QFont font = label->font();
    font.setPointSizeF(KitPaint::font(points).pointSizeF());
    label->setFont(font);
    if (secondary) {
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText, SystemColor::secondaryLabel());
        label->setPalette(palette);
    }
    return label;
}

} // namespace

CodeValueEditor::CodeValueEditor(QWidget *parent) : QPlainTextEdit(parent)
{
    setObjectName(QStringLiteral("codeValueEditor"));
    setFont(KitPaint::monospacedFont(12.5));
    setUndoRedoEnabled(true);
    // Tab leaves the value as it leaves the name: the keyboard reaches the buttons.
    setTabChangesFocus(true);
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    setViewportMargins(4, 5, 4, 5);
}

void CodeValueEditor::setText(const QString &text)
{
    if (this->text() == text)
        return;
    m_exact = text;
    setPlainText(text);
    m_shownExact = toPlainText();
}

QString CodeValueEditor::text() const
{
    const QString shown = toPlainText();
    return shown == m_shownExact ? m_exact : shown;
}

void CodeValueEditor::insertFromMimeData(const QMimeData *source)
{
    if (source->hasText())
        insertPlainText(source->text());
}

void CodeValueEditor::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
        if (modifiers == Qt::ShiftModifier) {
            insertPlainText(QStringLiteral("\n"));
            event->accept();
            return;
        }
        if (modifiers == Qt::NoModifier) {
            event->ignore(); // the dialog's default button
            return;
        }
    }
    QPlainTextEdit::keyPressEvent(event);
}

VarEditorSheet::VarEditorSheet(const QString &title, const std::optional<EnvVar> &original,
                               const QStringList &others, Dialogs &dialogs,
                               std::function<void(const EnvVar &)> onSave, QWidget *parent)
    : QDialog(parent), m_original(original), m_others(others), m_dialogs(dialogs), m_onSave(std::move(onSave))
{
    setObjectName(QStringLiteral("varEditorSheet"));
    setWindowTitle(title);
    setWindowModality(Qt::WindowModal);
    setFixedWidth(460);
    auto *stack = new QVBoxLayout(this);
    stack->setContentsMargins(Spacing::l, Spacing::l, Spacing::l, Spacing::l);
    stack->setSpacing(Spacing::m);
    auto *heading = envSheetLabel(title, 15, this, false);
    QFont headingFont = heading->font();
    headingFont.setWeight(QFont::DemiBold);
    heading->setFont(headingFont);
    stack->addWidget(heading);

    auto *nameSection = new QVBoxLayout;
    nameSection->setSpacing(4);
    nameSection->addWidget(envSheetLabel(QStringLiteral("Değişken adı"), 11.5, this));
    m_nameField = new QLineEdit(this);
    m_nameField->setObjectName(QStringLiteral("varName"));
    m_nameField->setPlaceholderText(QStringLiteral("ör. JAVA_HOME"));
    m_nameField->setFont(KitPaint::monospacedFont(13));
    nameSection->addWidget(m_nameField);
    // The message goes on over as many lines as it takes, after its symbol.
    m_problemRow = new QWidget(this);
    auto *problemLine = new QHBoxLayout(m_problemRow);
    problemLine->setContentsMargins(0, 0, 0, 0);
    problemLine->setSpacing(5);
    auto *symbol = new QLabel(m_problemRow);
    symbol->setObjectName(QStringLiteral("varProblemSymbol"));
    symbol->setPixmap(Symbols::pixmap(QStringLiteral("exclamationmark.circle"), SystemColor::orange(), 11,
                                      devicePixelRatioF()));
    problemLine->addWidget(symbol, 0, Qt::AlignTop);
    auto *problem = new KitLabel;
    problem->setObjectName(QStringLiteral("varProblem"));
    problem->points(11).colorFn([] { return SystemColor::orange(); }).wrap();
    m_problem = problem;
    problemLine->addWidget(problem, 1);
    nameSection->addWidget(m_problemRow);
    stack->addLayout(nameSection);

    auto *valueSection = new QVBoxLayout;
    valueSection->setSpacing(4);
    auto *valueHeader = new QHBoxLayout;
    valueHeader->addWidget(envSheetLabel(QStringLiteral("Değer"), 11.5, this));
    valueHeader->addStretch(1);
    auto *choose = Buttons::plain(QStringLiteral("Klasör Seç…"), this);
    choose->setObjectName(QStringLiteral("varChooseFolder"));
    choose->setFont(KitPaint::font(11.5));
    choose->setAutoDefault(false);
    valueHeader->addWidget(choose);
    valueSection->addLayout(valueHeader);
    m_value = new CodeValueEditor(this);
    m_value->setFixedHeight(70);
    valueSection->addWidget(m_value);
    valueSection->addWidget(envSheetLabel(
        QStringLiteral("Değer olduğu gibi yazılır ($, tırnak ve boşluk güvenle saklanır)."), 10.5, this));
    stack->addLayout(valueSection);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto *cancelButton = Buttons::standard(QStringLiteral("Vazgeç"), this);
    cancelButton->setAutoDefault(false);
    buttons->addWidget(cancelButton);
    m_ok = Buttons::prominent(QStringLiteral("Tamam"), Buttons::Size::regular, this);
    m_ok->setObjectName(QStringLiteral("varOk"));
    m_ok->setDefault(true);
    buttons->addWidget(m_ok);
    stack->addLayout(buttons);

    // From the name the keyboard goes to the value, then to the buttons.
    setTabOrder(m_nameField, m_value);
    setTabOrder(m_value, choose);
    setTabOrder(choose, cancelButton);
    setTabOrder(cancelButton, m_ok);
    connect(m_nameField, &QLineEdit::textChanged, this, [this] { updateState(); });
    connect(m_value, &QPlainTextEdit::textChanged, this, [this] { updateState(); });
    connect(choose, &QPushButton::clicked, this, [this] { chooseFolder(); });
    connect(cancelButton, &QPushButton::clicked, this, [this] { cancel(); });
    connect(m_ok, &QPushButton::clicked, this, [this] { save(); });
    load();
}

std::optional<QString> VarEditorSheet::problem() const
{
    if (auto message = EnvName::validate(m_nameField->text(), m_others))
        return message;
    return EnvName::valueProblem(m_value->text());
}

QString VarEditorSheet::shownProblem() const
{
    return m_problemRow->isHidden() ? QString() : m_problem->text();
}

void VarEditorSheet::load()
{
    m_nameField->setText(m_original ? m_original->name : QString());
    m_value->setText(m_original ? m_original->value : QString());
    updateState();
}

void VarEditorSheet::updateState()
{
    const std::optional<QString> message = problem();
    m_ok->setEnabled(!message);
    const bool show = message && !m_nameField->text().isEmpty();
    m_problem->setText(show ? *message : QString());
    m_problemRow->setVisible(show);
}

void VarEditorSheet::save()
{
    if (problem())
        return; // Return with the button disabled does nothing
    EnvVar var = m_original.value_or(EnvVar(m_nameField->text(), m_value->text()));
    var.name = m_nameField->text();
    var.value = m_value->text();
    if (m_onSave)
        m_onSave(var);
    accept();
}

void VarEditorSheet::cancel()
{
    reject();
}

void VarEditorSheet::chooseFolder()
{
    Dialogs::OpenPanel panel;
    panel.canChooseDirectories = true;
    panel.canChooseFiles = false;
    const std::optional<QStringList> chosen = m_dialogs.runOpenPanel(panel);
    if (chosen && !chosen->isEmpty())
        m_value->setText(chosen->first());
}
