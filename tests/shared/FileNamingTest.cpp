#include "shared/FileNaming.h"
#include "shared/NewFileError.h"

#include <QSet>

#include <gtest/gtest.h>

TEST(FileNaming, SplitsStemAndExtension)
{
    struct Case { QString name; QString stem; std::optional<QString> ext; };
    const Case cases[] = {
        {QStringLiteral("Rapor.docx"), QStringLiteral("Rapor"), QStringLiteral("docx")},
        {QStringLiteral("arşiv.tar.gz"), QStringLiteral("arşiv.tar"), QStringLiteral("gz")},
        {QStringLiteral("README"), QStringLiteral("README"), std::nullopt},
        {QStringLiteral(".bashrc"), QStringLiteral(".bashrc"), std::nullopt},
        {QStringLiteral("notlar."), QStringLiteral("notlar."), std::nullopt},
        {QStringLiteral(".config.json"), QStringLiteral(".config"), QStringLiteral("json")},
        {QStringLiteral("a.b/README"), QStringLiteral("a.b/README"), std::nullopt},
        {QString(), QString(), std::nullopt},
    };
    for (const Case &c : cases) {
        const FileNaming::Parts parts = FileNaming::split(c.name);
        EXPECT_EQ(parts.stem, c.stem) << c.name.toStdString();
        EXPECT_EQ(parts.ext, c.ext) << c.name.toStdString();
    }
}

TEST(FileNaming, PicksTheFirstFreeCandidate)
{
    const auto takenBy = [](QSet<QString> taken) {
        return [taken](const QString &name) { return taken.contains(name); };
    };
    const std::optional<QString> txt = QStringLiteral("txt");
    const QString base = QStringLiteral("Yeni Metin Belgesi");
    EXPECT_EQ(FileNaming::uniqueName(base, txt, takenBy({})), QStringLiteral("Yeni Metin Belgesi.txt"));
    EXPECT_EQ(FileNaming::uniqueName(base, txt, takenBy({QStringLiteral("Yeni Metin Belgesi.txt")})),
              QStringLiteral("Yeni Metin Belgesi (2).txt"));
    EXPECT_EQ(FileNaming::uniqueName(base, txt,
                                     takenBy({QStringLiteral("Yeni Metin Belgesi.txt"),
                                              QStringLiteral("Yeni Metin Belgesi (2).txt")})),
              QStringLiteral("Yeni Metin Belgesi (3).txt"));
    // Only a numbered name taken: the plain one is free.
    EXPECT_EQ(FileNaming::uniqueName(base, txt, takenBy({QStringLiteral("Yeni Metin Belgesi (2).txt")})),
              QStringLiteral("Yeni Metin Belgesi.txt"));
    EXPECT_EQ(FileNaming::uniqueName(QStringLiteral("Yeni Klasör"), std::nullopt, takenBy({QStringLiteral("Yeni Klasör"), QStringLiteral("Yeni Klasör (2)")})),
              QStringLiteral("Yeni Klasör (3)"));
    // A dot-file has no extension, so the counter goes at its end.
    const FileNaming::Parts dotFile = FileNaming::split(QStringLiteral(".bashrc"));
    EXPECT_EQ(FileNaming::uniqueName(dotFile.stem, dotFile.ext, takenBy({QStringLiteral(".bashrc")})),
              QStringLiteral(".bashrc (2)"));
}

TEST(FileNaming, StopsAfterTenThousand)
{
    int asked = 0;
    QString last;
    const QString name = FileNaming::uniqueName(QStringLiteral("yeni"), QStringLiteral("py"), [&](const QString &n) {
        ++asked;
        last = n;
        return true;
    });
    EXPECT_EQ(name, QStringLiteral("yeni (10000).py"));
    EXPECT_EQ(last, QStringLiteral("yeni (10000).py")); // built and tested, then returned anyway
    EXPECT_EQ(asked, 10000); // the plain name and 9,999 numbered ones
}

TEST(NewFileError, TurkishTexts)
{
    EXPECT_EQ(NewFileError::notADirectory(QStringLiteral("/tmp/yok")).localizedDescription(),
              QStringLiteral("Klasör bulunamadı: /tmp/yok"));
    EXPECT_EQ(NewFileError::needsApp(QStringLiteral("com.apple.iWork.Pages")).localizedDescription(),
              NewFileError::needsApp(QStringLiteral("x")).localizedDescription());
    EXPECT_EQ(NewFileError::needsApp(QStringLiteral("x")).localizedDescription(),
              QStringLiteral("Bu belge türü uygulamanın kendisiyle oluşturulur."));
    EXPECT_EQ(NewFileError::writeFailed(QStringLiteral("Disk dolu")).localizedDescription(),
              QStringLiteral("Dosya yazılamadı: Disk dolu"));
    EXPECT_EQ(NewFileError::needsApp(QStringLiteral("a")), NewFileError::needsApp(QStringLiteral("a")));
    EXPECT_NE(NewFileError::needsApp(QStringLiteral("a")), NewFileError::writeFailed(QStringLiteral("a")));
}
