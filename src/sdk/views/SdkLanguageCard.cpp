#include "sdk/views/SdkLanguageCard.h"

#include "env/EnvStore.h"
#include "platform/FileSystem.h"
#include "sdk/SdkDefault.h"
#include "sdk/SdkStore.h"
#include "sdk/views/SdkPanel.h"
#include "ui/Buttons.h"
#include "ui/Chip.h"
#include "ui/KitLabel.h"
#include "ui/KitPaint.h"
#include "ui/ModuleIcon.h"
#include "ui/Spacing.h"
#include "ui/Symbols.h"
#include "ui/SystemColor.h"

#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QWidgetAction>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <functional>

namespace {

// A radio row: the whole row takes the click, the default's row is tinted.
class SdkRadioRow : public QWidget
{
public:
    SdkRadioRow(std::function<void()> onClick, bool tinted, QWidget *parent = nullptr)
        : QWidget(parent), m_onClick(std::move(onClick)), m_tinted(tinted)
    {
        if (m_onClick)
            setCursor(Qt::PointingHandCursor);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        if (!m_tinted)
            return;
        QPainter p(this);
        p.fillRect(rect(), SystemColor::withOpacity(SystemColor::accent(), 0.08));
    }
    void mousePressEvent(QMouseEvent *event) override { event->accept(); }
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && m_onClick)
            m_onClick();
    }

private:
    std::function<void()> m_onClick;
    bool m_tinted;
};

QFont sdkMonoFont(qreal points, QFont::Weight weight = QFont::Normal)
{
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setPointSizeF(KitPaint::font(points).pointSizeF());
    font.setWeight(weight);
    return font;
}

QLabel *sdkSymbol(const QString &symbol, const QColor &color, qreal points, int width, QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setPixmap(Symbols::pixmap(symbol, color, points, parent ? parent->devicePixelRatioF() : 1.0));
    label->setFixedWidth(width);
    label->setAlignment(Qt::AlignCenter);
    return label;
}

// A borderless button that opens its menu under itself (no arrow: the symbol and the word say
// what it does).
QToolButton *sdkMenuButton(const QString &text, const QString &symbol, QMenu *&menu, QWidget *parent)
{
    auto *button = new QToolButton(parent);
    button->setText(text);
    Buttons::setSymbol(button, symbol, SystemColor::accent(), 12);
    button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    button->setAutoRaise(true);
    button->setFont(KitPaint::font(12));
    button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    menu = new QMenu(button);
    QObject::connect(button, &QToolButton::clicked, menu,
                     [button, menu] { menu->popup(button->mapToGlobal(QPoint(0, button->height()))); });
    return button;
}

// A group title over the entries, indented like them (the style's section title starts at the
// menu's very edge); the menu is made wide enough for the title too.
void sdkMenuSection(QMenu *menu, const QString &title)
{
    if (!menu->actions().isEmpty())
        menu->addSeparator();
    auto *label = new KitLabel(title);
    label->setObjectName(QStringLiteral("sdkMenuSection"));
    label->points(11, QFont::DemiBold).tone(KitLabel::Tone::secondary);
    label->setContentsMargins(Spacing::m - 4, Spacing::xs, Spacing::m, 2);
    auto *action = new QWidgetAction(menu);
    action->setText(title);
    action->setDefaultWidget(label);
    action->setEnabled(false);
    menu->addAction(action);
    menu->setMinimumWidth(label->fontMetrics().horizontalAdvance(title) + 3 * Spacing::m);
}

} // namespace

QColor SdkLanguageCard::tint(SdkLanguage lang)
{
    switch (lang) {
    case SdkLanguage::java:
        return SystemColor::orange();
    case SdkLanguage::node:
        return SystemColor::green();
    case SdkLanguage::python:
        return SystemColor::blue();
    case SdkLanguage::go:
        return SystemColor::cyan();
    case SdkLanguage::ruby:
        return SystemColor::red();
    case SdkLanguage::dotnet:
        return SystemColor::purple();
    }
    return SystemColor::gray();
}

SdkLanguageCard::SdkLanguageCard(SdkPanel &panel, SdkLanguage lang, QWidget *parent) : Panel(0, parent)
{
    const QString raw = SdkLanguages::rawValue(lang);
    setObjectName(QStringLiteral("sdkCard-") + raw);
    SdkStore &store = panel.store();
    const QString home = panel.env().homePath();
    const QList<SdkInstall> installs = store.installs(lang);
    const std::optional<SdkInstall> defaultInstall = store.defaultInstall(lang);
    const std::optional<SdkInstall> active = store.activeInstall(lang);
    const bool choosable = SdkLanguages::supportsDefault(lang);

    addWidget(buildHeader(panel, lang));
    addWidget(Panel::rowDivider(0));

    if (installs.isEmpty()) {
        // Without a command that is true here, no example is given.
        const QString hint = store.installHints(lang).value(0);
        auto *empty = new KitLabel(!store.scanned()   ? QStringLiteral("Taranıyor…")
                                   : hint.isEmpty() ? QStringLiteral("Kurulu sürüm bulunamadı")
                                                    : QStringLiteral("Kurulu sürüm bulunamadı · ör. ") + hint,
                                   this);
        empty->setObjectName(QStringLiteral("sdkEmpty"));
        empty->points(11.5).tone(KitLabel::Tone::secondary).wrap();
        empty->setContentsMargins(18, 10, 18, 10);
        addWidget(empty);
        return;
    }

    auto *list = new QWidget(this);
    auto *rows = new QVBoxLayout(list);
    rows->setContentsMargins(0, 4, 0, 4);
    rows->setSpacing(0);
    QPointer<SdkPanel> owner(&panel);
    if (choosable) {
        const bool none = !defaultInstall;
        auto *row = new SdkRadioRow(none ? std::function<void()>() : [owner, lang] {
            if (owner)
                owner->store().setDefault(std::nullopt, lang);
        }, false, list);
        row->setObjectName(QStringLiteral("sdkNoDefaultRow"));
        auto *line = new QHBoxLayout(row);
        line->setContentsMargins(14, 5, 14, 5);
        line->setSpacing(Spacing::s);
        line->addWidget(sdkSymbol(none ? QStringLiteral("largecircle.fill.circle") : QStringLiteral("circle"),
                                  none ? SystemColor::accent() : SystemColor::secondaryLabel(), 13, 16, row));
        line->addWidget(&(new KitLabel(QStringLiteral("Tessaran seçmesin"), row))->points(12));
        auto *detail = new KitLabel(QStringLiteral("— sistem ya da sürüm yöneticisi belirler"), row);
        detail->points(11).tone(KitLabel::Tone::secondary).singleLine();
        detail->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        line->addWidget(detail);
        line->addStretch(1);
        rows->addWidget(row);
    }
    for (const SdkInstall &install : installs) {
        const bool isDefault = defaultInstall && defaultInstall->home == install.home;
        const bool isActive = active && active->home == install.home;
        std::function<void()> click;
        if (choosable && !isDefault)
            click = [owner, install] {
                if (owner)
                    owner->store().setDefault(install, install.lang);
            };
        auto *row = new SdkRadioRow(click, isDefault, list);
        row->setObjectName(QStringLiteral("sdkInstallRow"));
        row->setProperty("home", install.home);
        auto *line = new QHBoxLayout(row);
        line->setContentsMargins(14, 5, 14, 5);
        line->setSpacing(Spacing::s);
        if (choosable)
            line->addWidget(
                sdkSymbol(isDefault ? QStringLiteral("largecircle.fill.circle") : QStringLiteral("circle"),
                          isDefault ? SystemColor::accent() : SystemColor::secondaryLabel(), 13, 16, row));
        else
            line->addWidget(
                sdkSymbol(QStringLiteral("shippingbox"), SystemColor::secondaryLabel(), 13, 16, row));
        auto *version = new QLabel(install.version, row);
        version->setTextFormat(Qt::PlainText);
        version->setFont(sdkMonoFont(12.5, QFont::Medium));
        version->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        line->addWidget(version);
        auto *vendor = new Chip(SdkPanel::sourceChip(install, store.sourceTitle(install)),
                                SystemColor::secondaryLabel(), {}, row);
        vendor->setObjectName(QStringLiteral("sdkVendorChip"));
        line->addWidget(vendor);
        if (isActive) {
            auto *chip = new Chip(QStringLiteral("Etkin"), SystemColor::green(), {}, row);
            chip->setObjectName(QStringLiteral("sdkActiveRowChip"));
            line->addWidget(chip);
        }
        auto *path = new KitLabel(FileSystem::abbreviateHome(install.home, home), row);
        path->setObjectName(QStringLiteral("sdkHomePath"));
        path->setFont(sdkMonoFont(10.5));
        path->tone(KitLabel::Tone::secondary).cutInMiddle();
        // Gives way first: as wide as the path where there is room, down to nothing.
        path->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        path->setToolTip(install.home);
        line->addWidget(path);
        line->addStretch(1);
        auto *reveal = new QToolButton(row);
        reveal->setObjectName(QStringLiteral("sdkReveal"));
        reveal->setAutoRaise(true);
        reveal->setIcon(Symbols::icon(QStringLiteral("folder"), SystemColor::secondaryLabel(), 13));
        reveal->setIconSize(QSize(13, 13));
        reveal->setToolTip(QStringLiteral("Klasörü dosya yöneticisinde göster"));
        connect(reveal, &QToolButton::clicked, &panel, [owner, install] {
            if (owner)
                owner->reveal(install);
        });
        line->addWidget(reveal);
        rows->addWidget(row);
    }
    addWidget(list);

    if (lang == SdkLanguage::dotnet) {
        auto *note = new KitLabel(QStringLiteral("SDK sürümü klasör başına global.json ile seçilir (“Klasör” "
                                                 "menüsü); dotnet tek kökten çalışır."),
                                  this);
        note->setObjectName(QStringLiteral("sdkDotnetNote"));
        note->points(11).tone(KitLabel::Tone::secondary).wrap();
        note->setContentsMargins(18, 0, 18, 8);
        addWidget(note);
        return;
    }
    const std::optional<QString> command =
        defaultInstall ? SdkDefault::command(*defaultInstall) : std::nullopt;
    if (!command)
        return;
    addWidget(Panel::rowDivider(0));
    auto *commandRow = new QWidget(this);
    commandRow->setObjectName(QStringLiteral("sdkCommandRow"));
    auto *line = new QHBoxLayout(commandRow);
    line->setContentsMargins(18, 8, 18, 8);
    line->setSpacing(Spacing::s);
    auto *lead = new KitLabel(SdkDefault::commandLead(*defaultInstall), commandRow);
    lead->points(11).tone(KitLabel::Tone::secondary);
    lead->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    line->addWidget(lead);
    auto *text = new KitLabel(*command, commandRow);
    text->setObjectName(QStringLiteral("sdkCommand"));
    text->setFont(sdkMonoFont(11));
    text->cutInMiddle();
    text->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    text->setTextInteractionFlags(Qt::TextSelectableByMouse);
    line->addWidget(text);
    line->addStretch(1);
    auto *copy = Buttons::standard(QStringLiteral("Kopyala"), commandRow);
    copy->setObjectName(QStringLiteral("sdkCopyCommand"));
    copy->setFont(KitPaint::font(11));
    connect(copy, &QPushButton::clicked, &panel, [owner, shown = *command] {
        if (owner)
            owner->copy(shown);
    });
    line->addWidget(copy);
    addWidget(commandRow);
}

QWidget *SdkLanguageCard::buildHeader(SdkPanel &panel, SdkLanguage lang)
{
    SdkStore &store = panel.store();
    const QString versionFile = SdkLanguages::versionFile(lang);
    const QList<SdkInstall> installs = store.installs(lang);
    QPointer<SdkPanel> owner(&panel);

    auto *header = new QWidget(this);
    auto *row = new QHBoxLayout(header);
    row->setContentsMargins(Layout::contentPadding - 4, Spacing::s + 2, Layout::contentPadding - 4,
                            Spacing::s + 2);
    row->setSpacing(Spacing::s);
    row->addWidget(new ModuleIcon(SdkLanguages::symbol(lang), tint(lang), 22, header));
    auto *title = new KitLabel(SdkLanguages::title(lang), header);
    title->points(13, QFont::DemiBold);
    title->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    row->addWidget(title);
    if (const auto chip = SdkPanel::activeChip(store.probe(), lang, store.activeInstall(lang))) {
        const bool matched = chip->kind == SdkPanel::ActiveChip::Kind::matched;
        auto *label = new Chip(chip->text, matched ? SystemColor::green() : SystemColor::secondaryLabel(),
                               matched ? QStringLiteral("checkmark.circle.fill") : QString(), header);
        label->setObjectName(QStringLiteral("sdkActiveChip"));
        label->setToolTip(chip->tooltip);
        row->addWidget(label);
    }
    row->addStretch(1);

    // A folder entry runs on the next turn, once the menu has closed: it opens modal dialogs.
    if (!installs.isEmpty()) {
        QMenu *menu = nullptr;
        auto *folder =
            sdkMenuButton(QStringLiteral("Klasör"), QStringLiteral("doc.badge.plus"), menu, header);
        folder->setObjectName(QStringLiteral("sdkFolderMenu"));
        folder->setToolTip(QStringLiteral("Seçilen klasöre ") + versionFile +
                           QStringLiteral(" yazar (o klasörde bu sürüm)"));
        sdkMenuSection(menu, QStringLiteral("Klasöre ") + versionFile + QStringLiteral(" yaz…"));
        for (const SdkInstall &install : installs)
            menu->addAction(install.version + QStringLiteral(" · ") + install.vendor, &panel,
                            [owner, install] {
                                QTimer::singleShot(0, owner.data(), [owner, install] {
                                    if (owner)
                                        owner->pickFolder(install);
                                });
                            });
        row->addWidget(folder);
    }
    const QStringList commands = store.installHints(lang);
    if (commands.isEmpty())
        return header;
    QMenu *menu = nullptr;
    auto *hints = sdkMenuButton(QStringLiteral("Yeni sürüm"), QStringLiteral("plus"), menu, header);
    hints->setObjectName(QStringLiteral("sdkHintsMenu"));
    sdkMenuSection(menu, QStringLiteral("Kurulum komutları (kopyalanır, çalıştırılmaz)"));
    for (const QString &hint : commands)
        menu->addAction(hint, &panel, [owner, hint] {
            if (owner)
                owner->copy(hint);
        });
    row->addWidget(hints);
    return header;
}
