// GSettings keys read from the compiled schemas and dconf's user database, judged by the real
// gsettings reading the same files through dconf (glib-compile-schemas and `dconf compile` make
// them as the system's packages and dconf's service do).
#include "platform/GSettingsFiles.h"

#include "TempHome.h"

#include <QDir>
#include <QFile>
#include <QProcess>

#include <gtest/gtest.h>

namespace {

using GSettingsFiles::State;

class GSettingsFilesTest : public TempHomeTest
{
protected:
    void SetUp() override
    {
        TempHomeTest::SetUp();
        base = scratch() + QStringLiteral("/gsettings");
        places.schemaFolders = {base + QStringLiteral("/first"), base + QStringLiteral("/second")};
        places.userDatabase = base + QStringLiteral("/config/dconf/user");
        places.profiles = {base + QStringLiteral("/etc/dconf/profile/user")};
        places.moduleFiles = {base + QStringLiteral("/modules/libdconfsettings.so")};
        writeFile(places.moduleFiles.first(), {});
    }

    // A schema with boolean keys of the given defaults, and others, compiled into `folder`.
    void compileSchemas(const QString &folder, const QByteArray &xml, const QByteArray &override = {})
    {
        writeFile(folder + QStringLiteral("/test.gschema.xml"), "<schemalist>" + xml + "</schemalist>\n");
        if (!override.isEmpty())
            writeFile(folder + QStringLiteral("/10_test.gschema.override"), override);
        QString out;
        ASSERT_EQ(run(TestSupport::hostProgram(QStringLiteral("glib-compile-schemas")), {folder}, {}, &out),
                  0)
            << out.toStdString();
    }

    // dconf's database of the user's values, from a key file as `dconf compile` takes it.
    void compileUserValues(const QByteArray &keyFile)
    {
        const QString source = base + QStringLiteral("/keyfile");
        writeFile(source + QStringLiteral("/00"), keyFile);
        QDir().mkpath(base + QStringLiteral("/config/dconf"));
        const QString dconf = TestSupport::hostProgram(QStringLiteral("dconf"));
        ASSERT_FALSE(dconf.isEmpty()) << "dconf (dconf-cli) is not installed";
        QString out;
        ASSERT_EQ(run(dconf, {QStringLiteral("compile"), places.userDatabase, source}, {}, &out), 0)
            << out.toStdString();
    }

    // What gsettings says, through dconf, of the same files.
    QString gsettings(const QString &schema, const QString &key)
    {
        QProcessEnvironment env;
        env.insert(QStringLiteral("HOME"), home());
        env.insert(QStringLiteral("GSETTINGS_SCHEMA_DIR"), places.schemaFolders.join(u':'));
        env.insert(QStringLiteral("XDG_DATA_HOME"), base + QStringLiteral("/nodata"));
        env.insert(QStringLiteral("XDG_DATA_DIRS"), base + QStringLiteral("/nodata"));
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), base + QStringLiteral("/config"));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), base + QStringLiteral("/run"));
        env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QStringLiteral("disabled:"));
        env.insert(QStringLiteral("GSETTINGS_BACKEND"), QStringLiteral("dconf"));
        QString out;
        run(TestSupport::hostProgram(QStringLiteral("gsettings")), {QStringLiteral("get"), schema, key}, env,
            &out);
        return out.trimmed();
    }

    static int run(const QString &program, const QStringList &args, const QProcessEnvironment &env,
                   QString *out)
    {
        QProcess process;
        if (!env.isEmpty())
            process.setProcessEnvironment(env);
        process.setProcessChannelMode(QProcess::SeparateChannels);
        process.start(program, args);
        if (!process.waitForFinished(30000))
            return -1;
        *out = QString::fromUtf8(process.readAllStandardOutput().left(64 * 1024));
        if (process.exitCode() != 0)
            *out += QString::fromUtf8(process.readAllStandardError().left(64 * 1024));
        return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    }

    // Ours against gsettings: the value it prints, or nothing where it fails.
    void expectAsGsettings(const char *schema, const char *key, State state, bool value = false)
    {
        const GSettingsFiles::Bool ours =
            GSettingsFiles::readBool(places, QLatin1String(schema), QLatin1String(key));
        const QString theirs = gsettings(QLatin1String(schema), QLatin1String(key));
        EXPECT_EQ(ours.state, state) << schema << ' ' << key << ": gsettings " << theirs.toStdString();
        if (state == State::value) {
            EXPECT_EQ(ours.value, value) << schema << ' ' << key;
            EXPECT_EQ(theirs, value ? QStringLiteral("true") : QStringLiteral("false"))
                << schema << ' ' << key;
        } else if (state == State::absent) {
            EXPECT_NE(theirs, QStringLiteral("true")) << schema << ' ' << key;
            EXPECT_NE(theirs, QStringLiteral("false")) << schema << ' ' << key;
        }
    }

    QString base;
    GSettingsFiles::Places places;
};

const QByteArray kSchemas =
    "<schema id=\"org.example.files\" path=\"/org/example/files/\">"
    "<key name=\"show-hidden\" type=\"b\"><default>false</default></key>"
    "<key name=\"sort-first\" type=\"b\"><default>true</default></key>"
    "<key name=\"hidden-too\" type=\"b\"><default>true</default></key>"
    "<key name=\"typed-wrong\" type=\"b\"><default>true</default></key>"
    "<key name=\"overridden\" type=\"b\"><default>false</default></key>"
    "<key name=\"mode\" type=\"s\"><default>'icons'</default></key>"
    "</schema>"
    "<schema id=\"org.example.deep.settings.chooser\" path=\"/org/example/deep/settings/chooser/\">"
    "<key name=\"show-hidden\" type=\"b\"><default>false</default></key></schema>"
    "<schema id=\"org.example.moving\"><key name=\"show-hidden\" "
    "type=\"b\"><default>true</default></key></schema>";

TEST_F(GSettingsFilesTest, ValuesAreWhatGsettingsReadsThroughDconf)
{
    compileSchemas(places.schemaFolders[0], kSchemas, "[org.example.files]\noverridden=true\n");
    // The same schema further down, with another default: the first folder's is the one.
    compileSchemas(places.schemaFolders[1],
                   "<schema id=\"org.example.files\" path=\"/org/example/files/\">"
                   "<key name=\"show-hidden\" type=\"b\"><default>true</default></key></schema>"
                   "<schema id=\"org.example.second\" path=\"/org/example/second/\">"
                   "<key name=\"on\" type=\"b\"><default>true</default></key></schema>");
    // Before the user has set anything: the schemas' defaults.
    expectAsGsettings("org.example.files", "show-hidden", State::value, false);
    expectAsGsettings("org.example.files", "overridden", State::value, true);

    compileUserValues("[org/example/files]\nshow-hidden=true\nsort-first=false\ntyped-wrong='yes'\n\n"
                      "[org/example/deep/settings/chooser]\nshow-hidden=true\n\n"
                      "[org/example/second]\non=false\n");
    const struct
    {
        const char *schema;
        const char *key;
        State state;
        bool value;
    } cases[] = {
        {"org.example.files", "show-hidden", State::value, true},
        {"org.example.files", "sort-first", State::value, false},
        {"org.example.files", "hidden-too", State::value, true},  // not set: the default
        {"org.example.files", "typed-wrong", State::value, true}, // a string where a boolean belongs
        {"org.example.files", "overridden", State::value, true},  // the vendor's default
        {"org.example.deep.settings.chooser", "show-hidden", State::value, true},
        {"org.example.second", "on", State::value, false},
        {"org.example.files", "no-such-key", State::absent, false},
        {"org.example.missing", "show-hidden", State::absent, false},
    };
    for (const auto &c : cases)
        expectAsGsettings(c.schema, c.key, c.state, c.value);
}

TEST_F(GSettingsFilesTest, WhatTheFilesDoNotSettleIsLeftToTheTool)
{
    compileSchemas(places.schemaFolders[0], kSchemas);
    compileUserValues("[org/example/files]\nshow-hidden=true\n");
    const auto read = [&] {
        return GSettingsFiles::readBool(places, QStringLiteral("org.example.files"),
                                        QStringLiteral("show-hidden"));
    };
    ASSERT_EQ(read().state, State::value);
    // A relocatable schema, a key of another type.
    EXPECT_EQ(
        GSettingsFiles::readBool(places, QStringLiteral("org.example.moving"), QStringLiteral("show-hidden"))
            .state,
        State::unknown);
    EXPECT_EQ(
        GSettingsFiles::readBool(places, QStringLiteral("org.example.files"), QStringLiteral("mode")).state,
        State::unknown);

    // Another backend; no dconf backend for GIO to load; a dconf profile (system databases, locks).
    GSettingsFiles::Places other = places;
    other.backend = QStringLiteral("keyfile");
    EXPECT_EQ(
        GSettingsFiles::readBool(other, QStringLiteral("org.example.files"), QStringLiteral("show-hidden"))
            .state,
        State::unknown);
    other = places;
    other.backend = QStringLiteral("dconf");
    EXPECT_EQ(
        GSettingsFiles::readBool(other, QStringLiteral("org.example.files"), QStringLiteral("show-hidden"))
            .state,
        State::value);
    other.moduleFiles = {base + QStringLiteral("/elsewhere/libdconfsettings.so")};
    EXPECT_EQ(
        GSettingsFiles::readBool(other, QStringLiteral("org.example.files"), QStringLiteral("show-hidden"))
            .state,
        State::unknown);
    writeFile(places.profiles.first(), "user-db:user\nsystem-db:local\n");
    EXPECT_EQ(read().state, State::unknown);
    QFile::remove(places.profiles.first());

    // A database in the other byte order, or not a database.
    QFile file(places.userDatabase);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray whole = file.readAll();
    file.close();
    QByteArray swapped = whole;
    swapped.replace(0, 8, "raVGtnai");
    writeFile(places.userDatabase, swapped);
    EXPECT_EQ(read().state, State::unknown);
    writeFile(places.userDatabase, "[org/example/files]\nshow-hidden=true\n");
    EXPECT_EQ(read().state, State::unknown);
    // A folder where the database belongs is not read as one.
    QFile::remove(places.userDatabase);
    ASSERT_TRUE(QDir().mkpath(places.userDatabase));
    EXPECT_EQ(read().state, State::unknown);
}

// Databases cut short anywhere, or with any one byte changed: never read outside themselves (the
// sanitizers' run tells), and a damaged user database never makes the schema's key absent.
TEST_F(GSettingsFilesTest, DamagedDatabasesNeverReadOutsideThemselves)
{
    compileSchemas(places.schemaFolders[0], kSchemas);
    compileUserValues("[org/example/files]\nshow-hidden=true\nsort-first=false\n\n"
                      "[org/example/deep/settings/chooser]\nshow-hidden=true\n");
    const auto bytes = [](const QString &path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    const QByteArray user = bytes(places.userDatabase);
    const QString schemaPath = places.schemaFolders[0] + QStringLiteral("/gschemas.compiled");
    const QByteArray schemas = bytes(schemaPath);
    ASSERT_FALSE(user.isEmpty());
    ASSERT_FALSE(schemas.isEmpty());
    const auto read = [&] {
        return GSettingsFiles::readBool(places, QStringLiteral("org.example.deep.settings.chooser"),
                                        QStringLiteral("show-hidden"));
    };
    for (qsizetype at = 0; at < user.size(); ++at) {
        writeFile(places.userDatabase, user.first(at));
        EXPECT_NE(read().state, State::absent) << "cut at " << at;
        QByteArray changed = user;
        changed[at] = char(changed[at] ^ 0xa5);
        writeFile(places.userDatabase, changed);
        EXPECT_NE(read().state, State::absent) << "changed at " << at;
    }
    writeFile(places.userDatabase, user);
    for (qsizetype at = 0; at < schemas.size(); ++at) {
        writeFile(schemaPath, schemas.first(at));
        read();
        QByteArray changed = schemas;
        changed[at] = char(changed[at] ^ 0xa5);
        writeFile(schemaPath, changed);
        read();
    }
    writeFile(schemaPath, schemas);
    EXPECT_EQ(read().state, State::value);
    EXPECT_TRUE(read().value);
}

} // namespace
