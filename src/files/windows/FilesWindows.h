#pragma once

#include "files/engine/FileWindowRegistry.h"

#include <QObject>

// The registry of open file-manager windows, one per process.
class FilesWindows : public QObject, public FileWindowRegistry
{
    Q_OBJECT

public:
    static FilesWindows &shared();

    void openNew() override;
    void closeAll() override;
    bool hasWindows() const override;

private:
    FilesWindows() = default;
};
