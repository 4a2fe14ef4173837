#include "switcher/views/AltTabContent.h"

#include "app/Accessibility.h"
#include "app/KeyNames.h"
#include "app/ModuleIds.h"
#include "app/ShortcutStore.h"
#include "permissions/PermissionHealth.h"
#include "permissions/views/AccessibilityPermissionCard.h"
#include "permissions/views/StalePermissionCard.h"
#include "platform/Bundle.h"
#include "platform/Desktop.h"
#include "platform/DesktopChoice.h"
#include "platform/Dialogs.h"
#include "platform/Dispatch.h"
#include "platform/FileSystem.h"
#include "platform/LaunchArgs.h"
#include "shared/AppLookup.h"
#include "switcher/AltTabPreviews.h"
#include "switcher/AltTabService.h"
#include "switcher/views/AltTabSample.h"
#include "ui/AdaptiveGrid.h"
#include "ui/AppPickerMenu.h"
#include "ui/ConflictNotice.h"
#include "ui/KeyCaps.h"
#include "ui/KitLabel.h"
#include "ui/PermissionCard.h"
#include "ui/PickerKit.h"
#include "ui/PopUpButton.h"
#include "ui/RunningAppsWatcher.h"
#include "ui/ScrollStyle.h"
#include "ui/Segmented.h"
#include "ui/ShortcutRecorder.h"
#include "ui/SimulatedDesktopNotice.h"
#include "ui/Spacing.h"
#include "ui/StatRow.h"
#include "ui/StatTile.h"
#include "ui/SwitchToggle.h"
#include "ui/Symbols.h"
#include "ui/UiFlags.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <algorithm>

AltTabShortcutRow::AltTabShortcutRow(const QString &id, const QString &title, const QString &detail,
                                     ShortcutStore &store, QWidget *parent)
    : SettingRow(title, detail, new ShortcutRecorder(id, store, false), parent), m_id(id), m_detail(detail),
      m_store(store)
{
    setObjectName(QStringLiteral("shortcutRow.") + id);
    connect(&m_store, &ShortcutStore::customChanged, this, &AltTabShortcutRow::refresh);
    connect(&m_store, &ShortcutStore::unavailableChanged, this, &AltTabShortcutRow::refresh);
    refresh();
}

QString AltTabShortcutRow::detailFor(const QStringList &conflicts, const QString &detail)
{
    if (conflicts.isEmpty())
        return detail;
    return QStringLiteral("Çakışma: ") + conflicts.join(QStringLiteral(", ")) + QStringLiteral(" — yalnız biri çalışır.");
}

void AltTabShortcutRow::refresh()
{
    setDetail(detailFor(m_store.conflicts(m_id), m_detail));
}

const QList<ConflictingProgram> &AltTabContent::conflictingApps()
{
    static const QList<ConflictingProgram> table{
        {QStringLiteral("AltTab"), {QStringLiteral("com.lwouis.alt-tab-macos")}, {}},
        {QStringLiteral("Witch"), {QStringLiteral("com.manytricks.Witch")}, {}},
        {QStringLiteral("Contexts"), {QStringLiteral("com.contextsformac.Contexts")}, {}},
        {QStringLiteral("SwitchGlass"), {QStringLiteral("com.hypercritical.SwitchGlass")}, {}},
        // On X11: the standalone switcher, which grabs Alt+Tab itself for as long as it runs.
        {QStringLiteral("alttab"), {}, {QStringLiteral("alttab")}},
    };
    return table;
}

const QList<QPair<QStringList, QString>> &AltTabContent::panelKeys()
{
    static const QList<QPair<QStringList, QString>> keys{
        {{KeyNames::tab}, QStringLiteral("sonraki")},
        {{KeyNames::shift, KeyNames::tab}, QStringLiteral("önceki")},
        {{QStringLiteral("←"), QStringLiteral("→"), QStringLiteral("↑"), QStringLiteral("↓")}, QStringLiteral("gez")},
        {{KeyNames::enter}, QStringLiteral("geç")},
        {{KeyNames::escape}, QStringLiteral("vazgeç")},
        {{QStringLiteral("Q")}, QStringLiteral("uygulamadan çık")},
        {{QStringLiteral("W")}, QStringLiteral("pencereyi kapat")},
    };
    return keys;
}

AltTabContent::AltTabContent(AltTabService &service, std::function<void()> applySwitches,
                             ShortcutStore &shortcuts, Dialogs &dialogs, PermissionHealth &health,
                             Desktop &desktop, ProcessTable &processes, QWidget *parent)
    : QWidget(parent), m_service(service), m_applySwitches(std::move(applySwitches)), m_shortcuts(shortcuts),
      m_dialogs(dialogs), m_health(health), m_desktop(desktop), m_trusted(Accessibility::isTrusted()),
      m_screenRecording(AltTabPreviews::isAllowed(desktop))
{
    setObjectName(ModuleIds::altTab);
    m_scroll = new QScrollArea;
    m_scroll->setObjectName(QStringLiteral("alttabScroll"));
    ScrollStyle::PageColumn column;
    column.vertical = Qt::ScrollBarAsNeeded;
    QVBoxLayout *stack = ScrollStyle::addPageColumn(this, m_scroll, column);
    addNotices(stack);
    stack->addWidget(buildStatus());
    stack->addWidget(buildShortcuts());
    stack->addWidget(buildAppearance());
    stack->addWidget(buildWindowChoice());
    stack->addWidget(buildExcluded());
    stack->addWidget(buildFooter());
    stack->addStretch(1);

    wire();
    new RunningAppsWatcher(m_scroll, desktop, processes, conflictingApps(),
                           [this](const QStringList &names) { setConflicts(names); });
    rebuildScreenRecordingCard();
    refreshFromOptions();
    refreshRunningApps();
}

// The clash notice, the simulated-desktop notice and the permission cards; the screen recording
// card's holder is filled by rebuildScreenRecordingCard.
void AltTabContent::addNotices(QVBoxLayout *stack)
{
    m_conflictNotice = new ConflictNotice({}, QStringLiteral("Pencere değiştirici kısayolları"));
    m_conflictNotice->setObjectName(QStringLiteral("conflictNotice"));
    m_conflictNotice->hide();
    stack->addWidget(m_conflictNotice);
    stack->addWidget(new SimulatedDesktopNotice);
    stack->addWidget(new AccessibilityPermissionCard(
        QStringLiteral(
            "Pencereleri listelemek, öne getirmek ve Alt basılıyken Tab/ok tuşlarını almak için. İzin "
            "verilene kadar modül kurulmaz: kısayol kayıtlı değil, hiçbir olay dinlenmez."),
        m_health));
    auto *screenCard = new QWidget;
    m_screenCardBox = new QVBoxLayout(screenCard);
    m_screenCardBox->setContentsMargins(0, 0, 0, 0);
    stack->addWidget(screenCard);
}

QWidget *AltTabContent::buildStatus()
{
    auto *status = new StatRow;
    m_statusTile = new StatTile(QStringLiteral("Durum"), {});
    m_previewTile = new StatTile(QStringLiteral("Önizleme"), {});
    m_excludedTile = new StatTile(QStringLiteral("Hariç tutulan"), {}, QStringLiteral("uygulama"));
    m_statusTile->setObjectName(QStringLiteral("statusTile"));
    m_previewTile->setObjectName(QStringLiteral("previewTile"));
    m_excludedTile->setObjectName(QStringLiteral("excludedTile"));
    status->addTile(m_statusTile);
    status->addTile(m_previewTile);
    status->addTile(m_excludedTile);
    return status;
}

QWidget *AltTabContent::buildShortcuts()
{
    m_shortcutRows.append(new AltTabShortcutRow(
        QStringLiteral("alttab.all"), QStringLiteral("Tüm pencereler"),
        QStringLiteral("Basılı tutup Tab ile ileri, Shift+Tab ile geri; bırakınca seçili pencereye geçer. "
                       "Windows'taki Alt+Tab gibi."),
        m_shortcuts));
    m_shortcutRows.append(new AltTabShortcutRow(QStringLiteral("alttab.app"), QStringLiteral("Bu uygulamanın pencereleri"),
                                                QStringLiteral("Öndeki uygulamanın pencereleri arasında geçiş."),
                                                m_shortcuts));
    m_takeOver = optionSwitch(m_service, &AltTabOptions::takeOverCommandTab, this);
    m_takeOverRow = new SettingRow(QStringLiteral("Super+Tab'ı devral"), takeOverDetail(), m_takeOver);
    m_takeOverRow->setObjectName(QStringLiteral("takeOverRow"));
    return pageSection(QStringLiteral("Kısayollar"), {m_shortcutRows[0], pageDivider(), m_shortcutRows[1],
                                                      pageDivider(), m_takeOverRow, pageDivider(), keyLegend()});
}

// Preview size, icons only, and the sample that shows both.
QWidget *AltTabContent::buildAppearance()
{
    m_sizeGroup = new QButtonGroup(this);
    QStringList sizeTitles;
    for (AltTabPreviewSize size : allAltTabPreviewSizes())
        sizeTitles.append(title(size));
    m_sizePicker = new Segmented(m_sizeGroup, sizeTitles);
    m_sizePicker->setObjectName(QStringLiteral("previewSizePicker"));
    m_iconsOnly = optionSwitch(m_service, &AltTabOptions::iconsOnly, this);
    m_sample = new AltTabSample(m_service.options());
    return pageSection(
        QStringLiteral("Görünüm"),
        {new SettingRow(QStringLiteral("Önizleme boyutu"), m_sizePicker),
         new SettingRow(QStringLiteral("Yalnız simge"),
                        QStringLiteral("Önizleme çekilmez; en hızlı ve en az enerji."), m_iconsOnly),
         m_sample});
}

// Which windows the panel lists: screens, minimised, hidden, desktops.
QWidget *AltTabContent::buildWindowChoice()
{
    m_screens = new PopUpButton;
    m_screens->setObjectName(QStringLiteral("screenScopePicker"));
    for (AltTabScreenScope scope : allAltTabScreenScopes())
        pickerOptionLabel(m_screens, scope, [](AltTabScreenScope s) { return title(s); });
    m_showMinimized = optionSwitch(m_service, &AltTabOptions::showMinimized, this);
    m_showHidden = optionSwitch(m_service, &AltTabOptions::showHidden, this);
    m_spacesGroup = new QButtonGroup(this);
    QWidget *spacesPicker =
        new Segmented(m_spacesGroup, {QStringLiteral("Tümü"), QStringLiteral("Yalnız bulunduğum masaüstü")});
    auto *spaces = new QWidget;
    auto *spacesStack = new QVBoxLayout(spaces);
    spacesStack->setContentsMargins(0, 0, 0, 0);
    spacesStack->setSpacing(6);
    spacesStack->addWidget(new SettingRow(QStringLiteral("Masaüstleri"), spacesPicker));
    m_spacesNote = new KitLabel(spacesNoteText());
    m_spacesNote->points(10.5).tone(KitLabel::Tone::tertiary).wrap();
    m_spacesNote->setObjectName(QStringLiteral("spacesNote"));
    spacesStack->addWidget(m_spacesNote);
    return pageSection(
        QStringLiteral("Hangi pencereler"),
        {new SettingRow(QStringLiteral("Ekranlar"),
                        QStringLiteral("Panel her zaman imlecin bulunduğu ekranda açılır."), m_screens),
         new SettingRow(QStringLiteral("Küçültülmüş pencereleri göster"),
                        QStringLiteral("Soluk ve işaretli; seçilince görev çubuğundan geri gelir."),
                        m_showMinimized),
         new SettingRow(QStringLiteral("Gizli uygulamaları göster"),
                        // X11 has no hidden applications: windows are put away by minimizing.
                        QStringLiteral("Bu masaüstünde uygulama gizlenmez; küçültülen pencereleri yukarıdaki "
                                       "ayar gösterir."),
                        m_showHidden),
         spaces});
}

// The excluded applications' list, filled by rebuildExcluded, and the button that adds one.
QWidget *AltTabContent::buildExcluded()
{
    auto *list = new QWidget;
    m_excludedList = new QVBoxLayout(list);
    m_excludedList->setContentsMargins(0, 0, 0, 0);
    m_excludedList->setSpacing(10);
    m_addButton = appPickerButton(QStringLiteral("addExcludedApp"));
    m_addMenu = m_addButton->menu();
    auto *addRow = new QWidget;
    auto *addLayout = new QHBoxLayout(addRow);
    addLayout->setContentsMargins(0, 0, 0, 0);
    addLayout->addWidget(m_addButton);
    addLayout->addStretch(1);
    m_excludedSection = pageSection(QStringLiteral("Hariç tutulan uygulamalar"), {list, addRow});
    m_excludedSection->setObjectName(QStringLiteral("excluded"));
    return m_excludedSection;
}

QWidget *AltTabContent::buildFooter()
{
    auto *footer = new QWidget;
    auto *footerRow = new QHBoxLayout(footer);
    footerRow->setContentsMargins(0, 0, 0, 0);
    footerRow->setSpacing(6);
    auto *leaf = new QLabel;
    leaf->setPixmap(Symbols::pixmap(QStringLiteral("leaf"), palette().color(QPalette::PlaceholderText), 12,
                                    devicePixelRatioF()));
    leaf->setAlignment(Qt::AlignTop);
    auto *footerText = new KitLabel(QStringLiteral(
        "Panel kapalıyken hiçbir şey çalışmaz: boşta yalnız kısayol kayıtlıdır. Panel açıkken tuşlar yakalanır, "
        "önizlemeler yalnız görünen kartlar için küçük boyutta çekilir ve önbelleğe alınır."));
    footerText->points(11.5).tone(KitLabel::Tone::secondary).wrap();
    // Without the symbol in the icon theme the text stands alone.
    if (Symbols::knownSymbols().contains(QStringLiteral("leaf")))
        footerRow->addWidget(leaf);
    else
        delete leaf;
    footerRow->addWidget(footerText, 1);
    return footer;
}

void AltTabContent::wire()
{
    connect(m_sizeGroup, &QButtonGroup::idClicked, this, [this](int id) {
        AltTabOptions options = m_service.options();
        options.previewSize = allAltTabPreviewSizes().value(id, AltTabPreviewSize::medium);
        m_service.setOptions(options);
    });
    connect(m_screens, &QComboBox::activated, this, [this](int index) {
        AltTabOptions options = m_service.options();
        options.screenScope = allAltTabScreenScopes().value(index, AltTabScreenScope::all);
        m_service.setOptions(options);
    });
    connect(m_spacesGroup, &QButtonGroup::idClicked, this, [this](int id) {
        AltTabOptions options = m_service.options();
        options.allSpaces = id == 0;
        m_service.setOptions(options);
    });

    connect(&m_service, &AltTabService::optionsChanged, this, &AltTabContent::refreshFromOptions);
    connect(&m_service, &AltTabService::runningChanged, this, &AltTabContent::refreshFromOptions);
    connect(&m_service, &AltTabService::commandTabRefusedChanged, this, &AltTabContent::refreshFromOptions);
    connect(&m_shortcuts, &ShortcutStore::unavailableChanged, this, &AltTabContent::refreshFromOptions);
    connect(&m_health, &PermissionHealth::screenCaptureChanged, this,
            &AltTabContent::rebuildScreenRecordingCard);
    connect(qGuiApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        if (state == Qt::ApplicationActive)
            refreshPermissions();
    });
}

QWidget *AltTabContent::keyLegend()
{
    auto *box = new QWidget;
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(Spacing::s);
    auto *heading = new KitLabel(QStringLiteral("Panel açıkken"));
    heading->points(11.5, QFont::Medium).tone(KitLabel::Tone::secondary);
    column->addWidget(heading);
    // As many columns of at least 150 as the width holds, so a wide window shows the keys in fewer rows.
    auto *gridHost = new QWidget;
    gridHost->setObjectName(QStringLiteral("keyLegend"));
    auto *grid = new AdaptiveGrid(150, Spacing::s, gridHost);
    for (const auto &[keys, label] : panelKeys()) {
        auto *item = new QWidget;
        auto *row = new QHBoxLayout(item);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(6);
        row->addWidget(new KeyCaps(keys, true));
        auto *text = new KitLabel(label);
        text->points(11.5).tone(KitLabel::Tone::secondary);
        row->addWidget(text);
        row->addStretch(1);
        grid->addWidget(item);
    }
    column->addWidget(gridHost);
    auto *note = new KitLabel(QStringLiteral("Fareyle bir karta tıklamak da o pencereye geçer. Q ve W onay sormaz; "
                                             "kaydedilmemiş belge varsa uygulamanın kendisi sorar."));
    note->points(11).tone(KitLabel::Tone::tertiary).wrap();
    column->addWidget(note);
    return box;
}

bool AltTabContent::switcherKeysRefused() const
{
    // The main shortcut refused: the panel runs, but the key users press does not open it.
    return m_shortcuts.unavailable().contains(QStringLiteral("alttab.all"));
}

QString AltTabContent::superTabHolder() const
{
    // Taken: the key is the panel's, whatever another program's file says.
    if (m_service.running() && m_service.options().takeOverCommandTab && !m_service.commandTabRefused())
        return {};
    const std::optional<QString> windowManager =
        m_shortcuts.windowManagerHolding(Shortcut(KeyCode::tab, Shortcut::commandMask));
    if (windowManager)
        return *windowManager;
    return m_service.commandTabRefused() ? ShortcutStore::otherApplicationText : QString();
}

QString AltTabContent::takeOverDetail() const
{
    const QString holder = superTabHolder();
    if (holder.isEmpty())
        return QStringLiteral("Super+Tab'a basınca bu panel açılır. Kapatınca ya da Tessaran çıkınca Super+Tab "
                              "yeniden boşta kalır.");
    if (holder == ShortcutStore::otherApplicationText)
        return QStringLiteral("Super+Tab'ı başka bir uygulama tutuyor: bu panel onun yerine açılamaz.");
    return QStringLiteral("Super+Tab'ı ") + holder + QStringLiteral(" tutuyor: bu panel onun yerine açılamaz. Tuşu ") +
           holder + QStringLiteral(" ayarlarından kaldırınca bu panel onu alır.");
}

QString AltTabContent::statusValue() const
{
    // Without a window manager the panel switches the simulation's windows; no key reaches it.
    if (m_service.running() && DesktopChoice::current().kind == DesktopChoice::Kind::simulated)
        return QStringLiteral("Yalnız simülasyonda");
    if (m_service.running() && (switcherKeysRefused() || m_service.commandTabRefused()))
        return QStringLiteral("Kısayol alınamadı");
    if (m_service.running())
        return QStringLiteral("Hazır");
    return m_trusted ? QStringLiteral("Kapalı") : QStringLiteral("İzin bekliyor");
}

QString AltTabContent::statusDetail() const
{
    if (m_service.running() && DesktopChoice::current().kind == DesktopChoice::Kind::simulated)
        return QStringLiteral("Kısayol yalnız simüle masaüstünde çalışır");
    if (m_service.running() && switcherKeysRefused()) {
        const QString holder = m_shortcuts.holder(QStringLiteral("alttab.all"));
        return holder.isEmpty() ? QStringLiteral("Başka bir uygulama tutuyor") : holder + QStringLiteral(" tutuyor");
    }
    if (m_service.running() && m_service.commandTabRefused())
        return QStringLiteral("Super+Tab'ı ") + superTabHolder() + QStringLiteral(" tutuyor");
    return m_service.running() ? QStringLiteral("Boşta dinleyici yok") : QStringLiteral("Kısayol kayıtlı değil");
}

QString AltTabContent::previewValue() const
{
    if (m_service.options().iconsOnly)
        return QStringLiteral("Yalnız simge");
    return m_screenRecording ? QStringLiteral("Pencere görüntüsü") : QStringLiteral("Simge");
}

QString AltTabContent::spacesNoteText() const
{
    // The permission is asked for only where the desktop has one for reading other windows (an
    // X server has none); a full-screen window here is a window of its desktop like any other.
    const QString switches = QStringLiteral("Seçilince pencere yöneticisi o masaüstüne geçer.");
    if (m_screenRecording)
        return switches;
    return QStringLiteral("Diğer masaüstlerindeki pencerelerin başlığı için Ekran Kaydı izni gerekir. ") + switches;
}

QString AltTabContent::previewDetail() const
{
    return m_screenRecording ? QStringLiteral("Yalnız panel açıkken") : QStringLiteral("Ekran Kaydı izni yok");
}

void AltTabContent::refreshFromOptions()
{
    const AltTabOptions &options = m_service.options();
    m_statusTile->setValue(statusValue());
    m_statusTile->setDetail(statusDetail());
    m_previewTile->setValue(previewValue());
    m_previewTile->setDetail(previewDetail());
    m_excludedTile->setValue(QString::number(options.excluded.size()));
    const QSignalBlocker blockTakeOver(m_takeOver);
    m_takeOver->setChecked(options.takeOverCommandTab);
    m_takeOverRow->setDetail(takeOverDetail());
    const QSignalBlocker blockIcons(m_iconsOnly);
    m_iconsOnly->setChecked(options.iconsOnly);
    const QSignalBlocker blockMinimized(m_showMinimized);
    m_showMinimized->setChecked(options.showMinimized);
    const QSignalBlocker blockHidden(m_showHidden);
    m_showHidden->setChecked(options.showHidden);
    if (QAbstractButton *size = m_sizeGroup->button(int(allAltTabPreviewSizes().indexOf(options.previewSize))))
        size->setChecked(true);
    m_sizePicker->setEnabled(!options.iconsOnly);
    m_screens->setCurrentIndex(int(allAltTabScreenScopes().indexOf(options.screenScope)));
    if (QAbstractButton *spaces = m_spacesGroup->button(options.allSpaces ? 0 : 1))
        spaces->setChecked(true);
    m_spacesNote->setText(spacesNoteText());
    m_spacesNote->setVisible(options.allSpaces);
    m_sample->setOptions(options);
    rebuildExcluded();
}

void AltTabContent::rebuildScreenRecordingCard()
{
    while (QLayoutItem *item = m_screenCardBox->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    QWidget *card = nullptr;
    if (m_health.screenCapture() == PermHealth::stale) {
        card = new StalePermissionCard(QStringLiteral("Ekran Kaydı"), [] { PermissionHealth::openScreenCaptureSettings(); });
    } else if (!m_screenRecording) {
        card = new PermissionCard(
            QStringLiteral("Ekran Kaydı"),
            QStringLiteral("Kartlarda pencere önizlemesi ve başka masaüstlerindeki pencerelerin "
                           "başlığı için. İzin yoksa büyük uygulama simgesi ve başlık gösterilir."),
            QStringLiteral("İzin Ver"), true, [this] { AltTabPreviews::requestAccess(m_desktop); });
    }
    if (card) {
        card->setObjectName(QStringLiteral("screenRecordingCard"));
        m_screenCardBox->addWidget(card);
        card->show();
    }
    // Without a card the holder is hidden, so the stack gives it no spacing either.
    m_screenCardBox->parentWidget()->setHidden(!card);
}

void AltTabContent::rebuildExcluded()
{
    while (QLayoutItem *item = m_excludedList->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    const QStringList excluded = m_service.options().excluded;
    if (excluded.isEmpty()) {
        auto *none = new KitLabel(QStringLiteral("Hiçbiri. Hariç tutulan uygulamaların pencereleri panelde görünmez."));
        none->points(12).tone(KitLabel::Tone::secondary).wrap();
        none->setObjectName(QStringLiteral("noExcluded"));
        m_excludedList->addWidget(none);
        none->show();
    }
    for (const QString &bundleID : excluded) {
        auto *row = new QWidget;
        row->setObjectName(QStringLiteral("excluded.") + bundleID);
        auto *line = new QHBoxLayout(row);
        line->setContentsMargins(0, 0, 0, 0);
        line->setSpacing(Spacing::s + 2);
        auto *icon = new QLabel;
        icon->setFixedSize(22, 22);
        icon->setPixmap(QPixmap::fromImage(
            appIcon(bundleID, m_desktop).scaled(22, 22, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
        line->addWidget(icon);
        auto *names = new QVBoxLayout;
        names->setSpacing(1);
        auto *name = new KitLabel(appDisplayName(bundleID, m_desktop));
        names->addWidget(name);
        auto *identifier = new KitLabel(bundleID);
        identifier->points(10.5).tone(KitLabel::Tone::tertiary);
        names->addWidget(identifier);
        line->addLayout(names);
        line->addStretch(1);
        auto *remove = new QPushButton(QStringLiteral("Kaldır"));
        remove->setFlat(true);
        remove->setObjectName(QStringLiteral("remove"));
        connect(remove, &QPushButton::clicked, this, [this, bundleID] {
            // Later: the click comes from a row this call rebuilds.
            Dispatch::mainAsync(this, [this, bundleID] { m_service.includeApp(bundleID); });
        });
        line->addWidget(remove);
        m_excludedList->addWidget(row);
        row->show();
    }
    refreshRunningApps();
}

void AltTabContent::refreshRunningApps()
{
    fillAppPickerMenu(m_addMenu, m_service.options().excluded, QStringLiteral("Hariç Tut"), m_desktop,
                      m_dialogs, this, [this](const QString &bundleID) { m_service.excludeApp(bundleID); });
}

void AltTabContent::chooseOtherApp()
{
    if (const auto bundleID = chooseApplicationBundleID(QStringLiteral("Hariç Tut"), m_dialogs))
        m_service.excludeApp(*bundleID);
}

void AltTabContent::setConflicts(const QStringList &names)
{
    m_conflicts = names;
    m_conflictNotice->setApps(names);
    m_conflictNotice->setVisible(!names.isEmpty());
}

void AltTabContent::refreshPermissions()
{
    m_trusted = Accessibility::isTrusted();
    m_screenRecording = AltTabPreviews::isAllowed(m_desktop);
    // A permission granted meanwhile starts the switcher now.
    if (m_applySwitches)
        m_applySwitches();
    rebuildScreenRecordingCard();
    refreshFromOptions();
}

void AltTabContent::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    refreshRunningApps();
    scrollToRequestedSection();
}

void AltTabContent::scrollToRequestedSection()
{
    const auto target = LaunchArgs::value(UiFlags::scrollTo);
    if (!target || *target != QLatin1String("excluded"))
        return;
    Dispatch::mainAfter(this, 0.5, [this] {
        // Bring the section's bottom edge to the bottom of the visible area.
        const QWidget *content = m_scroll->widget();
        const QRect section(m_excludedSection->mapTo(content, QPoint(0, 0)), m_excludedSection->size());
        QScrollBar *bar = m_scroll->verticalScrollBar();
        bar->setValue(std::clamp(section.y() + section.height() - m_scroll->viewport()->height(), bar->minimum(),
                                 bar->maximum()));
    });
}
