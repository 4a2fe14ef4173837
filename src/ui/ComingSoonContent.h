#pragma once

#include "app/ModuleDescriptor.h"

#include <QWidget>

// The page of a module that is not ready: what it will do, as a short list.
class ComingSoonContent : public QWidget
{
    Q_OBJECT

public:
    explicit ComingSoonContent(const ModuleDescriptor &module, QWidget *parent = nullptr);

    QStringList rows() const { return m_rows; }

private:
    QStringList m_rows;
};
