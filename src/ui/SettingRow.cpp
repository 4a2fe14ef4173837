#include "ui/SettingRow.h"

#include "ui/KitLabel.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

SettingRow::SettingRow(const QString &title, const QString &detail, QWidget *control, QWidget *parent)
    : QWidget(parent), m_control(control)
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(16);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    m_title = new KitLabel(title);
    m_title->setObjectName(QStringLiteral("settingTitle"));
    m_title->wrap();
    m_detail = new KitLabel;
    m_detail->setObjectName(QStringLiteral("settingDetail"));
    m_detail->points(11).tone(KitLabel::Tone::secondary).wrap();
    texts->addWidget(m_title);
    texts->addWidget(m_detail);
    row->addLayout(texts, 1);
    row->addSpacing(8);
    if (control)
        row->addWidget(control, 0, Qt::AlignVCenter);
    setDetail(detail);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
}

SettingRow::SettingRow(const QString &title, QWidget *control, QWidget *parent)
    : SettingRow(title, QString(), control, parent)
{
}

void SettingRow::setDetail(const QString &detail)
{
    m_detail->setText(detail);
    m_detail->setVisible(!detail.isEmpty());
}

void SettingRow::setTitle(const QString &title)
{
    m_title->setText(title);
}

QString SettingRow::title() const
{
    return m_title->text();
}
QString SettingRow::detail() const
{
    return m_detail->isHidden() ? QString() : m_detail->text();
}
