#include "env/views/CurrentEnvPanel.h"

#include "env/EnvSnapshot.h"
#include "env/EnvStore.h"
#include "platform/LoginShell.h"
#include "ui/Buttons.h"
#include "ui/Chip.h"
#include "ui/KitPaint.h"
#include "ui/ScrollStyle.h"
#include "ui/Spacing.h"
#include "ui/Symbols.h"
#include "ui/SystemColor.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QTextLayout>

namespace {

QColor envSourceTint(EnvSource source)
{
    switch (source) {
    case EnvSource::tessaran:
        return SystemColor::accent();
    case EnvSource::shell:
        return SystemColor::green();
    case EnvSource::system:
        return SystemColor::secondaryLabel();
    case EnvSource::merged:
        return SystemColor::purple();
    }
    return SystemColor::secondaryLabel();
}

// A value on at most two lines: what does not fit gives way in the middle, so its start and its
// end both stay in view (a clipped third line hid a long PATH's end without a sign).
class TwoLineValue : public QLabel
{
public:
    TwoLineValue(QString value, QWidget *parent) : QLabel(parent), m_value(std::move(value))
    {
        setTextFormat(Qt::PlainText);
        setWordWrap(true);
        QSizePolicy policy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
        setText(m_value);
    }

protected:
    void resizeEvent(QResizeEvent *event) override
    {
        QLabel::resizeEvent(event);
        const QString shown = cut(contentsRect().width());
        if (shown != text())
            setText(shown);
    }

private:
    bool fits(const QString &text, int width) const
    {
        QTextOption option;
        option.setWrapMode(QTextOption::WordWrap);
        QTextLayout layout(text, font());
        layout.setTextOption(option);
        layout.beginLayout();
        int lines = 0;
        bool inside = true;
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(width);
            inside = inside && line.naturalTextWidth() <= width;
            ++lines;
        }
        layout.endLayout();
        return inside && lines <= 2;
    }
    QString cut(int width) const
    {
        if (width <= 0 || fits(m_value, width))
            return m_value;
        const QFontMetrics metrics(font());
        const int step = std::max(1, metrics.averageCharWidth());
        int budget = 2 * width;
        QString shown = metrics.elidedText(m_value, Qt::ElideMiddle, budget);
        while (budget > step && !fits(shown, width)) {
            budget -= step;
            shown = metrics.elidedText(m_value, Qt::ElideMiddle, budget);
        }
        return shown;
    }

    QString m_value;
};

QFont envPanelFont(qreal points, bool mono, QFont::Weight weight = QFont::Normal)
{
    return mono ? KitPaint::monospacedFont(points, weight) : KitPaint::font(points, weight);
}

} // namespace

CurrentEnvPanel::CurrentEnvPanel(EnvStore &store, bool hideValues, QWidget *parent)
    : Panel(0, parent), m_store(store), m_hideValues(hideValues)
{
    setObjectName(QStringLiteral("currentEnvPanel"));
    auto *header = new QWidget(this);
    auto *row = new QHBoxLayout(header);
    row->setContentsMargins(Layout::contentPadding, 10, Layout::contentPadding, 10);
    row->setSpacing(Spacing::s);
    m_search = new QLineEdit(header);
    m_search->setObjectName(QStringLiteral("currentEnvSearch"));
    m_search->setPlaceholderText(QStringLiteral("Ad ya da değer ara"));
    m_search->setMaximumWidth(260);
    m_search->addAction(Symbols::icon(QStringLiteral("magnifyingglass"), SystemColor::secondaryLabel(), 11),
                        QLineEdit::LeadingPosition);
    row->addWidget(m_search);
    m_caption = new QLabel(header);
    m_caption->setObjectName(QStringLiteral("currentEnvCaption"));
    m_caption->setFont(envPanelFont(11, false));
    QPalette quiet = m_caption->palette();
    quiet.setColor(QPalette::WindowText, SystemColor::secondaryLabel());
    m_caption->setPalette(quiet);
    row->addWidget(m_caption);
    row->addStretch(1);
    m_busy = new QProgressBar(header);
    m_busy->setRange(0, 0);
    m_busy->setMaximumWidth(60);
    m_busy->setTextVisible(false);
    row->addWidget(m_busy);
    m_refresh = Buttons::standard(QStringLiteral("Yenile"), header);
    Buttons::setSymbol(m_refresh, QStringLiteral("arrow.clockwise"), SystemColor::label(), 12);
    m_refresh->setObjectName(QStringLiteral("currentEnvRefresh"));
    row->addWidget(m_refresh);
    addWidget(header);
    addWidget(Panel::rowDivider(0));

    m_error = new QLabel(this);
    m_error->setObjectName(QStringLiteral("currentEnvError"));
    m_error->setWordWrap(true);
    m_error->setMargin(Layout::contentPadding);
    m_error->setFont(envPanelFont(11.5, false));
    QPalette palette = m_error->palette();
    palette.setColor(QPalette::WindowText, SystemColor::orange());
    m_error->setPalette(palette);
    addWidget(m_error);

    // The list scrolls inside the panel's border and clear of its rounded lower corners, over
    // the panel's own background.
    auto *inside = new QWidget(this);
    auto *insideLayout = new QVBoxLayout(inside);
    insideLayout->setContentsMargins(1, 0, 1, Spacing::s);
    auto *scroll = new QScrollArea(inside);
    scroll->setObjectName(QStringLiteral("currentEnvScroll"));
    ScrollStyle::setUpPage(scroll, Qt::ScrollBarAsNeeded);
    m_list = new QWidget(scroll);
    m_list->setObjectName(QStringLiteral("currentEnvList"));
    m_listLayout = new QVBoxLayout(m_list);
    m_listLayout->setContentsMargins(0, 0, 0, 0);
    m_listLayout->setSpacing(0);
    scroll->setWidget(m_list);
    m_list->setAutoFillBackground(false);
    insideLayout->addWidget(scroll);
    addWidget(inside, 1);

    connect(m_search, &QLineEdit::textChanged, this, [this] { redraw(); });
    connect(m_refresh, &QPushButton::clicked, this, [this] { m_store.loadCurrent(); });
    connect(&m_store, &EnvStore::changed, this, [this] { redraw(); });
    redraw();
}

QList<CurrentEnvPanel::Row> CurrentEnvPanel::rows(const QMap<QString, QString> &current,
                                                  const QSet<QString> &mine, const QString &query)
{
    const QString key = query.toLower();
    QList<Row> out;
    // QMap iterates in plain code-unit order, the order the list wants.
    for (auto it = current.cbegin(); it != current.cend(); ++it) {
        if (!key.isEmpty() && !it.key().toLower().contains(key) && !it.value().toLower().contains(key))
            continue;
        out.append({it.key(), it.value(), EnvSnapshot::source(it.key(), mine)});
    }
    return out;
}

QList<CurrentEnvPanel::Row> CurrentEnvPanel::rows() const
{
    return rows(m_store.current(), m_store.ownNames(), m_search->text());
}

void CurrentEnvPanel::setHideValues(bool hide)
{
    if (m_hideValues == hide)
        return;
    m_hideValues = hide;
    redraw();
}

void CurrentEnvPanel::setQuery(const QString &query)
{
    m_search->setText(query);
}

QStringList CurrentEnvPanel::shownValues() const
{
    QStringList out;
    for (const QLabel *label : m_list->findChildren<QLabel *>(QStringLiteral("currentEnvValue")))
        out.append(label->text());
    return out;
}

void CurrentEnvPanel::showEvent(QShowEvent *event)
{
    Panel::showEvent(event);
    if (m_store.current().isEmpty())
        m_store.loadCurrent();
}

QString CurrentEnvPanel::caption(const QString &shell)
{
    // Names the shell the capture really starts: the account's own, not always zsh.
    const QString name = shell.isEmpty() ? QStringLiteral("zsh") : shell.section(QLatin1Char('/'), -1);
    return QStringLiteral("Yeni bir giriş kabuğunun (") + name + QStringLiteral(" -l) gördüğü ortam");
}

void CurrentEnvPanel::redraw()
{
    m_caption->setText(caption(m_store.currentShell().isEmpty() ? LoginShell::program()
                                                                : m_store.currentShell()));
    m_busy->setVisible(m_store.loadingCurrent());
    m_refresh->setEnabled(!m_store.loadingCurrent());
    const std::optional<QString> &error = m_store.currentError();
    m_error->setVisible(error.has_value());
    if (error)
        m_error->setText(QStringLiteral("⚠ ") + *error);

    while (QLayoutItem *item = m_listLayout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    for (const Row &r : rows()) {
        auto *entry = new QWidget(m_list);
        auto *line = new QHBoxLayout(entry);
        line->setContentsMargins(Layout::contentPadding, 5, Layout::contentPadding, 5);
        line->setSpacing(Spacing::s);
        auto *name = new QLabel(r.name, entry);
        name->setTextFormat(Qt::PlainText);
        name->setFont(envPanelFont(12, true, QFont::Medium));
        name->setFixedWidth(210);
        line->addWidget(name, 0, Qt::AlignTop);
        QString shown = m_hideValues ? QString(8, QChar(0x2022)) : r.value;
        if (shown.size() > 240)
            shown = shown.left(118) + QStringLiteral("…") + shown.right(118);
        auto *value = new TwoLineValue(shown, entry);
        value->setObjectName(QStringLiteral("currentEnvValue"));
        value->setFont(envPanelFont(11.5, true));
        value->setTextInteractionFlags(Qt::TextSelectableByMouse);
        QPalette palette = value->palette();
        palette.setColor(QPalette::WindowText, SystemColor::secondaryLabel());
        value->setPalette(palette);
        value->setMaximumHeight(value->fontMetrics().lineSpacing() * 2 + 2);
        line->addWidget(value, 1);
        line->addWidget(new Chip(toString(r.source), envSourceTint(r.source), {}, entry), 0, Qt::AlignTop);
        m_listLayout->addWidget(entry);
        m_listLayout->addWidget(Panel::rowDivider(0));
    }
    m_listLayout->addStretch(1);
}
