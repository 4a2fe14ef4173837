#pragma once

#include <QString>
#include <QStringList>

// What the engines need of the file-manager windows, which live in the widget layer: the shell
// hands the windowed program's registry to those that open and close windows.
class FileWindowRegistry
{
public:
    virtual ~FileWindowRegistry() = default;

    // A new file-manager window at the start folder.
    virtual void openNew() = 0;
    // A new window at `folder` with `selection` selected (items directly in that folder).
    virtual void open(const QString &folder, const QStringList &selection) = 0;
    virtual void closeAll() = 0;
    virtual bool hasWindows() const = 0;
    virtual int count() const = 0;
};
