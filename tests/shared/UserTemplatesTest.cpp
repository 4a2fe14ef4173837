#include "../support/TempHome.h"

#include "platform/FileSystem.h"
#include "shared/UserTemplates.h"

#include <QDir>

#include <gtest/gtest.h>

class UserTemplatesTest : public TempHomeTest
{
protected:
    QString templates() const { return UserTemplates::directory(home()); }
    QString target() const { return scratch() + QStringLiteral("/hedef"); }
    void SetUp() override
    {
        TempHomeTest::SetUp();
        QDir().mkpath(target());
    }
    static QStringList names(const QList<UserTemplate> &list)
    {
        QStringList out;
        for (const UserTemplate &t : list)
            out.append(t.fileName);
        return out;
    }
};

TEST_F(UserTemplatesTest, ListsInTurkishNumericOrder)
{
    EXPECT_EQ(templates(), home() + QStringLiteral("/.local/share/tessaran/Templates"));
    EXPECT_TRUE(UserTemplates::list(templates()).isEmpty()); // missing folder
    for (const char *name : {".DS_Store", "b.txt", "A.txt", "Şablon 10.docx", "Şablon 2.docx", "sablon.txt",
                             "çizelge.xlsx", "cetvel.txt", "dilekçe.docx", "ırmak.txt", "ilan.txt", "Klasör Şablonu/x"})
        writeFile(templates() + QLatin1Char('/') + QString::fromUtf8(name), "x");
    EXPECT_EQ(names(UserTemplates::list(templates())),
              (QStringList{"A.txt", "b.txt", "cetvel.txt", "çizelge.xlsx", "dilekçe.docx", "ırmak.txt", "ilan.txt",
                           "Klasör Şablonu", "sablon.txt", "Şablon 2.docx", "Şablon 10.docx"}));
    const UserTemplate t{QStringLiteral("Teklif.docx")};
    EXPECT_EQ(t.title(), QStringLiteral("Teklif"));
    EXPECT_EQ(t.ext(), QStringLiteral("docx"));
}

TEST_F(UserTemplatesTest, InstantiatesUnderAFreeName)
{
    writeFile(templates() + QStringLiteral("/Teklif.docx"), "teklif");
    writeFile(target() + QStringLiteral("/Teklif.docx"), "eski");
    const NewFileResult copy = UserTemplates::instantiate(QStringLiteral("Teklif.docx"), target(), templates());
    ASSERT_TRUE(copy.ok()) << copy.error()->localizedDescription().toStdString();
    EXPECT_EQ(copy.path(), target() + QStringLiteral("/Teklif (2).docx"));
    EXPECT_EQ(*FileSystem::readAll(copy.path()), QByteArray("teklif"));
    EXPECT_EQ(*FileSystem::readAll(target() + QStringLiteral("/Teklif.docx")), QByteArray("eski"));

    const NewFileResult missing = UserTemplates::instantiate(QStringLiteral("Yok.txt"), target(), templates());
    ASSERT_FALSE(missing.ok());
    EXPECT_EQ(missing.error()->kind(), NewFileError::Kind::writeFailed);
    EXPECT_FALSE(FileSystem::exists(target() + QStringLiteral("/Yok.txt")));

    const NewFileResult noFolder = UserTemplates::instantiate(QStringLiteral("Teklif.docx"), target() + QStringLiteral("/yok"), templates());
    EXPECT_EQ(*noFolder.error(), NewFileError::notADirectory(target() + QStringLiteral("/yok")));
}

TEST_F(UserTemplatesTest, NamesThatLeaveTheFolderCreateNothing)
{
    writeFile(templates() + QStringLiteral("/iyi.txt"), "x");
    writeFile(home() + QStringLiteral("/.local/share/secret.txt"), "gizli");
    writeFile(home() + QStringLiteral("/.local/share/tessaran/.hidden"), "gizli");
    const char *escapes[] = {"../../secret.txt", "../.hidden", "..", ".", "", "/etc/passwd", "a/../iyi.txt",
                             ".hidden", "../Templates/iyi.txt"};
    for (const char *name : escapes) {
        const NewFileResult result = UserTemplates::instantiate(QString::fromUtf8(name), target(), templates());
        EXPECT_FALSE(result.ok()) << name;
        EXPECT_TRUE(QDir(target()).isEmpty()) << name;
    }
    EXPECT_FALSE(UserTemplates::isPlainName(QStringLiteral("a") + QChar(0) + QStringLiteral("b")));
    EXPECT_TRUE(UserTemplates::isPlainName(QStringLiteral("Şablon 2.docx")));
    EXPECT_TRUE(UserTemplates::instantiate(QStringLiteral("iyi.txt"), target(), templates()).ok());
}

TEST_F(UserTemplatesTest, ImportsUnderTheNextFreeName)
{
    const QString source = writeFile(scratch() + QStringLiteral("/kaynak/Fatura.xlsx"), "fatura");
    const UserTemplates::Imported first = UserTemplates::add(source, templates());
    ASSERT_FALSE(first.error.has_value());
    EXPECT_EQ(first.fileName, QStringLiteral("Fatura.xlsx"));
    const UserTemplates::Imported second = UserTemplates::add(source, templates());
    EXPECT_EQ(second.fileName, QStringLiteral("Fatura (2).xlsx"));
    EXPECT_EQ(*FileSystem::readAll(templates() + QStringLiteral("/Fatura (2).xlsx")), QByteArray("fatura"));
    EXPECT_TRUE(UserTemplates::add(scratch() + QStringLiteral("/yok.txt"), templates()).error.has_value());
}

TEST(UserTemplateNames, RenameRules)
{
    struct Case { const char *title; const char *current; std::optional<QString> result; };
    const Case cases[] = {
        {"  Yeni ad \n", "Eski.pptx", QStringLiteral("Yeni ad.pptx")},
        {"Yeni ad", "Notlar", QStringLiteral("Yeni ad")},
        {"Fatura.docx", "Eski.docx", QStringLiteral("Fatura.docx.docx")},
        {"   ", "Eski.docx", std::nullopt},
        {".gizli", "Eski.docx", std::nullopt},
        {"a/b", "Eski.docx", std::nullopt},
        {"a:b", "Eski.docx", std::nullopt},
    };
    for (const Case &c : cases)
        EXPECT_EQ(UserTemplates::newFileName(QString::fromUtf8(c.title), QString::fromUtf8(c.current)), c.result) << c.title;
}
