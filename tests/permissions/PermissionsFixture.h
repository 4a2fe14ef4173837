#pragma once

#include "../support/TempHome.h"
#include "permissions/TCCEntry.h"
#include "platform/Dispatch.h"
#include "platform/sim/SimDesktop.h"
#include "platform/sim/SimEventTaps.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

// A temporary home and system root, the manual clock on the main queue, a desktop of its own
// (Screen Recording not granted) and session event stream, the simulated privacy answers at their defaults,
// and helpers that build privacy databases with SQLite.
class PermissionsTest : public TempHomeTest
{
protected:
    void SetUp() override;
    void TearDown() override;

    // Creates (or adds to) a SQLite database by running the statements in order.
    QString makeDatabase(const QString &path, const QStringList &statements);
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

    Dispatch::ManualScheduler clock;
    SimDesktop desktop;
    SimEventTaps taps;
};

TCCEntry makeEntry(const QString &service, const QString &client, TCCAuth auth, int clientType = 0,
                   std::optional<QString> indirect = std::nullopt, TCCSource source = TCCSource::user);
