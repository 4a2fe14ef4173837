#pragma once

#include <QWidget>

class KitLabel;

// One calm line under a part of a page that this machine can only simulate: what is simulated
// and why, in the secondary style after an information symbol.
class SimulationNote : public QWidget
{
    Q_OBJECT

public:
    explicit SimulationNote(const QString &text, QWidget *parent = nullptr);

    QString text() const;

private:
    KitLabel *m_text = nullptr;
};
