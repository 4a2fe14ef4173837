#pragma once

#include <QWidget>

class EnvStore;
class SdkStore;

// The SDK versions, shown as a tab of the environment page.
class SdkPanel : public QWidget
{
    Q_OBJECT

public:
    SdkPanel(EnvStore &env, SdkStore &store, QWidget *parent = nullptr);
};
