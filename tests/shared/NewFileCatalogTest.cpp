#include "../support/TempHome.h"

#include "platform/Workspace.h"
#include "shared/NewFileDetection.h"

#include <QSet>

#include <gtest/gtest.h>

TEST(NewFileCatalog, RowsAndLookup)
{
    const QList<NewFileType> &all = NewFileCatalog::all();
    ASSERT_EQ(all.size(), 19);
    EXPECT_EQ(all.at(0).fileName(), QStringLiteral("Yeni Klasör"));
    EXPECT_EQ(all.at(6).fileName(), QStringLiteral("Yeni Microsoft Excel Çalışma Sayfası.xlsx"));
    EXPECT_EQ(all.at(11).fileName(), QStringLiteral("yeni.py"));
    EXPECT_EQ(NewFileCatalog::type(QStringLiteral("key"))->title, QStringLiteral("Keynote Sunusu"));
    for (const char *miss : {"Key", " key", "key ", "code.SH", ""})
        EXPECT_FALSE(NewFileCatalog::type(QString::fromLatin1(miss)).has_value()) << miss;
    int executables = 0;
    for (const NewFileType &t : all)
        executables += t.executable;
    EXPECT_EQ(executables, 1);
    EXPECT_TRUE(NewFileCatalog::type(QStringLiteral("code.sh"))->executable);
    EXPECT_EQ(NewFileCatalog::type(QStringLiteral("rtf"))->content.data()->size(), 73);
    EXPECT_EQ(NewFileCatalog::type(QStringLiteral("html"))->content.data()->size(), 115);
    EXPECT_EQ(NewFileCatalog::type(QStringLiteral("html"))->content.data()->count('\n'), 10);
    EXPECT_EQ(NewFileCatalog::type(QStringLiteral("code.swift"))->content.data()->size(), 18);
    EXPECT_EQ(NewFileCatalog::type(QStringLiteral("pptx"))->apps.at(0).bundleID, QStringLiteral("com.microsoft.Powerpoint"));
    EXPECT_EQ(NewFileCatalog::type(QStringLiteral("code.css"))->apps, NewFileCatalog::codeEditors());
    EXPECT_FALSE(NewFileCatalog::type(QStringLiteral("pages"))->content.data().has_value());
    EXPECT_EQ(NewFileGroups::fromString(QStringLiteral("iwork")), NewFileGroup::iwork);
    EXPECT_FALSE(NewFileGroups::fromString(QStringLiteral("Office")).has_value());
    EXPECT_EQ(NewFileGroups::title(NewFileGroup::code), QStringLiteral("Kod"));
}

TEST(NewFileDetection, AsksEachBundleOnceAndPicksTheFirstEditor)
{
    int calls = 0;
    EXPECT_TRUE(NewFileDetection::detect({}, [&](const QString &) { return ++calls, true; }).isEmpty());
    EXPECT_EQ(calls, 0);

    struct Case { const char *label; QSet<QString> installed; int available; };
    QStringList asked;
    const auto run = [&asked](const QSet<QString> &installed) {
        asked.clear();
        return NewFileDetection::detect(NewFileCatalog::all(), [&](const QString &id) {
            asked.append(id);
            return installed.contains(id);
        });
    };

    const auto row = [](const QList<DetectedType> &found, const char *id) {
        for (const DetectedType &d : found)
            if (d.type.id == QLatin1String(id))
                return d;
        return DetectedType{};
    };
    const QList<DetectedType> none = run({});
    int available = 0;
    for (const DetectedType &d : none) {
        available += d.available;
        EXPECT_FALSE(d.app.has_value());
        // Only its own application makes an iWork file: without it the type is not offered.
        EXPECT_NE(d.type.group, NewFileGroup::iwork) << d.type.id.toStdString();
    }
    EXPECT_EQ(none.size(), NewFileCatalog::all().size() - 3);
    EXPECT_EQ(available, 5);
    // Every editor's desktop file IDs and bundle identifier, each asked once.
    QSet<QString> every;
    for (const NewFileType &type : NewFileCatalog::all())
        for (const AppRef &app : type.apps)
            for (const QString &id : app.ids())
                every.insert(id);
    EXPECT_TRUE(every.contains(QStringLiteral("code.desktop")));
    EXPECT_EQ(asked.size(), every.size());
    EXPECT_EQ(QSet<QString>(asked.begin(), asked.end()), every);

    const QList<DetectedType> libre = run({QStringLiteral("org.libreoffice.script")});
    for (const char *id : {"docx", "xlsx", "pptx"}) {
        EXPECT_TRUE(row(libre, id).available) << id;
        EXPECT_EQ(row(libre, id).app, QStringLiteral("LibreOffice")) << id;
    }
    EXPECT_EQ(asked.count(QStringLiteral("org.libreoffice.script")), 1);
    EXPECT_LT(asked.indexOf(QStringLiteral("org.libreoffice.script")),
              asked.indexOf(QStringLiteral("org.libreoffice.LibreOffice.calc.desktop"))); // during the Word row
    EXPECT_FALSE(row(libre, "code.py").available);

    const QList<DetectedType> editors = run({QStringLiteral("com.microsoft.VSCode"), QStringLiteral("dev.zed.Zed.desktop")});
    int code = 0;
    for (const DetectedType &d : editors)
        if (d.type.group == NewFileGroup::code) {
            ++code;
            EXPECT_EQ(d.app, QStringLiteral("VS Code")) << d.type.id.toStdString();
        }
    EXPECT_EQ(code, 8);

    // A code type none of whose editors is installed is still available when the desktop opens its
    // files (its own type or a parent such as plain text); an office type only by its own type.
    const QList<DetectedType> opened = NewFileDetection::detect(
        NewFileCatalog::all(), [](const QString &) { return false; },
        [](const QString &ext, NewFileGroup group) -> std::optional<QString> {
            if (group == NewFileGroup::code)
                return QStringLiteral("Vim");
            return ext == QLatin1String("docx") ? std::optional<QString>(QStringLiteral("AbiWord")) : std::nullopt;
        });
    EXPECT_EQ(row(opened, "code.py").app, QStringLiteral("Vim"));
    EXPECT_TRUE(row(opened, "code.json").available);
    EXPECT_EQ(row(opened, "docx").app, QStringLiteral("AbiWord"));
    EXPECT_FALSE(row(opened, "xlsx").available);
}

class WorkspaceApps : public TempHomeTest
{
};

TEST_F(WorkspaceApps, FindsBundlesByIdentifier)
{
    const auto plist = [](const char *id) -> QByteArray {
        return QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?><plist version=\"1.0\"><dict>"
                          "<key>CFBundleIdentifier</key><string>")
               + id + "</string></dict></plist>";
    };
    writeFile(root() + QStringLiteral("/Applications/LibreOffice.app/Contents/Info.plist"), plist("org.libreoffice.script"));
    writeFile(root() + QStringLiteral("/System/Applications/Utilities/Terminal.app/Contents/Info.plist"), plist("com.apple.Terminal"));
    writeFile(home() + QStringLiteral("/Applications/Zed.app/Contents/Info.plist"), plist("dev.zed.Zed"));
    writeFile(root() + QStringLiteral("/Applications/Broken.app/Contents/Info.plist"), "not a plist");

    Workspace &ws = Workspace::shared();
    EXPECT_EQ(ws.urlForApplication(QStringLiteral("org.libreoffice.script")),
              root() + QStringLiteral("/Applications/LibreOffice.app"));
    EXPECT_EQ(ws.urlForApplication(QStringLiteral("com.apple.Terminal")),
              root() + QStringLiteral("/System/Applications/Utilities/Terminal.app"));
    EXPECT_EQ(ws.urlForApplication(QStringLiteral("dev.zed.Zed")), home() + QStringLiteral("/Applications/Zed.app"));
    EXPECT_FALSE(ws.urlForApplication(QStringLiteral("org.LibreOffice.script")).has_value());
    EXPECT_FALSE(ws.urlForApplication(QString()).has_value());

    const QList<DetectedType> found = NewFileDetection::detect(NewFileCatalog::all(), [&](const QString &id) {
        return ws.urlForApplication(id).has_value();
    });
    EXPECT_EQ(found.at(5).app, QStringLiteral("LibreOffice"));
    EXPECT_EQ(found.at(8).app, QStringLiteral("Zed")); // the first code row: no iWork rows before it
}
