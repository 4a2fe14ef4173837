#pragma once

#include <QObject>

// Quitting an application when its last window's close button is used.
class RedQuitService : public QObject
{
    Q_OBJECT

public:
    explicit RedQuitService(QObject *parent = nullptr);

    // Module "redquit" on or off; the service runs only when wanted and trusted for Accessibility.
    void setEnabled(bool enabled);
};
