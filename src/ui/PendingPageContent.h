#pragma once

#include "app/ModuleDescriptor.h"

#include <QWidget>

// The page area of a ready module whose own page is not part of this build: says so plainly
// instead of showing controls that would do nothing.
class PendingPageContent : public QWidget
{
    Q_OBJECT

public:
    explicit PendingPageContent(const ModuleDescriptor &module, QWidget *parent = nullptr);

    static QString headingText();
    static QString messageFor(const ModuleDescriptor &module);
};
