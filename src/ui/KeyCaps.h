#pragma once

#include <QStringList>
#include <QWidget>

// A strip of key caps, one per text, in the order given ("⌃", "⇧", "esc").
class KeyCaps : public QWidget
{
    Q_OBJECT

public:
    explicit KeyCaps(const QStringList &keys = {}, bool small = false, QWidget *parent = nullptr);

    void setKeys(const QStringList &keys);
    QStringList keys() const { return m_keys; }
    bool isSmall() const { return m_small; }

    // The frame of each cap, in widget coordinates (the shadow below is not part of it).
    QList<QRectF> capRects() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    QStringList m_keys;
    bool m_small = false;
};
