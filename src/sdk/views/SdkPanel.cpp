#include "sdk/views/SdkPanel.h"

#include "env/EnvStore.h"
#include "platform/AlertChoices.h"
#include "platform/Dialogs.h"
#include "platform/FileSystem.h"
#include "platform/Workspace.h"
#include "programs/views/ProgramsWidgets.h"
#include "sdk/SdkDefault.h"
#include "sdk/SdkStore.h"
#include "sdk/views/SdkLanguageCard.h"
#include "ui/Buttons.h"
#include "ui/KitLabel.h"
#include "ui/Panel.h"
#include "ui/ScrollStyle.h"
#include "ui/Spacing.h"
#include "ui/Symbols.h"
#include "ui/SystemColor.h"

#include <QApplication>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QTextBoundaryFinder>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// The first `count` characters as a person counts them (whole grapheme clusters).
QString sdkLeadingCharacters(const QString &text, int count)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    int seen = 0;
    qsizetype end = 0;
    while (seen < count) {
        const qsizetype next = finder.toNextBoundary();
        if (next < 0)
            return text;
        end = next;
        ++seen;
    }
    return text.left(end);
}

// A symbol and a text on one line, the text wrapping beside the symbol.
QWidget *sdkNoteLine(const QString &symbol, const QColor &color, KitLabel::Tone tone, const QString &text,
                     const QString &name, QWidget *parent)
{
    auto *holder = new QWidget(parent);
    holder->setObjectName(name);
    auto *line = new QHBoxLayout(holder);
    line->setContentsMargins(Spacing::xs, 0, Spacing::xs, 0);
    line->setSpacing(6);
    auto *icon = new QLabel(holder);
    icon->setPixmap(Symbols::pixmap(symbol, color, 11.5, holder->devicePixelRatioF()));
    icon->setAlignment(Qt::AlignTop | Qt::AlignHCenter);
    icon->setContentsMargins(0, 2, 0, 0);
    line->addWidget(icon, 0, Qt::AlignTop);
    auto *label = new KitLabel(text, holder);
    label->setObjectName(name + QStringLiteral("Text"));
    label->points(11.5).wrap();
    if (tone == KitLabel::Tone::custom)
        label->color(color);
    else
        label->tone(tone);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    line->addWidget(label, 1);
    return holder;
}

} // namespace

SdkPanel::SdkPanel(EnvStore &env, SdkStore &store, Workspace &workspace, Dialogs &dialogs,
                   Pasteboard &pasteboard, QWidget *parent)
    : QWidget(parent), m_env(env), m_store(store), m_workspace(workspace), m_dialogs(dialogs),
      m_pasteboard(pasteboard)
{
    setObjectName(QStringLiteral("sdkPanel"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *scroll = new QScrollArea(this);
    m_scroll = scroll;
    scroll->setObjectName(QStringLiteral("sdkScroll"));
    ScrollStyle::setUpPage(scroll, Qt::ScrollBarAsNeeded);
    auto *content = new QWidget(scroll);
    content->setObjectName(QStringLiteral("sdkContent"));
    m_column = new QVBoxLayout(content);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(0);
    scroll->setWidget(content);
    outer->addWidget(scroll);

    connect(&m_store, &SdkStore::changed, this, [this] { scheduleRedraw(); });
    connect(&m_env, &EnvStore::changed, this, [this] { scheduleRedraw(); });
    redraw();
}

std::optional<SdkPanel::ActiveChip> SdkPanel::activeChip(const std::optional<SdkProbe::Result> &probe,
                                                         SdkLanguage lang,
                                                         const std::optional<SdkInstall> &active)
{
    if (!probe)
        return std::nullopt;
    const auto entry = probe->active.constFind(lang);
    if (active) {
        const QString line =
            entry != probe->active.cend() ? entry->versionLine.value_or(QString()) : QString();
        return ActiveChip{ActiveChip::Kind::matched, QStringLiteral("Etkin: ") + active->version, line};
    }
    if (entry != probe->active.cend()) {
        const std::optional<QString> shown = entry->versionLine ? entry->versionLine : entry->path;
        if (shown)
            return ActiveChip{ActiveChip::Kind::unmatched, QStringLiteral("Etkin: ") + shortVersion(*shown),
                              *shown};
    }
    return ActiveChip{ActiveChip::Kind::missing, QStringLiteral("Uçbirimde yok"), QString()};
}

QString SdkPanel::sourceChip(const SdkInstall &install, const QString &source)
{
    QString text = install.vendor == source || source.startsWith(install.vendor + QLatin1Char(' '))
                       ? source
                       : install.vendor + QStringLiteral(" · ") + source;
    if (install.tool == SdkTool::package && install.toolName)
        text += QStringLiteral(" · ") + *install.toolName;
    return text;
}

QString SdkPanel::shortVersion(const QString &text)
{
    QString candidate = text;
    for (const QString &token : text.split(QLatin1Char(' '), Qt::KeepEmptyParts)) {
        if (token.isEmpty())
            continue;
        if (token.at(0).isNumber() || token.startsWith(QLatin1Char('v')) ||
            token.startsWith(QLatin1Char('"')) || token.startsWith(QLatin1String("go"))) {
            qsizetype from = 0;
            qsizetype to = token.size();
            while (from < to && token.at(from) == QLatin1Char('"'))
                ++from;
            while (to > from && token.at(to - 1) == QLatin1Char('"'))
                --to;
            candidate = token.mid(from, to - from);
            break;
        }
    }
    const QList<qint64> parts = SdkVersion::parts(candidate);
    if (parts.isEmpty())
        return sdkLeadingCharacters(text, 24);
    QStringList written;
    for (qint64 part : parts)
        written.append(QString::number(part));
    return written.join(QLatin1Char('.'));
}

namespace {

using SpOverwriteAnswer = SdkPanel::OverwriteAnswer;
constexpr AlertChoice<SpOverwriteAnswer> spOverwriteButtons[] = {
    {SpOverwriteAnswer::overwrite, "Üzerine Yaz"},
    {SpOverwriteAnswer::cancel, "Vazgeç"},
};

} // namespace

void SdkPanel::pickFolder(const SdkInstall &install)
{
    const QString name = SdkDefault::versionFile(install).first;
    Dialogs::OpenPanel chooser;
    chooser.canChooseFiles = false;
    chooser.canChooseDirectories = true;
    chooser.prompt = QStringLiteral("Yaz");
    chooser.message =
        name + QStringLiteral(" bu klasöre yazılacak (") + install.version + QStringLiteral(").");
    const std::optional<QStringList> chosen = m_dialogs.runOpenPanel(chooser);
    if (!chosen || chosen->isEmpty() || chosen->first().isEmpty())
        return;
    const QString folder = chosen->first();
    // lstat: a link to nothing is still a file the user put there.
    if (!FileSystem::exists(QDir(folder).filePath(name))) {
        m_store.writeVersionFile(install, folder);
        return;
    }
    m_pendingFile = std::pair{install, folder};
    Dialogs::Alert question;
    question.messageText = name + QStringLiteral(" zaten var; üzerine yazılsın mı?");
    question.window = this;
    // Any other way out of the question (Escape, closing it) leaves the file as it is.
    const SpOverwriteAnswer answer =
        AlertChoices::ask(m_dialogs, question, spOverwriteButtons, SpOverwriteAnswer::cancel);
    const auto pending = std::exchange(m_pendingFile, std::nullopt);
    if (answer == SpOverwriteAnswer::overwrite && pending)
        m_store.writeVersionFile(pending->first, pending->second);
}

void SdkPanel::copy(const QString &text)
{
    ProgramActions::copyStringToPasteboard(m_pasteboard, text);
    m_store.setMessage(QStringLiteral("Kopyalandı: ") + text);
}

void SdkPanel::reveal(const SdkInstall &install)
{
    m_workspace.activateFileViewerSelecting({install.home});
}

void SdkPanel::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (!m_store.scanned())
        m_store.scan();
}

void SdkPanel::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange)
        scheduleRedraw();
}

void SdkPanel::scheduleRedraw()
{
    if (m_redrawQueued)
        return;
    m_redrawQueued = true;
    QTimer::singleShot(0, this, [this] {
        m_redrawQueued = false;
        // A menu of a card is open: rebuilding would pull it away under the pointer.
        if (QApplication::activePopupWidget()) {
            m_redrawQueued = true;
            QTimer::singleShot(100, this, [this] {
                m_redrawQueued = false;
                scheduleRedraw();
            });
            return;
        }
        redraw();
    });
}

void SdkPanel::redraw()
{
    QWidget *body = buildBody();
    if (m_body) {
        // The old body may be under a click being handled right now: out of the tree at once,
        // deleted once that is over.
        m_column->removeWidget(m_body);
        m_body->hide();
        m_body->setParent(nullptr);
        m_body->deleteLater();
    }
    m_body = body;
    m_column->insertWidget(0, m_body);
    // Shown and laid out now, the column as tall as its wrapped lines: left to the next turns of
    // the event loop, the new cards are drawn squeezed into the old column's height meanwhile.
    if (isVisible()) {
        m_body->show();
        QEvent request(QEvent::LayoutRequest);
        QCoreApplication::sendEvent(m_scroll, &request);
    }
}

QWidget *SdkPanel::buildBody()
{
    auto *body = new QWidget;
    body->setObjectName(QStringLiteral("sdkBody"));
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(Spacing::m);
    column->addWidget(buildHeader(body));
    if (const std::optional<QString> &error = m_store.probeError())
        column->addWidget(sdkNoteLine(QStringLiteral("exclamationmark.triangle"), SystemColor::orange(),
                                      KitLabel::Tone::custom, *error, QStringLiteral("sdkProbeError"), body));
    for (SdkLanguage lang : SdkLanguages::allCases)
        column->addWidget(new SdkLanguageCard(*this, lang, body));
    if (const std::optional<QString> &message = m_store.message())
        column->addWidget(sdkNoteLine(QStringLiteral("info.circle"), SystemColor::secondaryLabel(),
                                      KitLabel::Tone::secondary, *message, QStringLiteral("sdkMessage"),
                                      body));
    column->addStretch(1);
    return body;
}

QWidget *SdkPanel::buildHeader(QWidget *parent)
{
    auto *card = new Panel(18, parent);
    card->setObjectName(QStringLiteral("sdkHeader"));
    auto *holder = new QWidget(card);
    auto *row = new QHBoxLayout(holder);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(Spacing::m);
    auto *icon = new QLabel(holder);
    icon->setPixmap(
        Symbols::pixmap(QStringLiteral("switch.2"), SystemColor::mint(), 18, devicePixelRatioF()));
    icon->setFixedWidth(24);
    icon->setAlignment(Qt::AlignCenter);
    row->addWidget(icon);

    auto *texts = new QWidget(holder);
    auto *column = new QVBoxLayout(texts);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    column->addWidget(
        &(new KitLabel(QStringLiteral("Varsayılan sürüm"), texts))->points(13, QFont::DemiBold));
    const bool linked = m_env.shellLinked();
    auto *hint =
        new KitLabel(linked ? QStringLiteral("Seçim env.sh'e yazılır: Java için JAVA_HOME, hepsi için bin "
                                             "klasörü PATH'in başına. Yeni uçbirim pencereleri görür.")
                            : QStringLiteral("Seçim env.sh'e yazılır (JAVA_HOME, PATH başı). Uçbirimin "
                                             "görmesi için önce kabuğa bağlayın."),
                     texts);
    hint->setObjectName(QStringLiteral("sdkHeaderHint"));
    hint->points(11).tone(KitLabel::Tone::secondary).wrap();
    column->addWidget(hint);
    row->addWidget(texts, 1);

    if (!linked) {
        auto *link = Buttons::standard(QStringLiteral("Kabuğa Bağla"), holder);
        link->setObjectName(QStringLiteral("sdkLinkShell"));
        connect(link, &QPushButton::clicked, this, [this] { m_env.linkToShell(); });
        row->addWidget(link);
    }
    if (m_store.scanning() || m_store.probing()) {
        auto *busy = new QProgressBar(holder);
        busy->setObjectName(QStringLiteral("sdkBusy"));
        busy->setRange(0, 0);
        busy->setTextVisible(false);
        busy->setFixedSize(40, 8);
        row->addWidget(busy);
    }
    auto *refresh = Buttons::standard(QString(), holder);
    refresh->setObjectName(QStringLiteral("sdkRefresh"));
    refresh->setIcon(Symbols::icon(QStringLiteral("arrow.clockwise"), SystemColor::label(), 13));
    refresh->setToolTip(QStringLiteral("Yeniden tara"));
    refresh->setEnabled(!m_store.scanning());
    connect(refresh, &QPushButton::clicked, this, [this] { m_store.scan(); });
    row->addWidget(refresh);
    card->addWidget(holder);
    return card;
}
