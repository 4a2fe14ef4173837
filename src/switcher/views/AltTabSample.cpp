#include "switcher/views/AltTabSample.h"

#include "switcher/AltTabLayout.h"
#include "switcher/AltTabMock.h"
#include "switcher/views/AltTabCard.h"

#include <QPainter>

namespace {

// The text document, the minimised PDF and the hidden music application.
const QList<AltTabWindow> &sampleWindows()
{
    static const QList<AltTabWindow> windows{AltTabMock::windows().at(1), AltTabMock::windows().at(6),
                                             AltTabMock::windows().at(8)};
    return windows;
}

const QHash<quint32, QImage> &samplePictures()
{
    static const QHash<quint32, QImage> pictures = AltTabMock::thumbnails();
    return pictures;
}

constexpr double kSampleInset = AltTabLayout::margin - 4;

} // namespace

AltTabSample::AltTabSample(const AltTabOptions &options, QWidget *parent)
    : QWidget(parent)
    , m_options(options)
{
    setObjectName(QStringLiteral("altTabSample"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void AltTabSample::setOptions(const AltTabOptions &options)
{
    m_options = options;
    updateGeometry();
    update();
}

double AltTabSample::candidateWidth(int cards) const
{
    const QSizeF card = AltTabLayout::cardSize(m_options.previewSize, m_options.iconsOnly);
    return cards * card.width() + (cards - 1) * AltTabLayout::spacing + 2 * kSampleInset;
}

int AltTabSample::visibleCards() const
{
    for (int cards : {3, 2})
        if (candidateWidth(cards) <= width())
            return cards;
    return 1;
}

QSize AltTabSample::sizeHint() const
{
    const QSizeF card = AltTabLayout::cardSize(m_options.previewSize, m_options.iconsOnly);
    return QSizeF(candidateWidth(3), card.height() + 2 * kSampleInset).toSize();
}

QSize AltTabSample::minimumSizeHint() const
{
    const QSizeF card = AltTabLayout::cardSize(m_options.previewSize, m_options.iconsOnly);
    return QSizeF(candidateWidth(1), card.height() + 2 * kSampleInset).toSize();
}

void AltTabSample::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform | QPainter::TextAntialiasing);
    const bool dark = palette().color(QPalette::Window).lightness() < 128;
    const int cards = visibleCards();
    const QSizeF card = AltTabLayout::cardSize(m_options.previewSize, m_options.iconsOnly);
    const QSizeF ground(candidateWidth(cards), card.height() + 2 * kSampleInset);
    const QRectF groundRect((width() - ground.width()) / 2, (height() - ground.height()) / 2, ground.width(),
                            ground.height());
    QColor fill = dark ? QColor(Qt::white) : QColor(Qt::black);
    fill.setAlphaF(0.04f);
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawRoundedRect(groundRect, 16, 16);
    for (int i = 0; i < cards; ++i) {
        const AltTabWindow &w = sampleWindows().at(i);
        AltTabCard::Look look;
        look.window = w;
        look.icon = AltTabMock::icon(AltTabMock::styles().value(w.id));
        look.thumbnail = m_options.iconsOnly ? QImage() : samplePictures().value(w.id);
        look.selected = i == 0;
        look.size = card;
        look.iconsOnly = m_options.iconsOnly;
        look.dark = dark;
        const QRectF rect(groundRect.left() + kSampleInset + i * (card.width() + AltTabLayout::spacing),
                          groundRect.top() + kSampleInset, card.width(), card.height());
        AltTabCard::paint(p, rect, look);
    }
}
