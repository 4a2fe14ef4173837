#include "../support/TempHome.h"
#include "ZipTestReader.h"

#include "platform/FileSystem.h"
#include "shared/NewFileFactory.h"
#include "shared/OOXML.h"
#include "shared/UniqueCreate.h"

#include <QDir>
#include <QFileInfo>

#include <sys/stat.h>

#include <gtest/gtest.h>

namespace {

NewFileType nffType(const char *id)
{
    return *NewFileCatalog::type(QString::fromLatin1(id));
}

int nffMode(const QString &path)
{
    struct stat st {};
    ::stat(QFile::encodeName(path).constData(), &st);
    return st.st_mode & 07777;
}

} // namespace

class NewFileFactoryTest : public TempHomeTest
{
protected:
    QString folder() const { return scratch() + QStringLiteral("/hedef"); }
    void SetUp() override
    {
        TempHomeTest::SetUp();
        QDir().mkpath(folder());
    }
    QString at(const QString &name) const { return folder() + QLatin1Char('/') + name; }
};

TEST_F(NewFileFactoryTest, TextFilesTakeFreeNames)
{
    const NewFileResult first = NewFileFactory::create(nffType("txt"), folder());
    ASSERT_TRUE(first.ok());
    EXPECT_EQ(first.path(), at(QStringLiteral("Yeni Metin Belgesi.txt")));
    EXPECT_EQ(QFileInfo(first.path()).size(), 0);
    EXPECT_EQ(NewFileFactory::create(nffType("txt"), folder()).path(), at(QStringLiteral("Yeni Metin Belgesi (2).txt")));
    ASSERT_TRUE(QFile::remove(first.path()));
    EXPECT_EQ(NewFileFactory::create(nffType("txt"), folder()).path(), at(QStringLiteral("Yeni Metin Belgesi.txt")));

    const NewFileResult script = NewFileFactory::create(nffType("code.sh"), folder());
    ASSERT_TRUE(script.ok());
    EXPECT_EQ(script.path(), at(QStringLiteral("yeni.sh")));
    EXPECT_EQ(nffMode(script.path()), 0755);
    EXPECT_EQ(*FileSystem::readAll(script.path()), QByteArray("#!/bin/sh\n\n"));
    EXPECT_EQ(QFileInfo(NewFileFactory::create(nffType("code.json"), folder()).path()).size(), 3);
    EXPECT_EQ(nffMode(at(QStringLiteral("yeni.json"))) & 0111, 0);
}

TEST_F(NewFileFactoryTest, FoldersAndOfficeDocuments)
{
    EXPECT_EQ(NewFileFactory::create(nffType("folder"), folder()).path(), at(QStringLiteral("Yeni Klasör")));
    EXPECT_EQ(NewFileFactory::create(nffType("folder"), folder()).path(), at(QStringLiteral("Yeni Klasör (2)")));
    EXPECT_TRUE(FileSystem::isDirectory(at(QStringLiteral("Yeni Klasör (2)"))));

    const NewFileResult word = NewFileFactory::create(nffType("docx"), folder());
    ASSERT_TRUE(word.ok());
    const QByteArray bytes = *FileSystem::readAll(word.path());
    EXPECT_EQ(bytes, OOXML::docx());
    EXPECT_TRUE(ZipTestReader::read(bytes, nullptr).has_value());
}

TEST_F(NewFileFactoryTest, IWorkNeedsABlankDocument)
{
    const NewFileType pages = nffType("pages");
    for (const std::optional<QString> &blank : {std::optional<QString>(), std::optional<QString>(scratch() + QStringLiteral("/yok.pages"))}) {
        const NewFileResult result = NewFileFactory::create(pages, folder(), blank);
        ASSERT_FALSE(result.ok());
        EXPECT_EQ(*result.error(), NewFileError::needsApp(QStringLiteral("com.apple.iWork.Pages")));
    }
    EXPECT_TRUE(QDir(folder()).isEmpty());

    // A package (a folder) is copied whole.
    const QString blank = scratch() + QStringLiteral("/Blank.pages");
    writeFile(blank + QStringLiteral("/Index/Document.iwa"), "iwa");
    writeFile(blank + QStringLiteral("/preview.jpg"), "jpg");
    const NewFileResult copy = NewFileFactory::create(pages, folder(), blank);
    ASSERT_TRUE(copy.ok());
    EXPECT_EQ(copy.path(), at(QStringLiteral("Yeni Pages Belgesi.pages")));
    EXPECT_EQ(*FileSystem::readAll(copy.path() + QStringLiteral("/Index/Document.iwa")), QByteArray("iwa"));
}

TEST_F(NewFileFactoryTest, MissingFolderOrAFileIsNotADirectory)
{
    const QString file = writeFile(scratch() + QStringLiteral("/dosya.txt"), "x");
    for (const QString &target : QStringList{file, scratch() + QStringLiteral("/yok")}) {
        const NewFileResult result = NewFileFactory::create(nffType("txt"), target);
        ASSERT_FALSE(result.ok());
        EXPECT_EQ(result.error()->localizedDescription(), QStringLiteral("Klasör bulunamadı: ") + target);
    }
    EXPECT_FALSE(FileSystem::exists(scratch() + QStringLiteral("/yok")));
}

TEST_F(NewFileFactoryTest, NeverReplacesAnItemWhenEveryNameIsTaken)
{
    // Names up to (9999) exist; (10000) exists too: nothing may be overwritten.
    QDir().mkpath(at(QStringLiteral("yeni.py")));
    for (int n = 2; n <= 10000; ++n)
        ASSERT_FALSE(FileSystem::createExclusive(at(QStringLiteral("yeni (%1).py").arg(n)), "kept"));
    for (const char *id : {"code.py"}) {
        const NewFileResult result = NewFileFactory::create(nffType(id), folder());
        ASSERT_FALSE(result.ok());
        EXPECT_EQ(result.error()->kind(), NewFileError::Kind::writeFailed);
    }
    EXPECT_EQ(*FileSystem::readAll(at(QStringLiteral("yeni (10000).py"))), QByteArray("kept"));
}

TEST_F(NewFileFactoryTest, AnItemThatAppearsMeanwhileIsKept)
{
    // Another process takes the chosen name between the check and the creation.
    int rounds = 0;
    const UniqueCreate::Outcome outcome = UniqueCreate::inFolder(
        folder(), QStringLiteral("Yeni Metin Belgesi"), QStringLiteral("txt"), [&](const QString &path) {
            if (rounds++ == 0)
                FileSystem::createExclusive(path, "başkasının");
            return FileSystem::createExclusive(path, "bizim");
        });
    ASSERT_FALSE(outcome.error.has_value());
    EXPECT_EQ(rounds, 2);
    EXPECT_EQ(outcome.path, at(QStringLiteral("Yeni Metin Belgesi (2).txt")));
    EXPECT_EQ(*FileSystem::readAll(at(QStringLiteral("Yeni Metin Belgesi.txt"))), QByteArray("başkasının"));
}
