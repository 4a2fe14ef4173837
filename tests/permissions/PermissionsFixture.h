#pragma once

#include "PermissionsWorld.h"
#include "permissions/TCCEntry.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

// The permissions world plus helpers that build privacy databases with SQLite.
class PermissionsTest : public PermissionsWorldTest
{
protected:
    // The modern layout (auth_value, client_type, indirect object, last_modified) with the rows given
    // as SQL value tuples: (service, client, client_type, auth_value, indirect, last_modified).
    QString makeModernDatabase(const QString &path, const QStringList &rows);

    QString userDBPath() const;
    QString systemDBPath() const;

    // A queue that holds blocks until the test runs them, standing in for a background pool.
    struct HeldQueue
    {
        QList<std::function<void()>> blocks;
        std::function<void(std::function<void()>)> executor()
        {
            return [this](std::function<void()> fn) { blocks.append(std::move(fn)); };
        }
        void runAll()
        {
            while (!blocks.isEmpty())
                blocks.takeFirst()();
        }
    };
};

TCCEntry makeEntry(const QString &service, const QString &client, TCCAuth auth, int clientType = 0,
                   std::optional<QString> indirect = std::nullopt, TCCSource source = TCCSource::user);
