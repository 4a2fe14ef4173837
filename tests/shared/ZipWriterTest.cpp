#include "ZipTestReader.h"

#include "shared/ZipWriter.h"

#include <gtest/gtest.h>

TEST(ZipWriter, CrcMatchesKnownValues)
{
    EXPECT_EQ(ZipWriter::crc32(QByteArray()), 0u);
    EXPECT_EQ(ZipWriter::crc32("123456789"), 0xCBF43926u); // the standard check value
    EXPECT_EQ(ZipWriter::crc32("The quick brown fox jumps over the lazy dog"), 0x414FA339u);
    QByteArray little;
    ZipWriter::appendUInt16(0x5C21, little);
    EXPECT_EQ(little, QByteArray("\x21\x5C", 2));
}

TEST(ZipWriter, NoEntriesIsTheEndRecordAlone)
{
    const auto zip = ZipWriter::archive({});
    ASSERT_TRUE(zip);
    EXPECT_EQ(*zip, QByteArray("PK\x05\x06", 4) + QByteArray(18, '\0'));
}

TEST(ZipWriter, HeadersAgreeAndCarryTheFixedStamp)
{
    const QList<ZipWriter::Entry> input{
        {QStringLiteral("boş.txt"), QByteArray("merhaba")},
        {QStringLiteral("empty"), QByteArray()},
        {QStringLiteral("dir/sub/ğüşiöç.xml"), QByteArray("<a/>")},
    };
    const auto zip = ZipWriter::archive(input);
    ASSERT_TRUE(zip);
    EXPECT_EQ(ZipWriter::archive(input), zip);
    QString error;
    const auto entries = ZipTestReader::read(*zip, &error);
    ASSERT_TRUE(entries) << error.toStdString();
    ASSERT_EQ(entries->size(), 3);
    for (qsizetype i = 0; i < 3; ++i) {
        const ZipTestReader::Entry &e = entries->at(i);
        EXPECT_EQ(e.name, input[i].name);
        EXPECT_EQ(e.data, input[i].data);
        EXPECT_EQ(e.localFields, e.centralFields);
        EXPECT_EQ(e.flags, 0x0800);
        EXPECT_EQ(e.dosDate, 0x5C21); // 2026-01-01
        EXPECT_EQ(e.dosTime, 0);
    }
    // Name lengths count UTF-8 bytes.
    EXPECT_EQ(ZipTestReader::le(entries->at(0).localFields, 22, 2), QStringLiteral("boş.txt").toUtf8().size());
    EXPECT_EQ(entries->at(1).crc, 0u);
}

TEST(ZipWriter, RefusesInputBeyondTheFormat)
{
    EXPECT_FALSE(ZipWriter::archive({{QString(70000, QLatin1Char('a')), QByteArray()}}).has_value());
    QList<ZipWriter::Entry> many(65536, ZipWriter::Entry{QStringLiteral("x"), QByteArray()});
    EXPECT_FALSE(ZipWriter::archive(many).has_value());
    many.removeLast();
    EXPECT_TRUE(ZipWriter::archive(many).has_value());
}
