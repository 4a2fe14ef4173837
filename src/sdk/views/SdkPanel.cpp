#include "sdk/views/SdkPanel.h"

#include <QLabel>
#include <QVBoxLayout>

SdkPanel::SdkPanel(EnvStore &, SdkStore &, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("sdkPanel"));
    auto *layout = new QVBoxLayout(this);
    auto *label = new QLabel(QStringLiteral("Bu sayfa henüz hazır değil"), this);
    label->setAlignment(Qt::AlignCenter);
    layout->addWidget(label);
}
