#pragma once

#include "ui/SwitchToggle.h"

#include <QComboBox>
#include <QList>
#include <QVBoxLayout>
#include <QVariant>

class QFrame;

// One option of a picker over a small enumeration: its title shown, the value kept as the item's
// data so the selection maps back to it.
template <typename Value, typename TitleFn>
void pickerOptionLabel(QComboBox *picker, Value value, TitleFn title)
{
    picker->addItem(title(value), QVariant::fromValue(static_cast<int>(value)));
}

// The vertical, leading-aligned stack the settings pages use: 12 points between rows.
inline QVBoxLayout *leadingStack(QWidget *parent = nullptr)
{
    auto *stack = new QVBoxLayout(parent);
    stack->setSpacing(12);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    return stack;
}

// A switch over one flag of a service's options: it starts as the flag is and writes a flipped
// value back, leaving the options alone when they already say so.
template <typename Service, typename Options>
SwitchToggle *optionSwitch(Service &service, bool Options::*field, QObject *context)
{
    auto *control = new SwitchToggle;
    control->setCheckable(true);
    control->setChecked(service.options().*field);
    QObject::connect(control, &QAbstractButton::toggled, context, [&service, field](bool on) {
        if (service.options().*field == on)
            return;
        Options options = service.options();
        options.*field = on;
        service.setOptions(options);
    });
    return control;
}

// A titled section of a settings page: the heading above one panel holding the rows, one under another.
QWidget *pageSection(const QString &title, const QList<QWidget *> &rows);

// The faint full-width line between the rows of a section.
QFrame *pageDivider();
