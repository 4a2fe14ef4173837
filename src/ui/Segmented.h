#pragma once

#include <QStringList>
#include <QWidget>

class QButtonGroup;

// A segmented picker of the kit: mutually exclusive buttons in one framed strip, the chosen one
// filled with the accent colour and lettered white, the same on every page, light and dark.
class Segmented : public QWidget
{
    Q_OBJECT

public:
    // One checkable button per title, added to `group` with its index as id.
    Segmented(QButtonGroup *group, const QStringList &titles, QWidget *parent = nullptr);

protected:
    void changeEvent(QEvent *event) override;

private:
    void restyle();
};
