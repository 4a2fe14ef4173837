#include "winkeys/views/WinKeysContent.h"

#include "app/ModuleIds.h"
#include "permissions/views/AccessibilityPermissionCard.h"
#include "platform/AlertChoices.h"
#include "platform/Bundle.h"
#include "platform/Desktop.h"
#include "platform/Dialogs.h"
#include "platform/Dispatch.h"
#include "platform/FileSystem.h"
#include "platform/LaunchArgs.h"
#include "shared/AppLookup.h"
#include "shared/ProductName.h"
#include "ui/AppPickerMenu.h"
#include "ui/RebuiltBlock.h"
#include "ui/Buttons.h"
#include "ui/Chip.h"
#include "ui/KitLabel.h"
#include "ui/KitPaint.h"
#include "ui/PickerKit.h"
#include "ui/PopUpButton.h"
#include "ui/ScrollStyle.h"
#include "ui/Segmented.h"
#include "ui/SettingRow.h"
#include "ui/Spacing.h"
#include "ui/StatRow.h"
#include "ui/StatTile.h"
#include "ui/SwitchToggle.h"
#include "ui/Symbols.h"
#include "ui/SystemColor.h"
#include "ui/UiFlags.h"
#include "winkeys/WinKeysFlags.h"
#include "winkeys/WinKeysService.h"
#include "winkeys/WinLayoutCompose.h"
#include "winkeys/WinLayoutXkb.h"
#include "winkeys/views/WinKeyboardView.h"

#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QFontDatabase>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>

namespace {

const QColor wkOrange(255, 149, 0);
const QColor wkGreen(52, 199, 89);

QWidget *wkSegmented(QButtonGroup *group, const QStringList &titles, const QString &name)
{
    // The kit's picker: the chosen option filled with the accent, the others plain, in both
    // appearances.
    auto *box = new Segmented(group, titles);
    box->setObjectName(name);
    for (int i = 0; i < titles.size(); ++i) {
        group->button(i)->setFocusPolicy(Qt::NoFocus);
        group->button(i)->setObjectName(name + QLatin1Char('.') + QString::number(i));
    }
    return box;
}

QColor neutralStatusColor()
{
    return SystemColor::withOpacity(SystemColor::label(), 0.7);
}

// A symbol in front of a text, the symbol left out when the icon theme lacks it.
QWidget *wkSymbolLine(const QString &symbol, const QColor &color, KitLabel *text)
{
    auto *box = new QWidget;
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    if (Symbols::knownSymbols().contains(symbol)) {
        auto *icon = new QLabel;
        icon->setPixmap(Symbols::pixmap(symbol, color, 12, box->devicePixelRatioF()));
        icon->setAlignment(Qt::AlignTop);
        row->addWidget(icon);
    }
    row->addWidget(text, 1);
    return box;
}

// The symbol table's keys line up in the system's fixed-width font, at the label's own size and weight.
void wkMonospaced(QLabel *label)
{
    QFont font = label->font();
    font.setFamily(QFontDatabase::systemFont(QFontDatabase::FixedFont).family());
    font.setStyleHint(QFont::Monospace);
    label->setFont(font);
}

} // namespace

WinKeysContent::WinKeysContent(WinKeysService &service, std::function<void()> applySwitches, Dialogs &dialogs,
                               PermissionHealth &health, Desktop &desktop, QWidget *parent)
    : QWidget(parent), m_service(service), m_applySwitches(std::move(applySwitches)), m_dialogs(dialogs),
      m_health(health), m_desktop(desktop)
{
    setObjectName(ModuleIds::winKeys);
    m_service.readFilesIfHeld();
    m_scroll = new QScrollArea;
    m_scroll->setObjectName(QStringLiteral("keys.scroll"));
    // The page frame gives the margins, as on every page.
    QVBoxLayout *stack = ScrollStyle::addPageColumn(this, m_scroll, {.horizontal = Qt::ScrollBarAlwaysOff, .margins = {}});

    auto *stats = new StatRow;
    m_layoutsTile = new StatTile(QStringLiteral("Windows düzenleri"), {}, QString());
    m_layoutsTile->setObjectName(QStringLiteral("tile.layouts"));
    m_activeTile = new StatTile(QStringLiteral("Etkin düzen"), {}, QString());
    m_activeTile->setObjectName(QStringLiteral("tile.active"));
    m_shortcutsTile = new StatTile(QStringLiteral("Kısayollar"), {}, QString());
    m_shortcutsTile->setObjectName(QStringLiteral("tile.shortcuts"));
    stats->addTile(m_layoutsTile);
    stats->addTile(m_activeTile);
    stats->addTile(m_shortcutsTile);
    stack->addWidget(stats);

    // Each section is named for --scroll-to.
    const auto addSection = [stack](const QString &title, const QString &scrollID, QWidget *block) {
        QWidget *section = pageSection(title, {block});
        section->setObjectName(scrollID);
        stack->addWidget(section);
    };
    addSection(QStringLiteral("Klavye düzenleri"), QStringLiteral("layouts"), layoutsBlock());
    addSection(QStringLiteral("Sanal klavye"), QStringLiteral("keyboard"), keyboardBlock());
    addSection(QStringLiteral("Geliştirici sembolleri"), QStringLiteral("symbols"), symbolsBlock());
    addSection(QStringLiteral("Kısayol davranışları"), QStringLiteral("shortcuts"), shortcutsBlock());

    auto *footer = new KitLabel(
        QStringLiteral("Kurulan düzen masaüstünün klavye ayarlarında listelendikten sonra sistemin kendi "
                       "parçasıdır: Tessaran çalışmasa da çalışır, pil harcamaz."));
    footer->setObjectName(QStringLiteral("keys.footer"));
    footer->points(11.5).tone(KitLabel::Tone::secondary).wrap();
    stack->addWidget(
        wkSymbolLine(QStringLiteral("leaf"), palette().color(QPalette::PlaceholderText), footer));
    stack->addStretch(1);

    connect(&m_service, &WinKeysService::changed, this, &WinKeysContent::refresh);
    connect(qApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState appState) {
        if (appState != Qt::ApplicationActive)
            return;
        m_service.refresh();
        reloadMac();
        if (m_applySwitches)
            m_applySwitches();
    });
    refresh();
}

WinKeysContent::~WinKeysContent()
{
    if (m_monitoring)
        qApp->removeEventFilter(this);
}

const QHash<QString, QString> &WinKeysContent::knownAppNames()
{
    static const QHash<QString, QString> names{
        {QStringLiteral("com.apple.Terminal"), QStringLiteral("Terminal")},
        {QStringLiteral("com.googlecode.iterm2"), QStringLiteral("iTerm2")},
        {QStringLiteral("com.mitchellh.ghostty"), QStringLiteral("Ghostty")},
        {QStringLiteral("dev.warp.Warp-Stable"), QStringLiteral("Warp")},
        {QStringLiteral("net.kovidgoyal.kitty"), QStringLiteral("kitty")},
        {QStringLiteral("org.alacritty"), QStringLiteral("Alacritty")},
        {QStringLiteral("com.github.wez.wezterm"), QStringLiteral("WezTerm")},
    };
    return names;
}

int WinKeysContent::activeShortcutCount() const
{
    const WinShortcutOptions &o = m_service.options();
    return int(o.swapCtrlCmd) + int(o.homeEnd) + int(o.ctrlBackspace) + int(o.winKey != WinKeyAction::off);
}

QString WinKeysContent::layoutsValue() const
{
    if (!m_service.installed())
        return QStringLiteral("Kurulmadı");
    return m_service.enabled().isEmpty() ? QStringLiteral("Kurulu") : QStringLiteral("Eklendi");
}

QString WinKeysContent::layoutsDetail() const
{
    if (!m_service.installed())
        return QStringLiteral("Düğmeyle kurulur");
    return QString::number(m_service.enabled().size()) + QStringLiteral(" / ") +
           QString::number(WinLayouts::allCases.size()) + QStringLiteral(" giriş kaynağı");
}

QString WinKeysContent::layoutStatus(WinLayoutID layout) const
{
    if (m_service.currentSourceID() == WinLayouts::inputSourceID(layout))
        return QStringLiteral("Seçili");
    if (m_service.enabled().contains(layout))
        return QString();
    if (m_service.registered().contains(layout))
        return m_service.sessionLayouts() ? addToSessionStatus()
                                          : QStringLiteral("Giriş Kaynakları'na eklenebilir");
    if (m_service.installed())
        return QStringLiteral("Kuruldu · oturum açılışı bekliyor");
    return QStringLiteral("Kurulmadı");
}

QWidget *WinKeysContent::layoutsBlock()
{
    auto *box = new QWidget;
    QVBoxLayout *column = leadingStack(box);
    column->setAlignment(Qt::Alignment());
    auto *rows = new QWidget;
    m_layoutRows = new QVBoxLayout(rows);
    m_layoutRows->setContentsMargins(0, 0, 0, 0);
    m_layoutRows->setSpacing(12);
    column->addWidget(rows);
    // Without an X11 session there is no keymap of ours to change.
    m_desktopSelects =
        new KitLabel(QStringLiteral("Bu oturumda düzenleri masaüstünün kendi klavye ayarları seçer."));
    m_desktopSelects->points(11.5).tone(KitLabel::Tone::secondary).wrap();
    m_desktopSelects->setObjectName(QStringLiteral("keys.desktopSelects"));
    column->addWidget(m_desktopSelects);
    column->addWidget(pageDivider());

    // No picker: XKB names keys by their place, so both kinds get the same layout here.
    auto *kindRow = new SettingRow(QStringLiteral("Klavye türü"), QString(), nullptr);
    kindRow->setObjectName(QStringLiteral("keys.kindRow"));
    column->addWidget(kindRow);
    auto *altGrPicker = new PopUpButton;
    m_altGrPicker = altGrPicker;
    m_altGrPicker->setObjectName(QStringLiteral("keys.altGrMode"));
    m_altGrPicker->addItem(QStringLiteral("Yalnız sağ Alt"), int(AltGrMode::rightOptionOnly));
    m_altGrPicker->addItem(QStringLiteral("Sol ve sağ Alt"), int(AltGrMode::bothOptions));
    connect(m_altGrPicker, &QComboBox::activated, this, [this](int index) {
        WinLayoutBuildOptions build = m_service.build();
        build.altGr = AltGrMode(m_altGrPicker->itemData(index).toInt());
        if (build != m_service.build())
            m_service.setBuild(build);
    });
    auto *altGrRow = new SettingRow(QStringLiteral("AltGr"), QString(), altGrPicker);
    altGrRow->setObjectName(QStringLiteral("keys.altGrRow"));
    column->addWidget(altGrRow);
    column->addWidget(pageDivider());
    column->addWidget(installControls());
    return box;
}

QWidget *WinKeysContent::installControls()
{
    auto *box = new QWidget;
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);

    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(Spacing::s);
    m_primary = Buttons::prominent(QString());
    m_primary->setObjectName(QStringLiteral("keys.install"));
    connect(m_primary, &QPushButton::clicked, this, [this] { m_service.install(); });
    m_settings = Buttons::standard(QStringLiteral("Klavye Ayarlarını Aç"));
    m_settings->setObjectName(QStringLiteral("keys.openSettings"));
    connect(m_settings, &QPushButton::clicked, this, [this] { m_service.openKeyboardSettings(); });
    m_reveal = Buttons::standard(QStringLiteral("Dosya Yöneticisinde Göster"));
    m_reveal->setObjectName(QStringLiteral("keys.reveal"));
    connect(m_reveal, &QPushButton::clicked, this, [this] { m_service.revealInFinder(); });
    m_remove = Buttons::standard(QStringLiteral("Kaldır…"));
    m_remove->setObjectName(QStringLiteral("keys.remove"));
    connect(m_remove, &QPushButton::clicked, this, &WinKeysContent::confirmUninstall);
    buttons->addWidget(m_primary);
    buttons->addWidget(m_settings);
    buttons->addStretch(1);
    column->addLayout(buttons);
    // The installed layouts' own buttons on a row of their own: all four on one row are wider
    // than the page's column in the smallest window, which then lost every card's right edge.
    auto *installed = new QHBoxLayout;
    installed->setSpacing(Spacing::s);
    installed->addWidget(m_reveal);
    installed->addWidget(m_remove);
    installed->addStretch(1);
    column->addLayout(installed);

    m_error = new KitLabel;
    m_error->points(11.5).color(wkOrange).wrap();
    m_error->setObjectName(QStringLiteral("keys.error"));
    m_errorRow = wkSymbolLine(QStringLiteral("exclamationmark.triangle.fill"), wkOrange, m_error);
    column->addWidget(m_errorRow);

    if (m_service.debugFolder()) {
        auto *debug = new KitLabel(QStringLiteral("Deneme kipi: ") + m_service.folder() +
                                   QStringLiteral(" — giriş kaynağı kaydı yapılmaz."));
        debug->points(11).tone(KitLabel::Tone::secondary).wrap();
        debug->setObjectName(QStringLiteral("keys.debugFolder"));
        column->addWidget(
            wkSymbolLine(QStringLiteral("hammer"), palette().color(QPalette::PlaceholderText), debug));
    }

    const QString home = FileSystem::homeFolder();
    const QStringList steps{
        QStringLiteral("\"Düzenleri Kur\" iki dosya yazar: %1 (üç düzen, her biri bir değişke) ve %2 "
                       "(düzenlerin listesi; dosyadaki sizin düzenleriniz olduğu gibi kalır). Yönetici "
                       "parolası gerekmez.")
            .arg(FileSystem::abbreviateHome(WinLayoutXkb::symbolsPath(m_service.folder()), home),
                 FileSystem::abbreviateHome(WinLayoutXkb::rulesPath(m_service.folder()), home)),
        m_service.sessionLayouts()
            ? QStringLiteral("Bu oturumda: istediğiniz düzenin satırındaki \"Bu oturuma ekle\" yalnız o düzeni "
                             "ekler; \"Bu düzene geç\" düğmesi ya da Tessaran menüsü onu hemen seçer.")
            : QStringLiteral("Bu oturumda: düzenin satırındaki \"Bu düzene geç\" düğmesi ya da Tessaran menüsü "
                             "düzeni hemen seçer."),
        QStringLiteral("Kalıcı olarak: kullanıcının XKB klasörünü okuyan masaüstlerinde klavye ayarlarından "
                       "\"Windows düzenleri — Tessaran\" altındaki \"… (Windows) — Tessaran\"ı ekleyin. Listede "
                       "yoksa oturumu kapatıp açın. Masaüstü her düzeni XKB'deki tek adıyla, Türkçe adıyla "
                       "gösterir; \"W\" işareti yalnızca bu sayfadadır."),
    };
    // The dead keys' sequences live in the user's Compose file, which programs read as they start.
    auto *compose = new KitLabel(
        QStringLiteral("Ölü tuşların (^ ´ ¨ ` ~) Windows'taki gibi yazması için %1 dosyasına da bir Tessaran "
                       "bölümü yazılır; X11, GTK ve Qt programları bu dosyayı açılırken okur, açık programlar "
                       "yeniden başlatılınca uyar.")
            .arg(FileSystem::abbreviateHome(m_service.composeFiles().value(0), home)));
    compose->setObjectName(QStringLiteral("keys.compose"));
    compose->points(11.5).tone(KitLabel::Tone::secondary).wrap();
    // Compose keys on keysyms: a dead key another layout of the user types keeps the locale's
    // sequences, which our layouts then type too.
    QLabel *leftOut = nullptr;
    if (const QStringList keysyms = m_service.composeLeftOut(); !keysyms.isEmpty()) {
        QStringList accents;
        for (const QString &keysym : keysyms)
            accents.append(WinLayoutCompose::accent(keysym));
        auto *label = new KitLabel(QStringLiteral("%1 ile başlayan diziler, bu ölü tuşlar başka bir düzeninizde de "
                                                  "olduğundan yerel Compose tablosuna bırakıldı.")
                                       .arg(accents.join(QLatin1Char(' '))));
        label->setObjectName(QStringLiteral("keys.composeLeftOut"));
        label->points(11.5).tone(KitLabel::Tone::secondary).wrap();
        leftOut = label;
    }
    auto *stepsBox = new QVBoxLayout;
    stepsBox->setSpacing(6);
    for (int i = 0; i < steps.size(); ++i) {
        auto *row = new QHBoxLayout;
        row->setSpacing(8);
        auto *number = new QLabel(QString::number(i + 1));
        number->setFixedSize(17, 17);
        number->setAlignment(Qt::AlignCenter);
        number->setFont(KitPaint::font(10.5, QFont::Bold));
        number->setStyleSheet(QStringLiteral("color: white; border-radius: 8px; background: %1;")
                                  .arg(SystemColor::accent().name()));
        row->addWidget(number, 0, Qt::AlignTop);
        auto *text = new KitLabel(steps[i]);
        text->setObjectName(QStringLiteral("keys.step.%1").arg(i + 1));
        text->points(11.5).tone(KitLabel::Tone::secondary).wrap();
        row->addWidget(text, 1);
        stepsBox->addLayout(row);
    }
    column->addLayout(stepsBox);
    column->addWidget(compose);
    if (leftOut)
        column->addWidget(leftOut);
    return box;
}

QWidget *WinKeysContent::keyboardBlock()
{
    auto *box = new QWidget;
    QVBoxLayout *column = leadingStack(box);
    column->setAlignment(Qt::Alignment());
    auto *row = new QHBoxLayout;
    row->setSpacing(Spacing::s);
    m_previewGroup = new QButtonGroup(this);
    QStringList names;
    for (WinLayoutID id : WinLayouts::allCases)
        names << WinLayouts::shortName(id);
    row->addWidget(wkSegmented(m_previewGroup, names, QStringLiteral("keys.preview")));
    connect(m_previewGroup, &QButtonGroup::idClicked, this,
            [this](int id) { setPreview(WinLayouts::allCases[size_t(id)]); });
    row->addStretch(1);
    m_altGrToggle = Buttons::standard(QStringLiteral("AltGr basılı"));
    m_altGrToggle->setObjectName(QStringLiteral("keys.altGrLatch"));
    m_altGrToggle->setCheckable(true);
    m_altGrToggle->setToolTip(QStringLiteral("Ya da klavyede AltGr tuşunu basılı tutun"));
    connect(m_altGrToggle, &QPushButton::toggled, this, &WinKeysContent::setAltGrLatched);
    row->addWidget(m_altGrToggle);
    column->addLayout(row);

    m_keyboard = new WinKeyboardView(KeyTable(WinLayouts::source(m_preview), MacKeyboardKind::iso), false);
    column->addWidget(m_keyboard);

    auto *legend = new QHBoxLayout;
    legend->setSpacing(Spacing::m);
    const std::pair<QColor, QString> items[] = {
        {palette().color(QPalette::WindowText), QStringLiteral("Temel / Shift (üstte)")},
        {SystemColor::accent(), QStringLiteral("AltGr = sağ Alt")},
        {wkOrange, QStringLiteral("Ölü tuş (ardından harf ya da boşluk)")},
    };
    for (const auto &[colour, text] : items) {
        auto *swatch = new QLabel;
        swatch->setFixedSize(9, 9);
        QColor c = colour;
        c.setAlphaF(0.8);
        swatch->setStyleSheet(
            QStringLiteral("border-radius: 2px; background: %1;").arg(c.name(QColor::HexArgb)));
        auto *label = new KitLabel(text);
        label->points(11).tone(KitLabel::Tone::secondary);
        auto *item = new QHBoxLayout;
        item->setSpacing(5);
        item->addWidget(swatch);
        item->addWidget(label);
        legend->addLayout(item);
    }
    legend->addStretch(1);
    column->addLayout(legend);
    return box;
}

QWidget *WinKeysContent::symbolsBlock()
{
    auto *box = new QWidget;
    QVBoxLayout *column = leadingStack(box);
    column->setAlignment(Qt::Alignment());
    auto *gridBox = new QWidget;
    gridBox->setObjectName(QStringLiteral("keys.symbols"));
    m_symbolGrid = new QGridLayout(gridBox);
    m_symbolGrid->setContentsMargins(0, 0, 0, 0);
    m_symbolGrid->setHorizontalSpacing(Spacing::m);
    m_symbolGrid->setVerticalSpacing(7);
    // The table spans its panel: its three key columns share the room.
    for (int c = 1; c < 4; ++c)
        m_symbolGrid->setColumnStretch(c, 1);
    column->addWidget(gridBox);
    m_summary = new KitLabel;
    m_summary->points(11).tone(KitLabel::Tone::secondary).wrap();
    m_summary->setObjectName(QStringLiteral("keys.summary"));
    column->addWidget(m_summary);
    return box;
}

QWidget *WinKeysContent::shortcutsBlock()
{
    auto *box = new QWidget;
    QVBoxLayout *column = leadingStack(box);
    column->setAlignment(Qt::Alignment());
    auto *card = new AccessibilityPermissionCard(
        QStringLiteral(
            "Tuşları dönüştürmek için. İzin verilene ve bir seçenek açılana kadar hiçbir tuş dinlenmez."),
        m_health);
    column->addWidget(card);
    auto *simulated = new KitLabel(QStringLiteral(
        "Bu seçenekler şimdilik yalnız denenir, tuşlara uygulanmaz: X11, bir programın başka programların "
        "tuş olaylarını değiştirmesine izin vermez."));
    simulated->setObjectName(QStringLiteral("keys.simulated"));
    simulated->points(11.5).tone(KitLabel::Tone::secondary).wrap();
    column->addWidget(
        wkSymbolLine(QStringLiteral("info.circle"), palette().color(QPalette::PlaceholderText), simulated));

    const struct
    {
        const char *name;
        QString title;
        QString detail;
        bool WinShortcutOptions::*field;
    } rows[] = {
        {"swapCtrlCmd", QStringLiteral("Ctrl ile Super yer değiştirsin"),
         QStringLiteral(
             "Ctrl+C kopyalar, Ctrl+Z geri alır; Windows tuşu (Super) Ctrl olur. Ctrl+← / → kelime atlar, "
             "Ctrl+Tab olduğu gibi kalır."),
         &WinShortcutOptions::swapCtrlCmd},
        {"homeEnd", QStringLiteral("Home / End satır başı ve sonu"),
         QStringLiteral(
             "Shift ile seçer; Ctrl+Home / Ctrl+End belgenin başı ve sonu."),
         &WinShortcutOptions::homeEnd},
        {"ctrlBackspace", QStringLiteral("Ctrl+Backspace kelime silsin"),
         QStringLiteral("Ctrl+Backspace önceki, Ctrl+Delete sonraki kelimeyi siler."),
         &WinShortcutOptions::ctrlBackspace},
    };
    for (const auto &row : rows) {
        SwitchToggle *control = optionSwitch(m_service, row.field, this);
        control->setObjectName(QStringLiteral("keys.") + QLatin1String(row.name));
        m_switches.append(control);
        column->addWidget(new SettingRow(row.title, row.detail, control));
    }
    m_winKeyPicker = new PopUpButton;
    m_winKeyPicker->setObjectName(QStringLiteral("keys.winKey"));
    for (WinKeyAction action : WinKeyActions::allCases)
        pickerOptionLabel(m_winKeyPicker, action, WinKeyActions::title);
    connect(m_winKeyPicker, &QComboBox::activated, this, [this](int index) {
        WinShortcutOptions options = m_service.options();
        options.winKey = WinKeyActions::allCases[size_t(index)];
        if (options != m_service.options())
            m_service.setOptions(options);
    });
    column->addWidget(new SettingRow(
        QStringLiteral("Windows tuşuna tek basış"),
        QStringLiteral("Super (Windows) tuşu tek başına basılıp bırakılınca (başka tuşa basılmadan)."), m_winKeyPicker));
    column->addWidget(pageDivider());
    column->addWidget(exceptionsBlock());
    return box;
}

QWidget *WinKeysContent::exceptionsBlock()
{
    auto *box = new QWidget;
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    auto *heading = new QVBoxLayout;
    heading->setSpacing(6);
    auto *title = new KitLabel(QStringLiteral("Bu uygulamalarda kısayollar değiştirilmez"));
    title->points(12, QFont::Medium);
    heading->addWidget(title);
    auto *note =
        new KitLabel(QStringLiteral("Terminallerde Ctrl, Ctrl olarak kalmalı (Ctrl+C işlemi durdurur)."));
    note->points(11).tone(KitLabel::Tone::secondary).wrap();
    heading->addWidget(note);
    column->addLayout(heading);

    auto *gridBox = new QWidget;
    gridBox->setObjectName(QStringLiteral("keys.exceptions"));
    m_exceptionGrid = new QGridLayout(gridBox);
    m_exceptionGrid->setContentsMargins(0, 0, 0, 0);
    m_exceptionGrid->setVerticalSpacing(6);
    m_exceptionGrid->setHorizontalSpacing(6);
    column->addWidget(gridBox);

    auto *buttons = new QHBoxLayout;
    m_addButton = appPickerButton(QStringLiteral("keys.addException"));
    m_addMenu = m_addButton->menu();
    connect(m_addMenu, &QMenu::aboutToShow, this, &WinKeysContent::loadRunningApps);
    m_resetExceptions = Buttons::standard(QStringLiteral("Varsayılana Dön"));
    m_resetExceptions->setObjectName(QStringLiteral("keys.resetExceptions"));
    connect(m_resetExceptions, &QPushButton::clicked, this, [this] {
        WinShortcutOptions options = m_service.options();
        options.exceptions = WinShortcutOptions::defaultExceptions();
        m_service.setOptions(options);
    });
    buttons->addWidget(m_addButton);
    buttons->addWidget(m_resetExceptions);
    buttons->addStretch(1);
    column->addLayout(buttons);
    loadRunningApps();
    return box;
}

void WinKeysContent::loadRunningApps()
{
    fillAppPickerMenu(m_addMenu, m_service.options().exceptions, QStringLiteral("Ekle"), m_desktop, m_dialogs,
                      this, [this](const QString &bundleID) { addException(bundleID); });
}

void WinKeysContent::addFromApplicationsFolder()
{
    if (const auto bundleID = chooseApplicationBundleID(QStringLiteral("Ekle"), m_dialogs))
        addException(*bundleID);
}

void WinKeysContent::addException(const QString &bundleID)
{
    WinShortcutOptions options = m_service.options();
    if (options.exceptions.contains(bundleID))
        return;
    options.exceptions.append(bundleID);
    m_service.setOptions(options);
}

namespace {

using WkUninstallAnswer = WinKeysContent::UninstallAnswer;
constexpr AlertChoice<WkUninstallAnswer> wkUninstallButtons[] = {
    {WkUninstallAnswer::moveToTrash, "Çöp Sepeti'ne Taşı"},
    {WkUninstallAnswer::cancel, "Vazgeç"},
};

} // namespace

void WinKeysContent::confirmUninstall()
{
    Dialogs::Alert alert;
    alert.messageText = QStringLiteral("Windows klavye düzenleri kaldırılsın mı?");
    alert.informativeText =
        QStringLiteral("Seçiliyse önce önceki düzene dönülür. symbols/tessaran Çöp Sepeti'ne taşınır, "
                       "rules/evdev.xml'den yalnız ") +
        ProductName::genitive() + QStringLiteral(" girdisi çıkar; dosyadaki sizin düzenleriniz kalır.");
    if (AlertChoices::ask(m_dialogs, alert, wkUninstallButtons, WkUninstallAnswer::cancel) ==
        WkUninstallAnswer::moveToTrash)
        m_service.uninstall();
}

void WinKeysContent::setPreview(WinLayoutID layout)
{
    m_preview = layout;
    refreshPreview();
}

void WinKeysContent::setAltGrLatched(bool on)
{
    m_altGrLatched = on;
    refreshPreview();
}

void WinKeysContent::reloadMac()
{
    m_mac = m_service.macLayoutTable();
    refreshSymbols();
}

WinKeysContent::SymbolRow WinKeysContent::symbolRow(const QString &symbol) const
{
    const KeyTable windows(WinLayouts::source(WinLayoutID::turkishQ), MacKeyboardKind::iso);
    const KeyTable generated(WinLayouts::source(WinLayoutID::turkishQ), MacKeyboardKind::iso);
    const QString dash = QStringLiteral("—");
    SymbolRow row;
    row.windows = windows.label(symbol, true).value_or(dash);
    // Both type their third level with AltGr here.
    row.mac = m_mac ? m_mac->second.label(symbol, true).value_or(dash) : dash;
    row.generated = generated.label(symbol, true).value_or(dash);
    row.same = row.mac == row.generated;
    return row;
}

QString WinKeysContent::symbolSummary() const
{
    if (!m_mac)
        return QStringLiteral("Oturumun düzeni okunamadı.");
    const KeyTable generated(WinLayouts::source(WinLayoutID::turkishQ), MacKeyboardKind::iso);
    QStringList differing;
    for (const QString &symbol : KeyTable::developerSymbols())
        if (m_mac->second.label(symbol, false) != generated.label(symbol, false))
            differing << symbol;
    if (!differing.isEmpty())
        return m_mac->first + QStringLiteral(" ile farklı: ") + differing.join(QLatin1Char(' '));
    return m_mac->first +
           QStringLiteral(" bu sembollerde Windows Türkçe Q ile zaten aynı tuşları kullanıyor; Windows "
                          "düzeninin farkı ölü tuşlar ve boş AltGr tuşlarıdır. Asıl alışkanlık farkı "
                          "kısayollardadır (aşağıda).");
}

void WinKeysContent::refresh()
{
    m_layoutsTile->setValue(layoutsValue());
    m_layoutsTile->setDetail(layoutsDetail());
    m_activeTile->setValue(m_service.currentIsOurs()     ? QStringLiteral("Windows")
                           : !m_service.sessionLayouts() ? QStringLiteral("Sistemin")
                                                         : currentShortName());
    m_activeTile->setDetail(m_service.currentSourceName().isEmpty() ? QStringLiteral("—")
                                                                    : m_service.currentSourceName());
    const int count = activeShortcutCount();
    m_shortcutsTile->setValue(count > 0 ? QString::number(count) + QStringLiteral(" açık")
                                        : QStringLiteral("Kapalı"));
    m_shortcutsTile->setDetail(m_service.tapActive() ? QStringLiteral("Yalnız tuş olayları")
                                                     : QStringLiteral("Dinleyici yok"));

    const bool bothAlts = m_service.build().altGr == AltGrMode::bothOptions;
    m_altGrPicker->setCurrentIndex(m_altGrPicker->findData(int(m_service.build().altGr)));
    findChild<SettingRow *>(QStringLiteral("keys.altGrRow"))
        ->setDetail(bothAlts ? QStringLiteral("İki Alt tuşu da AltGr'dir: Windows'taki gibi @ € { } [ ] sembollerini "
                                              "yazar; Alt ile başlayan kısayollar (Alt+Tab, Alt+F4) çalışmaz. "
                                              "Kurulu düzen Güncelle ile değişir.")
                             : QStringLiteral("Sağ Alt tuşu AltGr'dir: Windows'taki gibi @ € { } [ ] sembollerini "
                                              "yazar; sol Alt, kısayollar için Alt olarak kalır. İngilizce ABD "
                                              "düzeninde AltGr yoktur, sağ Alt da Alt'tır."));
    auto *kindRow = findChild<SettingRow *>(QStringLiteral("keys.kindRow"));
    kindRow->setDetail(
        QStringLiteral("Algılanan: ") + MacKeyboardKinds::title(m_service.detectedKeyboard()) +
        QStringLiteral(". ISO'da Z'nin solunda ayrı tuş vardır (Türkiye'de satılan klavyelerin çoğu); ANSI'de "
                       "yoktur, \" tuşu sol üsttedir. XKB tuşları yerleriyle adlandırdığından düzen iki türde "
                       "de aynıdır; burada seçilecek bir şey yok."));

    m_primary->setVisible(!m_service.installed() || !m_service.installedCurrent());
    m_primary->setText(m_service.installed() ? QStringLiteral("Güncelle") : QStringLiteral("Düzenleri Kur"));
    // A desktop without a keyboard settings program we know gets no button that does nothing.
    m_settings->setVisible(WinKeysService::keyboardSettingsCommand().has_value());
    m_reveal->setVisible(m_service.installed());
    m_remove->setVisible(m_service.installed());
    // What the last action left, else why evdev.xml cannot take our layouts.
    const std::optional<QString> error = m_service.lastError() ? m_service.lastError() : m_service.rulesProblem();
    m_errorRow->setVisible(error.has_value());
    m_error->setText(error.value_or(QString()));

    const WinShortcutOptions &options = m_service.options();
    const bool values[] = {options.swapCtrlCmd, options.homeEnd, options.ctrlBackspace};
    for (int i = 0; i < m_switches.size(); ++i) {
        const QSignalBlocker block(m_switches[i]);
        m_switches[i]->setChecked(values[i]);
    }
    m_winKeyPicker->setCurrentIndex(int(options.winKey));

    refreshLayouts();
    refreshPreview();
    refreshSymbols();
    refreshExceptions();
}

QString WinKeysContent::addToSessionStatus()
{
    return QStringLiteral("Oturuma eklenebilir");
}

QString WinKeysContent::currentShortName() const
{
    const auto current = InputSources::currentKeyboardLayout();
    if (!current || current->id != m_service.currentSourceID())
        return QStringLiteral("—");
    return current->shortName.isEmpty() ? current->localizedName : current->shortName;
}

void WinKeysContent::refreshLayouts()
{
    m_desktopSelects->setVisible(!m_service.sessionLayouts());
    // The service says it changed at every activation of the application: rows that would come
    // back the same are kept, with the keyboard's focus and the page's place.
    QStringList statuses;
    for (WinLayoutID id : WinLayouts::allCases)
        statuses << layoutStatus(id);
    statuses << SystemColor::label().name(QColor::HexArgb); // the chips' colours follow the look
    if (statuses == m_shownStatuses && m_layoutRows->count() > 0)
        return;
    m_shownStatuses = statuses;
    const RebuiltBlock::KeptFocus focus(m_layoutRows->parentWidget());
    RebuiltBlock::clear(m_layoutRows);
    for (WinLayoutID id : WinLayouts::allCases) {
        auto *row = new QWidget;
        row->setObjectName(QStringLiteral("keys.layout.") + WinLayouts::toString(id));
        auto *line = new QHBoxLayout(row);
        line->setContentsMargins(0, 0, 0, 0);
        line->setSpacing(Spacing::s + 4);
        auto *badge = new QLabel(QStringLiteral("W"));
        badge->setFixedSize(26, 26);
        badge->setAlignment(Qt::AlignCenter);
        badge->setFont(KitPaint::font(13, QFont::Bold));
        badge->setStyleSheet(QStringLiteral(
            "color: white; border-radius: 6px; "
            "background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #a1a1a6, stop:1 #8e8e93);"));
        line->addWidget(badge);
        auto *names = new QVBoxLayout;
        names->setSpacing(1);
        names->addWidget(new KitLabel(WinLayouts::displayName(id)));
        auto *source = new KitLabel(QStringLiteral("Microsoft ") + WinLayouts::klcLabel(id) +
                                    QStringLiteral(" birebir"));
        source->points(11).tone(KitLabel::Tone::secondary);
        names->addWidget(source);
        line->addLayout(names);
        line->addStretch(1);
        const QString status = layoutStatus(id);
        if (status == addToSessionStatus()) {
            auto *add = Buttons::standard(QStringLiteral("Bu oturuma ekle"));
            add->setObjectName(QStringLiteral("keys.enable"));
            connect(add, &QPushButton::clicked, this,
                    [this, id] { Dispatch::mainAsync(this, [this, id] { m_service.enable(id); }); });
            line->addWidget(add);
        } else if (status.isEmpty()) {
            auto *choose = Buttons::standard(QStringLiteral("Bu düzene geç"));
            choose->setObjectName(QStringLiteral("keys.select"));
            connect(choose, &QPushButton::clicked, this, [this, id] {
                // Later: the click comes from a row the refresh rebuilds.
                Dispatch::mainAsync(this, [this, id] {
                    m_service.select(id);
                    m_service.refresh();
                    reloadMac();
                });
            });
            line->addWidget(choose);
        } else {
            // The neutral status a shade above secondary text, so it reads on the chip's own tint
            // in both appearances (the placeholder colour did not).
            const QColor colour = status == QStringLiteral("Seçili")             ? wkGreen
                                  : status.startsWith(QStringLiteral("Kuruldu")) ? wkOrange
                                                                                 : neutralStatusColor();
            auto *chip = new Chip(
                status, colour, status == QStringLiteral("Seçili") ? QStringLiteral("checkmark") : QString());
            chip->setObjectName(QStringLiteral("keys.status"));
            line->addWidget(chip);
        }
        m_layoutRows->addWidget(row);
        row->show();
    }
}

void WinKeysContent::refreshPreview()
{
    if (QAbstractButton *button = m_previewGroup->button(int(m_preview)))
        button->setChecked(true);
    {
        const QSignalBlocker block(m_altGrToggle);
        m_altGrToggle->setChecked(m_altGrLatched);
    }
    m_keyboard->setTable(KeyTable(WinLayouts::source(m_preview), MacKeyboardKind::iso));
    m_keyboard->setAltGr(m_altGrLatched || m_optionHeld);
}

void WinKeysContent::refreshSymbols()
{
    RebuiltBlock::clear(m_symbolGrid);
    const QString macName = m_mac ? m_mac->first : QStringLiteral("Oturumun düzeni");
    // "(şu an)" stays together: a narrow page puts it on a line of its own under the name.
    const QStringList headers{QStringLiteral("Sembol"), QStringLiteral("Windows Türkçe Q'da"),
                              macName + QStringLiteral(" (şu\u00a0an)"),
                              QStringLiteral("Tessaran Türkçe Q (Windows)")};
    for (int c = 0; c < headers.size(); ++c) {
        auto *header = new KitLabel(headers[c]);
        header->points(11, QFont::DemiBold).tone(KitLabel::Tone::secondary);
        // The table's own headers on one line and whole, the glyph column no narrower than its
        // "Sembol"; the session layout's name goes on over a second line when the page is narrow,
        // and is shortened at its end only past that.
        if (c == 2) {
            header->maxLines(2);
        } else {
            header->singleLine();
            header->setAlignment(Qt::AlignLeft | Qt::AlignBottom); // on the name's last line
        }
        // On the column itself: a shortening label's least width is none, and the grid laid the
        // glyph column out at the glyphs' 24, under "Sembol" running into the next header.
        if (c != 2)
            m_symbolGrid->setColumnMinimumWidth(c, header->sizeHint().width());
        header->setToolTip(headers[c]);
        m_symbolGrid->addWidget(header, 0, c);
    }
    m_symbolGrid->addWidget(pageDivider(), 1, 0, 1, 4);
    int r = 2;
    const QColor accent = SystemColor::accent();
    for (const QString &symbol : KeyTable::developerSymbols()) {
        const SymbolRow row = symbolRow(symbol);
        auto *glyph = new KitLabel(symbol);
        glyph->points(14, QFont::DemiBold);
        glyph->setMinimumWidth(24);
        glyph->setAlignment(Qt::AlignCenter);
        wkMonospaced(glyph);
        m_symbolGrid->addWidget(glyph, r, 0);
        auto *windows = new KitLabel(row.windows);
        windows->points(12);
        wkMonospaced(windows);
        m_symbolGrid->addWidget(windows, r, 1);
        auto *macCell = new QWidget;
        auto *macLine = new QHBoxLayout(macCell);
        macLine->setContentsMargins(0, 0, 0, 0);
        macLine->setSpacing(5);
        auto *mac = new KitLabel(row.mac);
        mac->points(12);
        wkMonospaced(mac);
        macLine->addWidget(mac);
        if (!row.same) {
            auto *arrow = new KitLabel(QStringLiteral("⇄"));
            arrow->points(9).color(wkOrange);
            arrow->setToolTip(QStringLiteral("Windows'tan farklı"));
            arrow->setObjectName(QStringLiteral("keys.differs"));
            macLine->addWidget(arrow);
        }
        macLine->addStretch(1);
        m_symbolGrid->addWidget(macCell, r, 2);
        auto *generated = new KitLabel(row.generated);
        if (row.same)
            generated->points(12);
        else
            generated->points(12, QFont::DemiBold).color(accent);
        wkMonospaced(generated);
        m_symbolGrid->addWidget(generated, r, 3);
        ++r;
    }
    for (int i = 0; i < m_symbolGrid->count(); ++i)
        if (QWidget *w = m_symbolGrid->itemAt(i)->widget())
            w->show();
    m_summary->setText(symbolSummary());
}

void WinKeysContent::refreshExceptions()
{
    const RebuiltBlock::KeptFocus focus(m_exceptionGrid->parentWidget());
    RebuiltBlock::clear(m_exceptionGrid);
    const QStringList exceptions = m_service.options().exceptions;
    const int columns = std::max(1, (m_scroll->viewport()->width() - 80) / 206);
    int index = 0;
    for (const QString &bundleID : exceptions) {
        const bool installed = m_desktop.applicationPath(bundleID).has_value();
        // The other system's terminals in the defaults are no programs of this one.
        if (!installed && WinShortcutOptions::otherSystemTerminals().contains(bundleID))
            continue;
        auto *cell = new QFrame;
        cell->setObjectName(QStringLiteral("keys.exception.") + bundleID);
        cell->setStyleSheet(
            QStringLiteral("QFrame#%1 { border-radius: 7px; background: rgba(128,128,128,14); }")
                .arg(cell->objectName().replace(QLatin1Char('.'), QLatin1String("\\."))));
        auto *line = new QHBoxLayout(cell);
        line->setContentsMargins(8, 4, 8, 4);
        line->setSpacing(6);
        auto *icon = new QLabel;
        icon->setFixedSize(18, 18);
        if (installed)
            icon->setPixmap(QPixmap::fromImage(
                appIcon(bundleID, m_desktop).scaled(18, 18, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
        else
            icon->setPixmap(Symbols::pixmap(QStringLiteral("terminal"),
                                            palette().color(QPalette::PlaceholderText), 12,
                                            devicePixelRatioF()));
        line->addWidget(icon);
        auto *name = new KitLabel(installed ? appDisplayName(bundleID, m_desktop)
                                            : knownAppNames().value(bundleID, bundleID));
        if (!installed)
            name->tone(KitLabel::Tone::secondary);
        name->setToolTip(installed ? bundleID : bundleID + QStringLiteral(" — bu bilgisayarda kurulu değil"));
        line->addWidget(name);
        line->addStretch(1);
        auto *remove = new QToolButton;
        remove->setObjectName(QStringLiteral("remove"));
        remove->setAutoRaise(true);
        remove->setIcon(
            QIcon(Symbols::pixmap(QStringLiteral("minus.circle"), palette().color(QPalette::PlaceholderText),
                                  14, devicePixelRatioF())));
        remove->setText(QStringLiteral("−"));
        remove->setToolTip(QStringLiteral("Listeden çıkar"));
        connect(remove, &QToolButton::clicked, this, [this, bundleID] {
            Dispatch::mainAsync(this, [this, bundleID] {
                WinShortcutOptions options = m_service.options();
                options.exceptions.removeAll(bundleID);
                m_service.setOptions(options);
            });
        });
        line->addWidget(remove);
        m_exceptionGrid->addWidget(cell, index / columns, index % columns);
        cell->show();
        ++index;
    }
    m_resetExceptions->setEnabled(exceptions != WinShortcutOptions::defaultExceptions());
}

void WinKeysContent::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    m_service.refresh();
    reloadMac();
    if (LaunchArgs::has(WinKeysFlags::altGr))
        setAltGrLatched(true);
    if (LaunchArgs::has(WinKeysFlags::autoInstall) && m_service.debugFolder() && !m_service.installed())
        m_service.install();
    if (const auto raw = LaunchArgs::value(WinKeysFlags::preview))
        if (const auto layout = WinLayouts::fromString(*raw))
            setPreview(*layout);
    if (const auto target = LaunchArgs::value(UiFlags::scrollTo)) {
        const QString id = *target;
        Dispatch::mainAfter(this, 0.5, [this, id] {
            static const QStringList sections{QStringLiteral("layouts"), QStringLiteral("keyboard"),
                                              QStringLiteral("symbols"), QStringLiteral("shortcuts")};
            if (!sections.contains(id))
                return;
            if (QWidget *section = m_scroll->widget()->findChild<QWidget *>(id))
                m_scroll->verticalScrollBar()->setValue(section->mapTo(m_scroll->widget(), QPoint(0, 0)).y());
        });
    }
    if (!m_monitoring) {
        qApp->installEventFilter(this);
        m_monitoring = true;
    }
}

void WinKeysContent::hideEvent(QHideEvent *event)
{
    if (m_monitoring) {
        qApp->removeEventFilter(this);
        m_monitoring = false;
    }
    QWidget::hideEvent(event);
}

bool WinKeysContent::eventFilter(QObject *watched, QEvent *event)
{
    // Alt or AltGr held anywhere in the application shows the AltGr layer. X11 reports a key's
    // modifiers as they were before it, and AltGr (ISO_Level3_Shift) as the group switch, not Alt.
    if (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease) {
        const auto *key = static_cast<QKeyEvent *>(event);
        const bool altKey = key->key() == Qt::Key_Alt || key->key() == Qt::Key_AltGr;
        const bool altDown = key->modifiers() & (Qt::AltModifier | Qt::GroupSwitchModifier);
        const bool held = event->type() == QEvent::KeyPress ? altKey || altDown : altDown && !altKey;
        if (held != m_optionHeld) {
            m_optionHeld = held;
            refreshPreview();
        }
    }
    return QWidget::eventFilter(watched, event);
}
