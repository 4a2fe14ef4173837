#include "files/windows/FilesPageContent.h"

#include "app/KeyNames.h"
#include "app/ShortcutStore.h"
#include "files/engine/Places.h"
#include "files/windows/FilesTextLabel.h"
#include "files/windows/FilesWindows.h"
#include "platform/Defaults.h"
#include "platform/NotificationCenter.h"
#include "ui/Buttons.h"
#include "ui/KeyCaps.h"
#include "ui/KitLabel.h"
#include "ui/Panel.h"
#include "ui/PopUpButton.h"
#include "ui/ScrollStyle.h"
#include "ui/Segmented.h"
#include "ui/SettingRow.h"
#include "ui/ShortcutSettingRow.h"
#include "ui/Spacing.h"
#include "ui/StatRow.h"
#include "ui/StatTile.h"
#include "ui/SwitchToggle.h"
#include "ui/Symbols.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Keys pressed together, as a PC user writes them: "Ctrl+Shift+N".
QString filesKeys(const QStringList &keys)
{
    return keys.join(u'+');
}

const QList<std::pair<QString, QString>> &filesPageStartChoices()
{
    static const QList<std::pair<QString, QString>> choices = {
        {QStringLiteral("Ev"), QStringLiteral("home")},
        {QStringLiteral("Masaüstü"), QStringLiteral("desktop")},
        {QStringLiteral("Belgeler"), QStringLiteral("documents")},
        {QStringLiteral("İndirilenler"), QStringLiteral("downloads")},
    };
    return choices;
}

} // namespace

FilesPageContent::FilesPageContent(FilesWindows &windows, QuickAccessStore &quickAccess,
                                   FilesSettings settings, ShortcutStore &shortcuts, QWidget *parent)
    : QWidget(parent), m_windows(windows), m_quickAccess(quickAccess), m_settings(settings)
{
    setObjectName(QStringLiteral("files.pageContent"));
    QVBoxLayout *layout = ScrollStyle::addPageColumn(
        this, new QScrollArea,
        {.horizontal = Qt::ScrollBarAlwaysOff, .margins = QMargins(0, 0, 0, Spacing::m)});
    // The column is as tall as its width needs. Its minimum is that of the narrowest width (the
    // tiles in two columns), which would let the page scroll on into empty space.
    layout->parentWidget()->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Ignored);
    layout->addWidget(buildCounts());
    layout->addWidget(buildModule(shortcuts));
    layout->addWidget(buildPreferences());
    layout->addWidget(buildKeys());
    layout->addStretch();

    wire();
    refreshPreferences();
}

QWidget *FilesPageContent::buildCounts()
{
    auto *stats = new StatRow;
    m_windowsTile =
        new StatTile(QStringLiteral("Açık pencere"), QString::number(m_windows.count()),
                     QStringLiteral("Sekmeler: ") + filesKeys({KeyNames::control, QStringLiteral("T")}));
    m_pinsTile =
        new StatTile(QStringLiteral("Hızlı Erişim"),
                     QString::number(m_quickAccess.paths().size()) + QStringLiteral(" klasör"),
                     QStringLiteral("Klasörü kenar çubuğuna sürükleyin"));
    auto *background = new StatTile(QStringLiteral("Arka plan"), QStringLiteral("Yok"),
                                    QStringLiteral("Pencere kapalıyken hiçbir şey çalışmaz"));
    stats->addTile(m_windowsTile);
    stats->addTile(m_pinsTile);
    stats->addTile(background);
    return stats;
}

// The module: open button and shortcut.
QWidget *FilesPageContent::buildModule(ShortcutStore &shortcuts)
{
    auto *module = new Panel;
    module->body()->setSpacing(Spacing::s);
    auto *head = new QHBoxLayout;
    head->setContentsMargins(0, 0, 0, 0); // in line with the shortcut row below
    head->setSpacing(16);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(filesTextLabel(QStringLiteral("Dosya Yöneticisi"), 13, true, false));
    QLabel *description = filesTextLabel(
        QStringLiteral(
            "Windows Gezgini düzeninde ayrı pencere: adres çubuğu, sağ tık, kes-kopyala-yapıştır."),
        11, false, true);
    description->setWordWrap(true);
    texts->addWidget(description);
    head->addLayout(texts, 1);
    head->addSpacing(Spacing::s);
    // Accent-filled, so its white folder shows in both appearances.
    QPushButton *open = Buttons::prominent(QStringLiteral("Dosya Yöneticisi'ni Aç"));
    Buttons::setSymbol(open, QStringLiteral("folder"), Qt::white, 14);
    open->setObjectName(QStringLiteral("files.pageOpen"));
    connect(open, &QPushButton::clicked, this, [this] { m_windows.openNew(); });
    head->addWidget(open);
    auto *headWidget = new QWidget;
    headWidget->setLayout(head);
    module->addWidget(headWidget);
    module->addWidget(Panel::rowDivider(0));
    module->addWidget(new ShortcutSettingRow(QStringLiteral("files.open"),
                                             QStringLiteral("Win+E gibi: her uygulamadan yeni pencere açar."),
                                             shortcuts));
    return module;
}

// The four preferences; wire() writes them, refreshPreferences shows them.
QWidget *FilesPageContent::buildPreferences()
{
    auto *prefs = new Panel;
    prefs->body()->setSpacing(Spacing::s);
    m_start = new PopUpButton;
    m_start->setObjectName(QStringLiteral("files.pageStart"));
    m_start->setAccessibleName(QStringLiteral("Açılış klasörü"));
    for (const auto &[title, value] : filesPageStartChoices())
        m_start->addItem(title, value);
    m_start->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    prefs->addWidget(new SettingRow(QStringLiteral("Açılış klasörü"),
                                    QStringLiteral("Yeni pencere bu klasörde açılır."), m_start));
    prefs->addWidget(Panel::rowDivider(0));

    m_view = new QButtonGroup(this);
    auto *segments = new Segmented(m_view, {QStringLiteral("Ayrıntılar"), QStringLiteral("Büyük simgeler")});
    prefs->addWidget(new SettingRow(QStringLiteral("Varsayılan görünüm"), segments));
    prefs->addWidget(Panel::rowDivider(0));

    m_hidden = new SwitchToggle;
    m_hidden->setObjectName(QStringLiteral("files.pageHidden"));
    m_hidden->setAccessibleName(QStringLiteral("Gizli dosyaları göster"));
    prefs->addWidget(new SettingRow(
        QStringLiteral("Gizli dosyaları göster"),
        QStringLiteral("Nokta ile başlayan ve gizli işaretli öğeler soluk görünür. ") +
            filesKeys({KeyNames::control, KeyNames::shift, QStringLiteral(".")}), m_hidden));
    prefs->addWidget(Panel::rowDivider(0));

    m_extensions = new SwitchToggle;
    m_extensions->setObjectName(QStringLiteral("files.pageExtensions"));
    m_extensions->setAccessibleName(QStringLiteral("Dosya uzantılarını göster"));
    prefs->addWidget(new SettingRow(QStringLiteral("Dosya uzantılarını göster"),
                                    QStringLiteral("Kapalıyken yeniden adlandırmada uzantı korunur."),
                                    m_extensions));
    return prefs;
}

// The window's keys in two columns, every cap as wide as the widest.
QWidget *FilesPageContent::buildKeys()
{
    auto *keys = new Panel;
    keys->body()->setSpacing(Spacing::s);
    keys->addWidget(filesTextLabel(QStringLiteral("Kısayollar"), 13, true, false));
    auto *grid = new QGridLayout;
    grid->setVerticalSpacing(8);
    grid->setHorizontalSpacing(Spacing::m);
    const QList<std::pair<QString, QString>> rows = {
        {KeyNames::enter, QStringLiteral("Aç")},
        {QStringLiteral("F2"), QStringLiteral("Yeniden adlandır")},
        {filesKeys({KeyNames::control, QStringLiteral("C")}), QStringLiteral("Kopyala")},
        {filesKeys({KeyNames::control, QStringLiteral("X")}), QStringLiteral("Kes")},
        {filesKeys({KeyNames::control, QStringLiteral("V")}), QStringLiteral("Yapıştır")},
        {filesKeys({KeyNames::control, QStringLiteral("Z")}), QStringLiteral("Geri al")},
        {KeyNames::del, QStringLiteral("Çöp Sepeti'ne (") + filesKeys({KeyNames::control, QStringLiteral("D")}) +
                            QStringLiteral(" de olur)")},
        {KeyNames::backspace, QStringLiteral("Geri: önceki klasör (üst klasör ") +
                                  filesKeys({KeyNames::alt, QStringLiteral("↑")}) + u')'},
        {filesKeys({KeyNames::control, QStringLiteral("L")}),
         QStringLiteral("Adres çubuğu (") + filesKeys({KeyNames::alt, QStringLiteral("D")}) + QStringLiteral(" de olur)")},
        {filesKeys({KeyNames::control, QStringLiteral("F")}),
         QStringLiteral("Ara; ") + KeyNames::enter + QStringLiteral(" alt klasörlerde arar")},
        {filesKeys({KeyNames::control, QStringLiteral("T")}), QStringLiteral("Yeni sekme")},
        {filesKeys({KeyNames::control, KeyNames::shift, QStringLiteral("N")}), QStringLiteral("Yeni klasör")},
    };
    QList<KeyCaps *> caps;
    for (int i = 0; i < rows.size(); ++i) {
        auto *entry = new QWidget;
        auto *row = new QHBoxLayout(entry);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(Spacing::s);
        auto *cap = new KeyCaps({rows[i].first}, true);
        caps.append(cap);
        row->addWidget(cap, 0, Qt::AlignLeft);
        // Two lines where the column runs out: the key's words are whole.
        auto *text = new KitLabel(rows[i].second);
        text->points(12).tone(KitLabel::Tone::secondary).maxLines(2);
        row->addWidget(text, 1);
        grid->addWidget(entry, i / 2, i % 2);
    }
    // Every cap as wide as the widest (at least 44): the keys' names here ("Backspace",
    // "Ctrl+Shift+N") outgrow 44, and the descriptions would start wherever their cap ends.
    int capWidth = 44;
    for (const KeyCaps *cap : caps)
        capWidth = std::max(capWidth, cap->sizeHint().width());
    for (KeyCaps *cap : caps)
        cap->setMinimumWidth(capWidth);
    auto *gridWidget = new QWidget;
    gridWidget->setObjectName(QStringLiteral("files.keyList"));
    gridWidget->setLayout(grid);
    keys->addWidget(gridWidget);
    return keys;
}

void FilesPageContent::wire()
{
    connect(m_start, &QComboBox::activated, this, [this](int index) {
        m_settings.write(FilesPrefs::Settings::startFolder, m_start->itemData(index).toString());
    });
    connect(m_view, &QButtonGroup::idClicked, this, [this](int which) {
        m_settings.write(FilesPrefs::Settings::viewMode, which == 1 ? FilesViewMode::icons : FilesViewMode::details);
    });
    connect(m_hidden, &SwitchToggle::toggled, this, [this](bool on) {
        if (m_settings.change(FilesPrefs::Settings::showHidden, on))
            m_settings.notifications().post(FilesPrefs::didChangeNotification);
    });
    connect(m_extensions, &SwitchToggle::toggled, this, [this](bool on) {
        if (m_settings.change(FilesPrefs::Settings::showExtensions, on))
            m_settings.notifications().post(FilesPrefs::didChangeNotification);
    });

    connect(&m_windows, &FilesWindows::didChange, this,
            [this] { m_windowsTile->setValue(QString::number(m_windows.count())); });
    m_tokens.append(m_settings.notifications().addObserver(
        QuickAccessStore::didChangeNotification, this, [this](const QVariant &) {
            m_pinsTile->setValue(QString::number(m_quickAccess.paths().size()) +
                                 QStringLiteral(" klasör"));
        }));
    connect(&m_settings.defaults(), &Defaults::changed, this,
            [this](const QString &) { refreshPreferences(); });
}

FilesPageContent::~FilesPageContent()
{
    for (quint64 token : std::as_const(m_tokens))
        m_settings.notifications().removeObserver(token);
}

void FilesPageContent::refreshPreferences()
{
    // A start folder that is none of the four (a path set elsewhere) selects nothing.
    const QString start = m_settings.read(FilesPrefs::Settings::startFolder);
    m_start->setCurrentIndex(m_start->findData(start));
    const bool icons = m_settings.read(FilesPrefs::Settings::viewMode) == FilesViewMode::icons;
    m_view->button(icons ? 1 : 0)->setChecked(true);
    const QSignalBlocker hiddenBlock(m_hidden);
    m_hidden->setChecked(m_settings.read(FilesPrefs::Settings::showHidden));
    const QSignalBlocker extensionsBlock(m_extensions);
    m_extensions->setChecked(m_settings.read(FilesPrefs::Settings::showExtensions));
}
