#include "ui/ConflictNotice.h"

#include "ui/KitLabel.h"
#include "ui/Symbols.h"
#include "ui/SystemColor.h"

#include <QBoxLayout>

ConflictNotice::ConflictNotice(const QStringList &apps, const QString &what, QWidget *parent)
    : Panel(18, parent)
{
    setObjectName(QStringLiteral("conflictNotice"));
    auto *row = new QHBoxLayout;
    row->setSpacing(16);
    auto *image = new QLabel;
    image->setFixedWidth(28);
    image->setAlignment(Qt::AlignCenter);
    image->setPixmap(Symbols::pixmap(QStringLiteral("exclamationmark.triangle.fill"), SystemColor::yellow(),
                                     20, devicePixelRatioF()));
    row->addWidget(image);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(3);
    m_headline = new KitLabel;
    m_headline->points(13, QFont::DemiBold);
    m_headline->setObjectName(QStringLiteral("conflictHeadline"));
    m_explanation = new KitLabel(explanation(what));
    m_explanation->points(11.5).tone(KitLabel::Tone::secondary).wrap();
    m_explanation->setObjectName(QStringLiteral("conflictExplanation"));
    texts->addWidget(m_headline);
    texts->addWidget(m_explanation);
    row->addLayout(texts, 1);
    body()->addLayout(row);
    setApps(apps);
}

void ConflictNotice::setApps(const QStringList &apps)
{
    m_headline->setText(headline(apps));
}

QString ConflictNotice::headline(const QStringList &apps)
{
    return apps.join(QStringLiteral(", ")) + QStringLiteral(" açık");
}

QString ConflictNotice::explanation(const QString &what)
{
    return what +
           QStringLiteral(
               " aynı anda iki uygulamada açıkken birbirini bozar; çakışmayı önlemek için birini kapatın.");
}

QString ConflictNotice::headlineText() const
{
    return m_headline->text();
}
QString ConflictNotice::explanationText() const
{
    return m_explanation->text();
}
