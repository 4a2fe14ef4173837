#pragma once

#include "../support/TempHome.h"

#include "platform/Workspace.h"
#include "shared/ContextMenuConfig.h"
#include "shared/UserTemplates.h"

#include <QDir>
#include <QFile>

// A home with a ContextMenu.json, templates and fake application bundles, and a work folder.
class FinderFixture : public TempHomeTest
{
protected:
    void SetUp() override
    {
        TempHomeTest::SetUp();
        QDir().mkpath(work());
        // The extension's last fallback for the application's folder lies under TMPDIR: a copy of
        // the program running on this machine must not answer in the test's place.
        m_hadTemporary = qEnvironmentVariableIsSet("TMPDIR");
        m_temporary = qgetenv("TMPDIR");
        const QString temporary = root() + QStringLiteral("/tmp");
        QDir().mkpath(temporary);
        qputenv("TMPDIR", QFile::encodeName(temporary));
    }
    void TearDown() override
    {
        if (!m_hadTemporary)
            qunsetenv("TMPDIR");
        else
            qputenv("TMPDIR", m_temporary);
        TempHomeTest::TearDown();
    }

    // The extension's workspace: icons, applications and the hand-off of its URLs.
    Workspace workspace;

    QString work() const { return home() + QStringLiteral("/İş"); }
    QString support() const { return ContextMenuConfig::supportDirectory(home()); }

    void writeConfig(const ContextMenuConfig &config)
    {
        ASSERT_FALSE(config.save(support()).has_value());
    }

    void addTemplate(const QString &name) { writeFile(UserTemplates::directory(home()) + QLatin1Char('/') + name, "şablon"); }

    // An application bundle in ~/Applications declaring the extensions at a handler rank.
    QString addApp(const QString &name, const QString &bundleID, const QStringList &exts, const QString &rank = QString())
    {
        QByteArray types;
        if (!exts.isEmpty()) {
            types += "<key>CFBundleDocumentTypes</key><array><dict><key>CFBundleTypeExtensions</key><array>";
            for (const QString &e : exts)
                types += "<string>" + e.toUtf8() + "</string>";
            types += "</array>";
            if (!rank.isEmpty())
                types += "<key>LSHandlerRank</key><string>" + rank.toUtf8() + "</string>";
            types += "</dict></array>";
        }
        const QString path = home() + QStringLiteral("/Applications/") + name + QStringLiteral(".app");
        writeFile(path + QStringLiteral("/Contents/Info.plist"),
                  "<?xml version=\"1.0\" encoding=\"UTF-8\"?><plist version=\"1.0\"><dict><key>CFBundleIdentifier</key><string>"
                      + bundleID.toUtf8() + "</string>" + types + "</dict></plist>");
        return path;
    }

    static ContextMenuConfig fixtureConfig()
    {
        ContextMenuConfig config;
        config.newEntries = {
            {QStringLiteral("folder"), QStringLiteral("Klasör"), QStringLiteral("folder"), QStringLiteral("folder"), false},
            {QStringLiteral("txt"), QStringLiteral("Metin Belgesi"), QStringLiteral("doc.text"), QStringLiteral("txt"), false},
            {QStringLiteral("docx"), QStringLiteral("Microsoft Word Belgesi"), QStringLiteral("doc.text.fill"), QStringLiteral("docx"), true},
        };
        config.cutPaths = {QStringLiteral("/tmp/a"), QStringLiteral("/tmp/b"), QStringLiteral("/tmp/c")};
        config.vscodePath = QStringLiteral("/Applications/Visual Studio Code.app");
        config.terminalName = QStringLiteral("iTerm");
        return config;
    }

private:
    bool m_hadTemporary = false;
    QByteArray m_temporary;
};
