#include "mouse/views/DeviceCard.h"

#include "mouse/MousePageModel.h"
#include "mouse/MouseService.h"
#include "mouse/views/SpeedSlider.h"
#include "ui/Buttons.h"
#include "ui/Chip.h"
#include "ui/KitLabel.h"
#include "ui/ModuleIcon.h"
#include "ui/PopUpButton.h"
#include "ui/SettingRow.h"
#include "ui/Spacing.h"
#include "ui/SwitchToggle.h"
#include "ui/SystemColor.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

DeviceCard::DeviceCard(const PointingDeviceInfo &device, MouseService &service, QWidget *parent)
    : Panel(18, parent), m_device(device), m_service(service)
{
    setObjectName(QStringLiteral("deviceCard.") + MousePageModel::cardIdentity(device));
    const bool mouse = device.kind == PointingKind::mouse;
    auto *box = new QWidget;
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(Spacing::s + 4);

    // Header.
    auto *header = new QHBoxLayout;
    header->setSpacing(12);
    header->addWidget(mouse ? new ModuleIcon(QStringLiteral("computermouse.fill"), SystemColor::blue(), 34)
                            : new ModuleIcon(QStringLiteral("rectangle.and.hand.point.up.left.fill"),
                                             SystemColor::gray(), 34),
                      0, Qt::AlignVCenter);
    auto *names = new QVBoxLayout;
    names->setSpacing(2);
    auto *name = new KitLabel(device.name);
    name->setObjectName(QStringLiteral("deviceName"));
    name->points(13.5, QFont::DemiBold).singleLine();
    names->addWidget(name);
    m_subtitle = new KitLabel(MousePageModel::deviceSubtitle(device));
    m_subtitle->setObjectName(QStringLiteral("deviceSubtitle"));
    m_subtitle->points(11).tone(KitLabel::Tone::secondary).singleLine();
    names->addWidget(m_subtitle);
    header->addLayout(names, 1);
    m_reset = Buttons::plain(QStringLiteral("Varsayılana Dön"));
    m_reset->setObjectName(QStringLiteral("resetDevice"));
    header->addWidget(m_reset, 0, Qt::AlignVCenter);
    m_default = new Chip(QStringLiteral("Varsayılan"), SystemColor::secondaryLabel());
    m_default->setObjectName(QStringLiteral("defaultChip"));
    header->addWidget(m_default, 0, Qt::AlignVCenter);
    column->addLayout(header);

    // Scrolling.
    column->addWidget(Panel::rowDivider(0));
    QWidget *scroll = section(QStringLiteral("Kaydırma"));
    m_reverseV = toggle(&MouseDeviceSettings::reverseVertical);
    addRow(scroll, MousePageModel::reverseVerticalTitle(service.pointerReal()),
           MousePageModel::reverseVerticalDetail(device.kind, service.pointerReal()), m_reverseV);
    m_reverseH = toggle(&MouseDeviceSettings::reverseHorizontal);
    addRow(scroll, QStringLiteral("Yatay yönü ters çevir"), {}, m_reverseH);
    if (mouse) {
        m_lines = new PopUpButton;
        m_lines->setObjectName(QStringLiteral("linesPerNotch"));
        m_lines->setAccessibleName(QStringLiteral("Çentik başına satır"));
        m_lines->setSizeAdjustPolicy(QComboBox::AdjustToContents);
        for (const qint64 lines : MousePageModel::lineChoices())
            m_lines->addItem(MousePageModel::lineChoiceTitle(lines), QVariant::fromValue(lines));
        connect(m_lines, &QComboBox::activated, this, [this](int index) {
            const qint64 lines = m_lines->itemData(index).toLongLong();
            write([lines](MouseDeviceSettings &s) { s.linesPerNotch = lines; });
        });
        addRow(scroll, QStringLiteral("Çentik başına satır"),
               QStringLiteral("Sistem: masaüstünün kendi adımı; sayı: Windows gibi sabit adım."), m_lines);
        m_smooth = toggle(&MouseDeviceSettings::smoothScroll);
        addRow(scroll, QStringLiteral("Yumuşak kaydırma"),
               QStringLiteral("Çentikli tekerlekte sayfa kısa bir kayışla ilerler."), m_smooth);
    }
    m_scrollSpeed = new SpeedSlider(0.5, 3.0, MousePageModel::scrollSpeedLabel);
    connect(m_scrollSpeed, &SpeedSlider::valueChanged, this,
            [this](double speed) { write([speed](MouseDeviceSettings &s) { s.scrollSpeed = speed; }); });
    addRow(scroll, QStringLiteral("Kaydırma hızı"), {}, m_scrollSpeed);
    column->addWidget(scroll);

    // Pointer.
    column->addWidget(Panel::rowDivider(0));
    QWidget *pointer = section(QStringLiteral("İmleç"));
    m_manage = toggle(&MouseDeviceSettings::managePointer);
    addRow(pointer, QStringLiteral("İmleç hızını Tessaran yönetsin"),
           QStringLiteral("Kapalıyken sistem ayarına dokunulmaz. Değişiklik oturumluktur; modül kapanınca eski değer "
                          "geri gelir."),
           m_manage);
    m_pointerSpeed = new SpeedSlider(0.0, 1.0, MousePageModel::pointerSpeedLabel);
    connect(m_pointerSpeed, &SpeedSlider::valueChanged, this,
            [this](double speed) { write([speed](MouseDeviceSettings &s) { s.pointerSpeed = speed; }); });
    addRow(pointer, QStringLiteral("İmleç hızı"), {}, m_pointerSpeed);
    m_linear = toggle(&MouseDeviceSettings::disableAcceleration);
    addRow(pointer, QStringLiteral("İvmeyi kapat"),
           QStringLiteral("Doğrusal imleç: hareket hızından bağımsız, Windows'taki \"işaretçi hassasiyetini artır\" "
                          "kapalı gibi."),
           m_linear);
    column->addWidget(pointer);

    // Side buttons.
    if (mouse) {
        m_buttonsDivider = Panel::rowDivider(0);
        column->addWidget(m_buttonsDivider);
        m_buttonsSection = section(QStringLiteral("Düğmeler"));
        m_side = toggle(&MouseDeviceSettings::sideButtons);
        // X11's numbers, as xev and the desktop's settings give them: 4 to 7 are the wheel's.
        addRow(m_buttonsSection, QStringLiteral("Yan tuşlar: geri / ileri"),
               QStringLiteral("Düğme 8 geri, düğme 9 ileri — tarayıcıda ve dosya yöneticisinde."), m_side);
        column->addWidget(m_buttonsSection);
    }
    addWidget(box);

    connect(m_reset, &QPushButton::clicked, this, [this] { m_service.reset(m_device); });
    connect(&m_service, &MouseService::bookChanged, this, &DeviceCard::refresh);
    refresh();
}

QWidget *DeviceCard::section(const QString &title)
{
    auto *box = new QWidget;
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(Spacing::s + 2);
    auto *heading = new KitLabel(MousePageModel::sectionTitle(title));
    heading->setObjectName(QStringLiteral("sectionTitle"));
    heading->points(10.5, QFont::DemiBold).tone(KitLabel::Tone::secondary);
    QFont font = heading->font();
    font.setLetterSpacing(QFont::AbsoluteSpacing, 0.4);
    heading->setFont(font);
    column->addWidget(heading);
    return box;
}

SettingRow *DeviceCard::addRow(QWidget *section, const QString &title, const QString &detail, QWidget *control)
{
    auto *row = new SettingRow(title, detail, control);
    section->layout()->addWidget(row);
    m_rows << row;
    return row;
}

SwitchToggle *DeviceCard::toggle(bool MouseDeviceSettings::*field)
{
    auto *control = new SwitchToggle;
    control->setCheckable(true);
    connect(control, &QAbstractButton::toggled, this,
            [this, field](bool on) { write([field, on](MouseDeviceSettings &s) { s.*field = on; }); });
    return control;
}

void DeviceCard::write(const std::function<void(MouseDeviceSettings &)> &change)
{
    m_service.update(m_device, change);
}

SettingRow *DeviceCard::row(const QString &title) const
{
    for (SettingRow *row : m_rows)
        if (row->title() == title)
            return row;
    return nullptr;
}

QString DeviceCard::subtitle() const
{
    return m_subtitle->text();
}

void DeviceCard::refresh()
{
    const MouseDeviceSettings s = m_service.settings(m_device);
    const bool own = m_service.book().perDevice.contains(m_device.key());
    m_reset->setVisible(own);
    m_default->setVisible(!own);

    const auto show = [](SwitchToggle *control, bool on) {
        if (!control)
            return;
        const QSignalBlocker blocker(control);
        control->setChecked(on);
    };
    show(m_reverseV, s.reverseVertical);
    show(m_reverseH, s.reverseHorizontal);
    show(m_smooth, s.smoothScroll);
    show(m_manage, s.managePointer);
    show(m_linear, s.disableAcceleration);
    show(m_side, s.sideButtons);
    if (m_lines) {
        const QSignalBlocker blocker(m_lines);
        // A stored count outside the choices shows no choice rather than a wrong one.
        m_lines->setCurrentIndex(int(MousePageModel::lineChoices().indexOf(s.linesPerNotch)));
    }
    m_scrollSpeed->setValue(s.scrollSpeed);
    m_pointerSpeed->setValue(s.pointerSpeed);

    const MousePageModel::CardRows rows = MousePageModel::cardRows(m_device.kind, s);
    m_scrollSpeed->parentWidget()->setVisible(rows.scrollSpeed);
    m_pointerSpeed->parentWidget()->setVisible(rows.pointerSpeed);
    m_linear->parentWidget()->setVisible(rows.acceleration);
}
