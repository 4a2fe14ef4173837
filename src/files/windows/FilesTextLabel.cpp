#include "files/windows/FilesTextLabel.h"

#include <QLabel>

QLabel *filesTextLabel(const QString &text, int pixels, bool semibold, bool secondary)
{
    auto *label = new QLabel(text);
    QFont font = label->font();
    font.setPixelSize(pixels);
    font.setWeight(semibold ? QFont::DemiBold : QFont::Normal);
    label->setFont(font);
    if (secondary) {
        QPalette palette = label->palette();
        QColor color = palette.color(QPalette::WindowText);
        color.setAlphaF(0.55);
        palette.setColor(QPalette::WindowText, color);
        label->setPalette(palette);
    }
    return label;
}
