#include "env/views/PathEditorSheet.h"

#include "platform/Dialogs.h"
#include "platform/FileSystem.h"
#include "shared/FileExists.h"
#include "ui/Buttons.h"
#include "ui/Chip.h"
#include "ui/KitLabel.h"
#include "ui/KitPaint.h"
#include "ui/Panel.h"
#include "ui/Spacing.h"
#include "ui/Symbols.h"
#include "ui/SystemColor.h"

#include <QEvent>
#include <QKeyEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace {

constexpr int kPathRowIdRole = Qt::UserRole + 1;

QFont envSheetMono(qreal points)
{
    return KitPaint::monospacedFont(points);
}

// A row's field: Return ends the row's editing and goes no further (in the sheet it would press
// the save button). Asked for the focus before the list has shown it, it takes it once shown.
class PathRowField : public QLineEdit
{
public:
    using QLineEdit::QLineEdit;

    void takeFocus()
    {
        m_focusWhenShown = !isVisible();
        if (!m_focusWhenShown)
            setFocus(Qt::OtherFocusReason);
    }

protected:
    void keyPressEvent(QKeyEvent *event) override
    {
        QLineEdit::keyPressEvent(event);
        if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
            event->accept();
    }

    void showEvent(QShowEvent *event) override
    {
        QLineEdit::showEvent(event);
        if (m_focusWhenShown) {
            m_focusWhenShown = false;
            setFocus(Qt::OtherFocusReason);
        }
    }

    void hideEvent(QHideEvent *event) override
    {
        QLineEdit::hideEvent(event);
        m_focusWhenShown = false;
    }

private:
    bool m_focusWhenShown = false;
};

// One row of the list: icon, the text or its field, and the marks. Marks change in place so a
// field being typed in keeps its focus.
class PathEditorRowView : public QWidget
{
public:
    PathEditorRowView(QWidget *parent) : QWidget(parent)
    {
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(4, 2, 4, 2);
        row->setSpacing(Spacing::s);
        icon = new QLabel(this);
        icon->setFixedWidth(16);
        row->addWidget(icon);
        text = new QLabel(this);
        text->setObjectName(QStringLiteral("pathRowText"));
        text->setTextFormat(Qt::PlainText);
        // Over the list's base it would take the list's text colour, whatever the row set.
        text->setForegroundRole(QPalette::WindowText);
        text->setFont(envSheetMono(12.5));
        row->addWidget(text, 1);
        field = new PathRowField(this);
        field->setObjectName(QStringLiteral("pathRowField"));
        field->setPlaceholderText(QStringLiteral("/yol/klasör"));
        field->setFont(envSheetMono(12.5));
        field->setFrame(false);
        row->addWidget(field, 1);
        missing = new Chip(QStringLiteral("Klasör yok"), SystemColor::orange(), {}, this);
        repeated = new Chip(QStringLiteral("Yinelenen"), SystemColor::purple(), {}, this);
        row->addWidget(missing);
        row->addWidget(repeated);
    }

    void show(const PathEditorSheet::Row &r, const PathItem &item, bool editing)
    {
        const QString symbol =
            item.exists ? QStringLiteral("folder.fill") : QStringLiteral("exclamationmark.triangle.fill");
        icon->setPixmap(Symbols::pixmap(symbol,
                                        item.exists ? SystemColor::withOpacity(SystemColor::accent(), 0.8)
                                                    : SystemColor::orange(),
                                        11, devicePixelRatioF()));
        editingShown = editing;
        text->setVisible(!editing);
        field->setVisible(editing);
        QPalette palette = text->palette();
        palette.setColor(QPalette::WindowText,
                         item.exists ? SystemColor::label() : SystemColor::secondaryLabel());
        text->setPalette(palette);
        text->setText(text->fontMetrics().elidedText(r.text, Qt::ElideMiddle, 360));
        if (field->text() != r.text)
            field->setText(r.text);
        missing->setVisible(!item.exists && !r.text.isEmpty());
        repeated->setVisible(item.duplicate);
    }

    QLabel *icon;
    QLabel *text;
    PathRowField *field;
    bool editingShown = false;
    Chip *missing;
    Chip *repeated;
};

} // namespace

PathEditorSheet::PathEditorSheet(const QString &title, const QString &note, const QStringList &entries,
                                 const QStringList &system, const QString &home, const QString &saveTitle,
                                 Dialogs &dialogs, std::function<void(const QStringList &)> onSave,
                                 QWidget *parent)
    : QDialog(parent), m_system(system), m_home(home), m_dialogs(dialogs), m_onSave(std::move(onSave))
{
    setObjectName(QStringLiteral("pathEditorSheet"));
    setWindowTitle(title);
    setWindowModality(Qt::WindowModal);
    setFixedWidth(640);
    for (const QString &entry : entries)
        m_rows.append(Row(entry));

    auto *stack = new QVBoxLayout(this);
    stack->setContentsMargins(Spacing::l, Spacing::l, Spacing::l, Spacing::l);
    stack->setSpacing(Spacing::m);
    auto *heading = new QVBoxLayout;
    heading->setSpacing(2);
    auto *titleLabel = new QLabel(title, this);
    QFont titleFont = titleLabel->font();
    titleFont.setPointSizeF(KitPaint::font(15).pointSizeF());
    titleFont.setWeight(QFont::DemiBold);
    titleLabel->setFont(titleFont);
    heading->addWidget(titleLabel);
    auto *noteLabel = new KitLabel(note, this);
    noteLabel->points(11.5).tone(KitLabel::Tone::secondary).wrap();
    heading->addWidget(noteLabel);
    stack->addLayout(heading);

    auto *editorBox = new QWidget(this);
    editorBox->setFixedHeight(230);
    auto *editor = new QHBoxLayout(editorBox);
    editor->setContentsMargins(0, 0, 0, 0);
    editor->setSpacing(Spacing::m);
    auto *listHolder = new QWidget(editorBox);
    auto *holderLayout = new QVBoxLayout(listHolder);
    holderLayout->setContentsMargins(0, 0, 0, 0);
    m_list = new QListWidget(listHolder);
    m_list->setObjectName(QStringLiteral("pathEditorList"));
    m_list->setAlternatingRowColors(true);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setDragDropMode(QAbstractItemView::InternalMove);
    m_list->setDefaultDropAction(Qt::MoveAction);
    holderLayout->addWidget(m_list);
    m_empty = new QLabel(QStringLiteral("Giriş yok — “Gözat…” ile klasör ekle"), m_list->viewport());
    m_empty->setObjectName(QStringLiteral("pathEditorEmpty"));
    m_empty->setAlignment(Qt::AlignCenter);
    m_empty->setFont(KitPaint::font(12));
    QPalette quiet = m_empty->palette();
    quiet.setColor(QPalette::WindowText, SystemColor::secondaryLabel());
    m_empty->setPalette(quiet);
    // Over the list's base it would take the list's text colour.
    m_empty->setForegroundRole(QPalette::WindowText);
    m_empty->setAttribute(Qt::WA_TransparentForMouseEvents);
    // The viewport gets its size only once the sheet is laid out; the hint follows it there.
    m_list->viewport()->installEventFilter(this);
    editor->addWidget(listHolder, 1);

    auto *column = new QVBoxLayout;
    column->setSpacing(Spacing::s);
    auto addButton = [&](const QString &caption, const QString &symbol, std::function<void()> action) {
        auto *b = Buttons::standard(caption, this);
        b->setAutoDefault(false);
        if (!symbol.isEmpty())
            Buttons::setSymbol(b, symbol, SystemColor::label(), 12);
        b->setFixedWidth(110);
        connect(b, &QPushButton::clicked, this, std::move(action));
        column->addWidget(b);
        m_buttons.append(b);
    };
    addButton(QStringLiteral("Yeni"), {}, [this] { addRow(QString()); });
    addButton(QStringLiteral("Gözat…"), {}, [this] { browse(); });
    addButton(QStringLiteral("Düzenle"), {}, [this] { editSelected(); });
    addButton(QStringLiteral("Sil"), {}, [this] { removeSelected(); });
    column->addSpacing(2);
    column->addWidget(Panel::rowDivider(0));
    column->addSpacing(2);
    addButton(QStringLiteral("Yukarı"), QStringLiteral("arrow.up"), [this] { moveSelected(-1); });
    addButton(QStringLiteral("Aşağı"), QStringLiteral("arrow.down"), [this] { moveSelected(+1); });
    column->addStretch(1);
    editor->addLayout(column);
    stack->addWidget(editorBox);

    auto *previewBlock = new QVBoxLayout;
    previewBlock->setSpacing(4);
    auto *previewTitle = new KitLabel(QStringLiteral("Birleşik sonuç (terminalde arama sırası)"), this);
    previewTitle->points(11.5, QFont::DemiBold).tone(KitLabel::Tone::secondary);
    previewBlock->addWidget(previewTitle);
    m_preview = new QLabel(this);
    m_preview->setObjectName(QStringLiteral("pathEditorPreview"));
    m_preview->setTextFormat(Qt::RichText);
    m_preview->setWordWrap(true);
    m_preview->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_preview->setFont(envSheetMono(11));
    m_preview->setMargin(Spacing::s);
    m_preview->setMaximumHeight(m_preview->fontMetrics().lineSpacing() * 4 + 2 * Spacing::s);
    m_preview->setStyleSheet(
        QStringLiteral("QLabel { background: %1; border-radius: 6px; }")
            .arg(SystemColor::withOpacity(SystemColor::primary(), 0.05).name(QColor::HexArgb)));
    previewBlock->addWidget(m_preview);
    stack->addLayout(previewBlock);
    // A taller sheet keeps its blocks together and its buttons at the bottom.
    stack->addStretch(1);

    auto *bottom = new QHBoxLayout;
    // The drawn warning sign and an 11-point line, as the rows' own marks are drawn.
    m_summaryIcon = new QLabel(this);
    m_summaryIcon->setObjectName(QStringLiteral("pathEditorSummaryIcon"));
    m_summaryIcon->setPixmap(Symbols::pixmap(QStringLiteral("exclamationmark.triangle.fill"),
                                             SystemColor::orange(), 11, devicePixelRatioF()));
    bottom->addWidget(m_summaryIcon);
    m_summary = new QLabel(this);
    m_summary->setObjectName(QStringLiteral("pathEditorSummary"));
    m_summary->setFont(KitPaint::font(11));
    QPalette orange = m_summary->palette();
    orange.setColor(QPalette::WindowText, SystemColor::orange());
    m_summary->setPalette(orange);
    bottom->addWidget(m_summary);
    bottom->addStretch(1);
    auto *cancelButton = Buttons::standard(QStringLiteral("Vazgeç"), this);
    cancelButton->setAutoDefault(false);
    bottom->addWidget(cancelButton);
    auto *saveButton = Buttons::prominent(saveTitle, Buttons::Size::regular, this);
    saveButton->setObjectName(QStringLiteral("pathEditorSave"));
    saveButton->setDefault(true);
    bottom->addWidget(saveButton);
    m_buttons.append(cancelButton);
    m_buttons.append(saveButton);
    stack->addLayout(bottom);

    connect(cancelButton, &QPushButton::clicked, this, [this] { cancel(); });
    connect(saveButton, &QPushButton::clicked, this, [this] { save(); });
    // The list makes its first row current when it takes the focus, without selecting it: that is
    // no choice of the user's, so "Yeni" still appends at the end. Only a selected row counts.
    connect(m_list, &QListWidget::itemSelectionChanged, this, [this] {
        if (m_redrawing)
            return;
        const QList<QListWidgetItem *> chosen = m_list->selectedItems();
        if (chosen.isEmpty())
            m_selection.reset();
        else
            m_selection = QUuid(chosen.first()->data(kPathRowIdRole).toString());
        redraw();
    });
    connect(m_list, &QListWidget::itemDoubleClicked, this,
            [this](QListWidgetItem *item) { beginEditing(QUuid(item->data(kPathRowIdRole).toString())); });
    // A drag moved rows: take the new order from the list.
    connect(m_list->model(), &QAbstractItemModel::rowsMoved, this, [this] {
        QList<Row> reordered;
        for (int i = 0; i < m_list->count(); ++i) {
            const int at = indexOf(QUuid(m_list->item(i)->data(kPathRowIdRole).toString()));
            if (at >= 0)
                reordered.append(m_rows.at(at));
        }
        if (reordered.size() == m_rows.size())
            m_rows = reordered;
        QTimer::singleShot(0, this, [this] { redraw(); });
    });
    redraw();
}

bool PathEditorSheet::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_list->viewport() && event->type() == QEvent::Resize)
        m_empty->setGeometry(m_list->viewport()->rect());
    return QDialog::eventFilter(watched, event);
}

int PathEditorSheet::indexOf(const std::optional<QUuid> &id) const
{
    if (!id)
        return -1;
    for (int i = 0; i < m_rows.size(); ++i)
        if (m_rows.at(i).id == *id)
            return i;
    return -1;
}

QHash<QUuid, PathItem> PathEditorSheet::analysis() const
{
    QStringList texts;
    for (const Row &r : m_rows)
        texts.append(r.text);
    const QList<PathItem> items = PathAnalysis::items(texts, m_home, fileExists);
    QHash<QUuid, PathItem> out;
    for (int i = 0; i < m_rows.size(); ++i)
        out.insert(m_rows.at(i).id, items.at(i));
    return out;
}

QString PathEditorSheet::tildeForm(const QString &path) const
{
    // Only what lies under the home: the home folder itself stays written out in full.
    return path == m_home ? path : FileSystem::abbreviateHome(path, m_home);
}

QList<PathEditorSheet::PreviewPart> PathEditorSheet::preview() const
{
    QStringList texts;
    for (const Row &r : m_rows)
        texts.append(r.text);
    QList<PreviewPart> parts;
    for (const PathAnalysis::EffectiveEntry &e : PathAnalysis::effective(texts, m_system, m_home))
        parts.append({tildeForm(e.entry), e.fromUser});
    return parts;
}

QString PathEditorSheet::previewText() const
{
    const QList<PreviewPart> parts = preview();
    if (parts.isEmpty())
        return QStringLiteral("—");
    QStringList texts;
    for (const PreviewPart &p : parts)
        texts.append(p.text);
    return texts.join(QLatin1Char(':'));
}

QString PathEditorSheet::summary() const
{
    int missing = 0;
    int repeated = 0;
    for (const PathItem &item : analysis()) {
        missing += item.exists ? 0 : 1;
        repeated += item.duplicate ? 1 : 0;
    }
    QStringList parts;
    if (missing)
        parts.append(QString::number(missing) + QStringLiteral(" klasör yok"));
    if (repeated)
        parts.append(QString::number(repeated) + QStringLiteral(" yinelenen"));
    return parts.join(QStringLiteral(" · "));
}

bool PathEditorSheet::canMove(int offset) const
{
    const int at = indexOf(m_selection);
    return at >= 0 && at + offset >= 0 && at + offset < m_rows.size();
}

void PathEditorSheet::addRow(const QString &text)
{
    Row row(text);
    const int at = indexOf(m_selection);
    if (at >= 0)
        m_rows.insert(at + 1, row);
    else
        m_rows.append(row);
    m_selection = row.id;
    if (text.isEmpty())
        m_editingID = row.id;
    redraw();
}

void PathEditorSheet::browse()
{
    Dialogs::OpenPanel panel;
    panel.canChooseDirectories = true;
    panel.canChooseFiles = false;
    panel.allowsMultipleSelection = true;
    panel.prompt = QStringLiteral("Ekle");
    const std::optional<QStringList> chosen = m_dialogs.runOpenPanel(panel);
    if (!chosen)
        return;
    for (const QString &path : *chosen)
        addRow(tildeForm(path));
}

void PathEditorSheet::editSelected()
{
    if (indexOf(m_selection) < 0)
        return;
    m_editingID = m_selection;
    redraw();
}

void PathEditorSheet::removeSelected()
{
    if (!m_selection)
        return;
    m_rows.removeIf([this](const Row &r) { return r.id == *m_selection; });
    m_selection.reset();
    redraw();
}

void PathEditorSheet::moveSelected(int offset)
{
    if (!canMove(offset))
        return;
    const int at = indexOf(m_selection);
    m_rows.swapItemsAt(at, at + offset);
    redraw();
}

void PathEditorSheet::beginEditing(const QUuid &id)
{
    m_selection = id;
    m_editingID = id;
    redraw();
}

void PathEditorSheet::endEditing()
{
    m_editingID.reset();
    redraw();
}

void PathEditorSheet::setRowText(const QUuid &id, const QString &text)
{
    const int at = indexOf(id);
    if (at < 0)
        return;
    m_rows[at].text = text;
    redraw();
}

void PathEditorSheet::select(const std::optional<QUuid> &id)
{
    m_selection = id;
    redraw();
}

void PathEditorSheet::save()
{
    QStringList out;
    for (const Row &r : m_rows) {
        const QString trimmed = PathAnalysis::trimBlanksAndTabs(r.text);
        if (!trimmed.isEmpty())
            out.append(trimmed);
    }
    if (m_onSave)
        m_onSave(out);
    accept();
}

void PathEditorSheet::cancel()
{
    reject();
}

QPushButton *PathEditorSheet::button(const QString &caption) const
{
    for (QPushButton *b : m_buttons)
        if (b->text() == caption)
            return b;
    return nullptr;
}

void PathEditorSheet::redraw()
{
    m_redrawing = true;
    const QHash<QUuid, PathItem> items = analysis();
    // Rebuild the rows only when the list itself changed; otherwise update each row in place.
    bool sameRows = m_list->count() == m_rows.size();
    for (int i = 0; sameRows && i < m_rows.size(); ++i)
        sameRows = m_list->item(i)->data(kPathRowIdRole).toString() == m_rows.at(i).id.toString();
    if (!sameRows) {
        m_list->clear();
        for (const Row &r : m_rows) {
            auto *item = new QListWidgetItem(m_list);
            item->setData(kPathRowIdRole, r.id.toString());
            auto *view = new PathEditorRowView(m_list);
            const QUuid id = r.id;
            connect(view->field, &QLineEdit::textEdited, this,
                    [this, id](const QString &text) { setRowText(id, text); });
            connect(view->field, &QLineEdit::returnPressed, this, [this] { endEditing(); });
            item->setSizeHint(QSize(0, 26));
            m_list->setItemWidget(item, view);
        }
    }
    for (int i = 0; i < m_rows.size(); ++i) {
        auto *view = static_cast<PathEditorRowView *>(m_list->itemWidget(m_list->item(i)));
        const bool editing = m_editingID == m_rows.at(i).id;
        const bool startsEditing = editing && !view->editingShown;
        const bool endsEditing = !editing && view->editingShown;
        const bool hadFocus = view->field->hasFocus();
        view->show(m_rows.at(i), items.value(m_rows.at(i).id), editing);
        if (startsEditing)
            view->field->takeFocus();
        // The keys go on to the list, for the arrows and the next Return.
        if (endsEditing && hadFocus)
            m_list->setFocus(Qt::OtherFocusReason);
    }
    const int selected = indexOf(m_selection);
    m_list->setCurrentRow(selected);
    m_empty->setVisible(m_rows.isEmpty());
    m_empty->setGeometry(m_list->viewport()->rect());

    const QString accent = SystemColor::accent().name();
    const QString secondary = SystemColor::secondaryLabel().name();
    const QList<PreviewPart> parts = preview();
    if (parts.isEmpty()) {
        m_preview->setText(QStringLiteral("—"));
    } else {
        QStringList html;
        for (const PreviewPart &p : parts)
            html.append(QStringLiteral("<span style=\"color:%1\">%2</span>")
                            .arg(p.fromUser ? accent : secondary, p.text.toHtmlEscaped()));
        m_preview->setText(html.join(QStringLiteral("<span style=\"color:%1\">:</span>").arg(secondary)));
    }
    const QString note = summary();
    m_summary->setVisible(!note.isEmpty());
    m_summaryIcon->setVisible(!note.isEmpty());
    m_summary->setText(note);

    button(QStringLiteral("Düzenle"))->setEnabled(selected >= 0);
    button(QStringLiteral("Sil"))->setEnabled(m_selection.has_value());
    button(QStringLiteral("Yukarı"))->setEnabled(canMove(-1));
    button(QStringLiteral("Aşağı"))->setEnabled(canMove(+1));
    m_redrawing = false;
}
