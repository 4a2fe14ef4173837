#pragma once

#include "mouse/MouseSettings.h"
#include "ui/Panel.h"

#include <functional>

class Chip;
class KitLabel;
class MouseService;
class QComboBox;
class QPushButton;
class SettingRow;
class SpeedSlider;
class SwitchToggle;

// One connected device's settings: name and kind, whether it has settings of its own, then
// scrolling, the pointer and (on a mouse) the side buttons. Every control shows the service's
// resolved value and writes through the service.
class DeviceCard : public Panel
{
    Q_OBJECT

public:
    DeviceCard(const PointingDeviceInfo &device, MouseService &service, QWidget *parent = nullptr);

    const PointingDeviceInfo &device() const { return m_device; }
    // Reads the settings in force into the controls and the rows' visibility.
    void refresh();

    QPushButton *resetButton() const { return m_reset; }
    Chip *defaultChip() const { return m_default; }
    QString subtitle() const;
    SettingRow *row(const QString &title) const;
    SwitchToggle *reverseVertical() const { return m_reverseV; }
    SwitchToggle *reverseHorizontal() const { return m_reverseH; }
    QComboBox *linesPicker() const { return m_lines; }
    SwitchToggle *smoothScroll() const { return m_smooth; }
    SpeedSlider *scrollSpeed() const { return m_scrollSpeed; }
    SwitchToggle *managePointer() const { return m_manage; }
    SpeedSlider *pointerSpeed() const { return m_pointerSpeed; }
    SwitchToggle *disableAcceleration() const { return m_linear; }
    SwitchToggle *sideButtons() const { return m_side; }
    QWidget *buttonsSection() const { return m_buttonsSection; }

private:
    SwitchToggle *toggle(bool MouseDeviceSettings::*field);
    SettingRow *addRow(QWidget *section, const QString &title, const QString &detail, QWidget *control);
    QWidget *section(const QString &title);
    void write(const std::function<void(MouseDeviceSettings &)> &change);

    PointingDeviceInfo m_device;
    MouseService &m_service;
    KitLabel *m_subtitle = nullptr;
    QPushButton *m_reset = nullptr;
    Chip *m_default = nullptr;
    SwitchToggle *m_reverseV = nullptr;
    SwitchToggle *m_reverseH = nullptr;
    QComboBox *m_lines = nullptr;
    SwitchToggle *m_smooth = nullptr;
    SpeedSlider *m_scrollSpeed = nullptr;
    SwitchToggle *m_manage = nullptr;
    SpeedSlider *m_pointerSpeed = nullptr;
    SwitchToggle *m_linear = nullptr;
    SwitchToggle *m_side = nullptr;
    QWidget *m_buttonsSection = nullptr;
    QWidget *m_buttonsDivider = nullptr;
    QList<SettingRow *> m_rows;
};
