#pragma once

#include <QImage>
#include <QWidget>

// A client's icon: its image stretched to the frame, or a faint rounded square with "terminal"
// for a tool given by its path and "app.dashed" for an application.
class AppIcon : public QWidget
{
    Q_OBJECT

public:
    AppIcon(const QImage &image, bool isTool, int size, QWidget *parent = nullptr);

    bool hasImage() const { return !m_image.isNull(); }
    // The symbol drawn without an image; empty with one.
    QString placeholderSymbol() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QImage m_image;
    bool m_isTool;
};
