#pragma once

#include <QWidget>

// A background material. Without a compositor's blur here it is the material's flat tint.
class VisualEffect : public QWidget
{
    Q_OBJECT

public:
    enum class Material
    {
        sidebar,
        windowBackground,
        popover
    };

    explicit VisualEffect(Material material = Material::sidebar, QWidget *parent = nullptr);
    void setMaterial(Material material);
    Material material() const { return m_material; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Material m_material;
};
