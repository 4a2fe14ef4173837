#include "ui/SimulationNote.h"

#include "ui/KitLabel.h"
#include "ui/Symbols.h"
#include "ui/SystemColor.h"

#include <QHBoxLayout>
#include <QLabel>

SimulationNote::SimulationNote(const QString &text, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("simulationNote"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    auto *symbol = new QLabel;
    symbol->setPixmap(Symbols::pixmap(QStringLiteral("info.circle"), SystemColor::secondaryLabel(), 12,
                                      devicePixelRatioF()));
    row->addWidget(symbol, 0, Qt::AlignTop);
    m_text = new KitLabel(text);
    m_text->setObjectName(QStringLiteral("simulationText"));
    m_text->points(11.5).tone(KitLabel::Tone::secondary).wrap();
    row->addWidget(m_text, 1);
}

QString SimulationNote::text() const
{
    return m_text->text();
}
