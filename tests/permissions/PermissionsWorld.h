#pragma once

#include "../support/TempHome.h"
#include "platform/Dispatch.h"
#include "platform/PrivacyAccess.h"
#include "platform/SystemSettings.h"
#include "platform/sim/SimDesktop.h"
#include "platform/sim/SimEventTaps.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>
#include <sqlite3.h>

// What every permissions test runs in: a temporary home and system root, the manual clock on the
// main queue, a desktop of its own (Screen Recording not granted) and session event stream, and the
// simulated privacy answers at their defaults. Shared by the model and the page suites.
class PermissionsWorldTest : public TempHomeTest
{
protected:
    void SetUp() override
    {
        TempHomeTest::SetUp();
        PrivacyAccess::reset();
        SystemSettings::reset();
        desktop.setScreenCaptureAllowed(false);
        Desktop::setShared(&desktop);
        SessionEventStream::setShared(&taps);
        Dispatch::setMain(&clock);
    }

    void TearDown() override
    {
        Dispatch::setMain(nullptr);
        Desktop::setShared(nullptr);
        SessionEventStream::setShared(nullptr);
        PrivacyAccess::reset();
        TempHomeTest::TearDown();
    }

    // Creates (or adds to) a SQLite database by running the statements in order.
    QString makeDatabase(const QString &path, const QStringList &statements)
    {
        QDir().mkpath(QFileInfo(path).absolutePath());
        sqlite3 *db = nullptr;
        EXPECT_EQ(sqlite3_open(QFile::encodeName(path).constData(), &db), SQLITE_OK);
        // One transaction: fixtures with thousands of rows stay quick.
        for (const QString &sql :
             QStringList{QStringLiteral("BEGIN")} + statements + QStringList{QStringLiteral("COMMIT")}) {
            char *error = nullptr;
            const int rc = sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, &error);
            EXPECT_EQ(rc, SQLITE_OK) << qPrintable(sql) << ": " << (error ? error : "");
            sqlite3_free(error);
        }
        sqlite3_close(db);
        return path;
    }

    Dispatch::ManualScheduler clock;
    SimDesktop desktop;
    SimEventTaps taps;
};
