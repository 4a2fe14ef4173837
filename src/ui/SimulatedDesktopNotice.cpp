#include "ui/SimulatedDesktopNotice.h"

#include "platform/DesktopChoice.h"
#include "ui/KitLabel.h"
#include "ui/Symbols.h"
#include "ui/SystemColor.h"

#include <QHBoxLayout>
#include <QLabel>

SimulatedDesktopNotice::SimulatedDesktopNotice(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("simulatedDesktopNotice"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    auto *symbol = new QLabel;
    symbol->setPixmap(Symbols::pixmap(QStringLiteral("info.circle"), SystemColor::secondaryLabel(), 12, devicePixelRatioF()));
    row->addWidget(symbol, 0, Qt::AlignTop);
    auto *text = new KitLabel(QString::fromUtf8(DesktopChoice::simulationNotice));
    text->setObjectName(QStringLiteral("simulatedDesktopText"));
    text->points(11.5).tone(KitLabel::Tone::secondary).wrap();
    row->addWidget(text, 1);
    setVisible(DesktopChoice::showsSimulationNotice());
}
