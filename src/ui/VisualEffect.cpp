#include "ui/VisualEffect.h"

#include "ui/SystemColor.h"

#include <QPainter>

VisualEffect::VisualEffect(Material material, QWidget *parent) : QWidget(parent), m_material(material) {}

void VisualEffect::setMaterial(Material material)
{
    m_material = material;
    update();
}

void VisualEffect::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    switch (m_material) {
    case Material::sidebar:
        p.fillRect(rect(), SystemColor::sidebarMaterial());
        break;
    case Material::windowBackground:
        p.fillRect(rect(), SystemColor::windowBackground());
        break;
    case Material::popover:
        p.fillRect(rect(), SystemColor::controlBackground());
        break;
    }
}
