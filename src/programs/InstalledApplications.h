#pragma once

#include "platform/ApplicationFolders.h"

#include <QString>

// What the programs store asks the workspace: whether an application with a bundle identifier is
// installed (the orphan scan keeps the leftovers of such an application). Asked on the store's
// queue. The windowed program answers through its workspace; a command-line run, which has none,
// reads the application folders itself.
class InstalledApplications
{
public:
    virtual ~InstalledApplications() = default;
    virtual bool has(const QString &bundleID) const = 0;
};

// The workspace's own answer, read from the application folders.
class FolderApplications final : public InstalledApplications
{
public:
    bool has(const QString &bundleID) const override
    {
        return ApplicationFolders::find(ApplicationFolders::bundles(ApplicationFolders::standard()), bundleID)
            .has_value();
    }
};
