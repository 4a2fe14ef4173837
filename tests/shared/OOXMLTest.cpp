#include "TempHome.h"
#include "ZipTestReader.h"

#include "shared/OOXML.h"
#include "shared/ZipWriter.h"

#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

struct OoxmlPackageCase
{
    const char *label;
    QByteArray (*make)();
    qsizetype size;
    QList<std::pair<QString, qsizetype>> parts; // in archive order, with their byte counts
};

QList<OoxmlPackageCase> ooxmlCases()
{
    return {
        {"docx", &OOXML::docx, 1412,
         {{QStringLiteral("[Content_Types].xml"), 430}, {QStringLiteral("_rels/.rels"), 298}, {QStringLiteral("word/document.xml"), 340}}},
        {"xlsx", &OOXML::xlsx, 3229,
         {{QStringLiteral("[Content_Types].xml"), 680},
          {QStringLiteral("_rels/.rels"), 296},
          {QStringLiteral("xl/workbook.xml"), 284},
          {QStringLiteral("xl/_rels/workbook.xml.rels"), 424},
          {QStringLiteral("xl/worksheets/sheet1.xml"), 157},
          {QStringLiteral("xl/styles.xml"), 694}}},
        {"pptx", &OOXML::pptx, 9258,
         {{QStringLiteral("[Content_Types].xml"), 975},
          {QStringLiteral("_rels/.rels"), 301},
          {QStringLiteral("ppt/presentation.xml"), 618},
          {QStringLiteral("ppt/_rels/presentation.xml.rels"), 572},
          {QStringLiteral("ppt/slideMasters/slideMaster1.xml"), 1119},
          {QStringLiteral("ppt/slideMasters/_rels/slideMaster1.xml.rels"), 445},
          {QStringLiteral("ppt/slideLayouts/slideLayout1.xml"), 622},
          {QStringLiteral("ppt/slideLayouts/_rels/slideLayout1.xml.rels"), 310},
          {QStringLiteral("ppt/slides/slide1.xml"), 572},
          {QStringLiteral("ppt/slides/_rels/slide1.xml.rels"), 310},
          {QStringLiteral("ppt/theme/theme1.xml"), 1940}}},
    };
}

const QByteArray ooxmlDeclaration = QByteArrayLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n");

} // namespace

TEST(OOXML, PackagesHaveTheExactPartsSizesAndCrcs)
{
    for (const OoxmlPackageCase &c : ooxmlCases()) {
        SCOPED_TRACE(c.label);
        const QByteArray zip = c.make();
        EXPECT_EQ(zip.size(), c.size);
        EXPECT_EQ(c.make(), zip); // same bytes every call
        QString error;
        const auto entries = ZipTestReader::read(zip, &error);
        ASSERT_TRUE(entries.has_value()) << error.toStdString();
        ASSERT_EQ(entries->size(), c.parts.size());
        for (qsizetype i = 0; i < entries->size(); ++i) {
            const ZipTestReader::Entry &e = entries->at(i);
            EXPECT_EQ(e.name, c.parts[i].first);
            EXPECT_EQ(e.data.size(), c.parts[i].second) << e.name.toStdString();
            EXPECT_TRUE(e.data.startsWith(ooxmlDeclaration));
            // One line after the declaration: no line feed and no indentation.
            EXPECT_FALSE(e.data.mid(ooxmlDeclaration.size()).contains('\n')) << e.name.toStdString();
        }
    }
}

// Judged by this machine's own unzip, or its python3 where unzip is missing.
TEST(OOXML, PackagesPassAnOutsideZipCheck)
{
    const QString unzip = QStandardPaths::findExecutable(QStringLiteral("unzip"));
    const QString python = TestSupport::hostProgram(QStringLiteral("python3"));
    if (unzip.isEmpty() && python.isEmpty())
        GTEST_SKIP() << "neither unzip nor python3 is installed";
    QTemporaryDir dir;
    for (const OoxmlPackageCase &c : ooxmlCases()) {
        const QString path = dir.filePath(QString::fromLatin1(c.label) + QStringLiteral(".zip"));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(c.make());
        file.close();
        QProcess check;
        if (!unzip.isEmpty())
            check.start(unzip, {QStringLiteral("-t"), path});
        else
            check.start(python, {QStringLiteral("-m"), QStringLiteral("zipfile"), QStringLiteral("-t"), path});
        ASSERT_TRUE(check.waitForFinished(30000));
        EXPECT_EQ(check.exitCode(), 0) << c.label << ": " << check.readAll().toStdString();
    }
}

TEST(OOXML, KeyPartsReadAsWritten)
{
    const auto docx = ZipTestReader::read(OOXML::docx(), nullptr);
    ASSERT_TRUE(docx);
    EXPECT_EQ(docx->at(2).data,
              ooxmlDeclaration
                  + "<w:document xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"><w:body><w:p/>"
                    "<w:sectPr><w:pgSz w:w=\"11906\" w:h=\"16838\"/><w:pgMar w:top=\"1417\" w:right=\"1417\" "
                    "w:bottom=\"1417\" w:left=\"1417\" w:header=\"708\" w:footer=\"708\" w:gutter=\"0\"/></w:sectPr>"
                    "</w:body></w:document>");

    const auto xlsx = ZipTestReader::read(OOXML::xlsx(), nullptr);
    ASSERT_TRUE(xlsx);
    EXPECT_TRUE(xlsx->at(2).data.contains("<sheet name=\"Sayfa1\" sheetId=\"1\" r:id=\"rId1\"/>"));
    EXPECT_TRUE(xlsx->at(3).data.contains(
        "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet\" "
        "Target=\"worksheets/sheet1.xml\"/>"));

    const auto pptx = ZipTestReader::read(OOXML::pptx(), nullptr);
    ASSERT_TRUE(pptx);
    const QByteArray layout = pptx->at(6).data;
    EXPECT_TRUE(layout.contains("<p:cSld name=\"Bo\xC5\x9F\">"));
    // "Boş" is the only text outside ASCII in the three packages.
    for (const auto &pkg : {*docx, *xlsx, *pptx})
        for (const ZipTestReader::Entry &e : pkg) {
            QByteArray rest = e.data;
            rest.replace("Bo\xC5\x9F", "Bos");
            for (const char ch : rest)
                ASSERT_LT(static_cast<unsigned char>(ch), 0x80) << e.name.toStdString();
        }
    EXPECT_EQ(OOXML::colorElement(QStringLiteral("dk2"), QStringLiteral("44546A")),
              QByteArray("<a:dk2><a:srgbClr val=\"44546A\"/></a:dk2>"));
    EXPECT_TRUE(pptx->at(10).data.contains(OOXML::colorElement(QStringLiteral("folHlink"), QStringLiteral("954F72"))));
}
