#include "files/engine/FileFormat.h"
#include "files/engine/FileSorting.h"
#include "shared/FileErrorText.h"
#include "shared/TurkishText.h"

#include <cerrno>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <numeric>

namespace {

SortableEntry trEntry(const QString &name, bool folder = false, qint64 size = 0, const QString &kind = {},
                      int day = 1)
{
    return {name, folder, QDateTime(QDate(2025, 1, day), QTime(0, 0), Qt::UTC), kind, folder ? -1 : size};
}

QStringList trNames(const std::vector<SortableEntry> &entries)
{
    QStringList out;
    for (const auto &e : entries)
        out.append(e.name);
    return out;
}

// The order a plain stable sort by the comparison gives.
std::vector<int> plainSortedOrder(const std::vector<SortableEntry> &entries, FileSortKey key, bool ascending)
{
    std::vector<int> order(entries.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        return FileSorting::areInIncreasingOrder(entries[a], entries[b], key, ascending);
    });
    return order;
}

} // namespace

TEST(FileSortingTest, Orders)
{
    using FileSorting::sorted;
    EXPECT_EQ(trNames(sorted({trEntry("Rapor 10"), trEntry("Rapor 2")}, FileSortKey::name, true)),
              (QStringList{"Rapor 2", "Rapor 10"}));
    EXPECT_EQ(trNames(sorted({trEntry("B"), trEntry("a")}, FileSortKey::name, true)), (QStringList{"a", "B"}));
    EXPECT_EQ(trNames(sorted({trEntry("a"), trEntry("B"), trEntry("dir", true)}, FileSortKey::name, false)),
              (QStringList{"dir", "B", "a"}));

    const std::vector<SortableEntry> sized = {trEntry("b", false, 5), trEntry("a", false, 5), trEntry("z", true),
                                              trEntry("c", false, 9), trEntry("y", true)};
    EXPECT_EQ(trNames(sorted(sized, FileSortKey::size, false)), (QStringList{"y", "z", "c", "a", "b"}));
    EXPECT_EQ(trNames(sorted(sized, FileSortKey::size, true)), (QStringList{"y", "z", "a", "b", "c"}));

    const std::vector<SortableEntry> kinds = {trEntry("b", false, 0, "Resim"), trEntry("c", false, 0, "Belge"),
                                              trEntry("a", false, 0, "Resim")};
    EXPECT_EQ(trNames(sorted(kinds, FileSortKey::kind, true)), (QStringList{"c", "a", "b"}));

    const std::vector<SortableEntry> dated = {trEntry("b", false, 0, {}, 2), trEntry("a", false, 0, {}, 2),
                                              trEntry("c", false, 0, {}, 1), trEntry("d", true, 0, {}, 1)};
    EXPECT_EQ(trNames(sorted(dated, FileSortKey::date, false)), (QStringList{"d", "a", "b", "c"}));
    EXPECT_EQ(trNames(sorted(dated, FileSortKey::date, true)), (QStringList{"d", "c", "a", "b"}));

    // The plain comparison agrees with the sort-key path.
    EXPECT_TRUE(FileSorting::areInIncreasingOrder(trEntry("Rapor 2"), trEntry("Rapor 10"), FileSortKey::name, true));
    EXPECT_FALSE(FileSorting::areInIncreasingOrder(trEntry("x"), trEntry("x"), FileSortKey::name, true));
    EXPECT_EQ(FileSortKeys::fromRawValue(QStringLiteral("Size")), std::nullopt);
    EXPECT_EQ(FileSortKeys::fromRawValue(QStringLiteral("size")), FileSortKey::size);
    EXPECT_EQ(FileSortKeys::title(FileSortKey::date), QStringLiteral("Değiştirilme tarihi"));
}

// The sort puts every row through whole-number keys; it must give exactly the stable order of
// the plain comparison, ties and all: names equal but for case, equal dates and sizes, kinds
// that differ only in case, folders, invalid and extreme values, both directions, numbered by a
// read or not.
TEST(FileSortingTest, MatchesThePlainComparison)
{
    const QStringList names = {"a", "A", "b", "Rapor 2", "rapor 10", "Rapor 02", "ılık", "ılık", "İz", "iz",
                               "z", "Ç", ".gizli", "x", "x"};
    const QStringList kinds = {"Resim", "resim", "Belge", "", "Ölçü"};
    const QDateTime dates[] = {QDateTime(QDate(2025, 1, 1), QTime(0, 0), Qt::UTC),
                               QDateTime(QDate(1, 1, 1), QTime(0, 0), Qt::UTC), QDateTime(),
                               QDateTime(QDate(2025, 1, 1), QTime(0, 0, 0, 1), Qt::UTC)};
    const qint64 sizes[] = {0, 5, std::numeric_limits<qint64>::max(), 5};
    std::vector<SortableEntry> entries;
    for (int i = 0; i < 60; ++i) {
        const bool folder = i % 7 == 3;
        entries.push_back({names[i % names.size()], folder, dates[(i / 2) % 4], kinds[(i / 3) % kinds.size()],
                           folder ? -1 : sizes[(i / 5) % 4]});
    }
    // Numbers as a read makes them: equal names share one.
    std::vector<SortableEntry> numbered = entries;
    std::vector<int> byName(numbered.size());
    std::iota(byName.begin(), byName.end(), 0);
    std::stable_sort(byName.begin(), byName.end(), [&](int a, int b) {
        return TurkishText::compareNames(numbered[a].name, numbered[b].name) < 0;
    });
    for (size_t k = 0, rank = 0; k < byName.size(); ++k) {
        if (k > 0 && TurkishText::compareNames(numbered[byName[k - 1]].name, numbered[byName[k]].name) != 0)
            ++rank;
        numbered[byName[k]].nameRank = qint64(rank);
        numbered[byName[k]].rankSet = 7;
    }
    for (const FileSortKey key : FileSortKeys::allCases())
        for (const bool ascending : {true, false}) {
            const std::vector<int> expected = plainSortedOrder(entries, key, ascending);
            const std::string label = FileSortKeys::rawValue(key).toStdString() + (ascending ? " up" : " down");
            EXPECT_EQ(FileSorting::sortedOrder(entries, key, ascending), expected) << label;
            EXPECT_EQ(FileSorting::sortedOrder(numbered, key, ascending), expected) << label << ", numbered";
        }
}

// A list long enough to be filled and sorted on several threads (pieces merged at their edges)
// gives the order a plain stable sort does, for every key and direction.
TEST(FileSortingTest, LargeListsSortOnThreadsAsThePlainComparisonDoes)
{
    const QStringList names = {"a", "A", "b", "Rapor 2", "rapor 10", "Rapor 02", "ılık", "İz", "iz", "Ç", "x"};
    const QStringList kinds = {"Resim", "resim", "Belge", "", "Ölçü"};
    const QDateTime dates[] = {QDateTime(QDate(2025, 1, 1), QTime(0, 0), Qt::UTC), QDateTime(),
                               QDateTime(QDate(2024, 1, 1), QTime(0, 0), Qt::UTC)};
    // Numbered as a read numbers them: equal names share one.
    std::vector<int> byName(size_t(names.size()));
    std::iota(byName.begin(), byName.end(), 0);
    std::stable_sort(byName.begin(), byName.end(),
                     [&](int a, int b) { return TurkishText::compareNames(names[a], names[b]) < 0; });
    std::vector<qint64> rank(byName.size());
    for (size_t k = 1; k < byName.size(); ++k)
        rank[byName[k]] = rank[byName[k - 1]] + (TurkishText::compareNames(names[byName[k - 1]], names[byName[k]]) != 0);
    std::vector<SortableEntry> entries;
    for (int i = 0; i < 70001; ++i) {
        const bool folder = i % 13 == 5;
        const int name = (i * 7) % names.size();
        entries.push_back({names[name], folder, dates[(i / 3) % 3], kinds[(i / 7) % kinds.size()],
                           folder ? -1 : qint64((i * 31) % 5)});
        entries.back().nameRank = rank[size_t(name)];
        entries.back().rankSet = 3;
    }
    for (const FileSortKey key : FileSortKeys::allCases())
        for (const bool ascending : {true, false}) {
            const std::vector<int> expected = plainSortedOrder(entries, key, ascending);
            EXPECT_EQ(FileSorting::sortedOrder(entries, key, ascending), expected)
                << FileSortKeys::rawValue(key).toStdString() << (ascending ? " up" : " down");
        }
}

TEST(NameFilterTest, Matches)
{
    struct Case
    {
        QString name, query;
        bool passes;
    };
    const std::vector<Case> cases = {
        {"x", "", true},
        {"x", "  \t", true},
        {"Rapor.docx", "rap", true},
        {"taslak RAPORU.txt", "rap", true},
        {"Rapor.docx", "rap?", false},
        {"NOT.TXT", "*.txt", true},
        {"abc", "a?c", true},
        {"ac", "a?c", false},
        {"anything", "*", true},
        {"a*b", "a*", false},
        {"Söğüt", "sogut", true},
        {"IŞIK", "ışık", true},
        {"Işık", "isik", false}, // a dotless ı is its own letter, not an i without a mark
        {"İstanbul", "ist", true},
        // Plain-letter names take a shorter road; these are its edges.
        {"FILE.TXT", "*i*", false}, // Turkish: FILE folds to "fıle"
        {"FILE.TXT", "*ı*", true},
        {"a\r\nb", "a?b", true}, // CR LF is one character
        {"a\rb", "a?b", true},
        {"So\u0308g\u0306u\u0308t", "s?g?t", true}, // marks written apart
        {"ağaç", "a?a*", true},
        {"ø.txt", "?.txt", true},
        {"øø.txt", "?.txt", false},
        {"e\u0301", "?", true},
    };
    for (const Case &c : cases)
        EXPECT_EQ(NameFilter::matches(c.name, c.query), c.passes) << c.name.toStdString() << " / "
                                                                    << c.query.toStdString();
    EXPECT_TRUE(NameFilter::wildcardMatch(QStringLiteral("g\u0306x"), QStringLiteral("?x"))); // one grapheme
    EXPECT_TRUE(NameFilter::wildcardMatch(QStringLiteral("a\r\nb"), QStringLiteral("a?b")));
    EXPECT_FALSE(NameFilter::wildcardMatch(QStringLiteral("ab"), QStringLiteral("a?b")));
    EXPECT_EQ(TurkishText::fold(QStringLiteral("MUSIC Söğüt")), QStringLiteral("musıc sogut"));
    // Every ASCII character folds alone as the full rules fold it: one character beyond ASCII
    // sends the whole text through them.
    QString ascii;
    for (char16_t c = 1; c < 128; ++c)
        ascii += QChar(c);
    EXPECT_EQ(TurkishText::fold(ascii + QStringLiteral("é")), TurkishText::fold(ascii) + QStringLiteral("e"));
    // One buffer for many texts in a row, long and short, beyond ASCII and back: each as alone.
    QString buffer;
    for (const QString &text : QStringList{ascii + QStringLiteral("é"), QStringLiteral("I"), QString(),
                                            QStringLiteral("MUSIC Söğüt"), ascii, QStringLiteral("ab")}) {
        TurkishText::foldInto(text, buffer);
        EXPECT_EQ(buffer, TurkishText::fold(text)) << text.toStdString();
    }
}

TEST(TypeSelectTest, WrapsFromStart)
{
    const QStringList names = {"a", "Dosya", "b", "dolap"};
    EXPECT_EQ(TypeSelect::match("do", names, 2), 3);
    EXPECT_EQ(TypeSelect::match("do", names, 4), 1);
    EXPECT_EQ(TypeSelect::match("do", names, 9), 1);
    EXPECT_EQ(TypeSelect::match("do", names, -5), 1);
    EXPECT_EQ(TypeSelect::match("", names, 0), std::nullopt);
    EXPECT_EQ(TypeSelect::match("q", names, 0), std::nullopt);
    EXPECT_EQ(TypeSelect::match("so", {"Söğüt"}, 0), 0);
}

TEST(FileFormatTest, Texts)
{
    struct SizeCase
    {
        qint64 bytes;
        QString text;
    };
    for (const SizeCase &c : std::vector<SizeCase>{{999, "999 bayt"},
                                                   {0, "0 bayt"},
                                                   {-1, "-1 bayt"},
                                                   {1000, "1,0 KB"},
                                                   {1500, "1,5 KB"},
                                                   {9950, "9,9 KB"},
                                                   {9999, "10,0 KB"},
                                                   {10000, "10 KB"},
                                                   {999999, "1000 KB"},
                                                   {1000000, "1,0 MB"},
                                                   {std::numeric_limits<qint64>::max(), "9223 PB"}})
        EXPECT_EQ(FileFormat::size(c.bytes), c.text) << c.bytes;

    const double inf = std::numeric_limits<double>::infinity();
    EXPECT_EQ(FileFormat::speed(1.5e6), QStringLiteral("1,5 MB/sn"));
    EXPECT_EQ(FileFormat::speed(-4), QStringLiteral("0 bayt/sn"));
    EXPECT_EQ(FileFormat::speed(std::nan("")), QStringLiteral("0 bayt/sn"));
    // Beyond 64 bits the rate is clamped, never converted.
    EXPECT_EQ(FileFormat::speed(inf), QStringLiteral("9223 PB/sn"));
    EXPECT_EQ(FileFormat::speed(1e30), QStringLiteral("9223 PB/sn"));

    struct TimeCase
    {
        double seconds;
        QString text;
    };
    for (const TimeCase &c : std::vector<TimeCase>{{0, "yaklaşık 1 sn kaldı"},
                                                   {59.4, "yaklaşık 59 sn kaldı"},
                                                   {59.5, "yaklaşık 1 dk kaldı"},
                                                   {89, "yaklaşık 1 dk kaldı"},
                                                   {90, "yaklaşık 2 dk kaldı"},
                                                   {3599, "yaklaşık 60 dk kaldı"},
                                                   {3600, "yaklaşık 1 sa 0 dk kaldı"},
                                                   {7199, "yaklaşık 1 sa 59 dk kaldı"},
                                                   {-1, "Süre hesaplanıyor…"},
                                                   {inf, "Süre hesaplanıyor…"},
                                                   {1e300, "yaklaşık 2562047788015215 sa 30 dk kaldı"}})
        EXPECT_EQ(FileFormat::timeLeft(c.seconds), c.text) << c.seconds;

    EXPECT_EQ(FileFormat::permissions(04755), QStringLiteral("rwxr-xr-x"));
    EXPECT_EQ(FileFormat::permissions(0640), QStringLiteral("rw-r-----"));
    EXPECT_EQ(FileFormat::access(0640, 3), QStringLiteral("Yalnız okuma"));
    EXPECT_EQ(FileFormat::access(0640, 0), QStringLiteral("Erişim yok"));
    EXPECT_EQ(FileFormat::access(0640, 6), QStringLiteral("Okuma ve yazma"));
    EXPECT_EQ(FileFormat::access(0020, 3), QStringLiteral("Yalnız yazma"));
    EXPECT_EQ(FileFormat::date(QDateTime(QDate(2025, 3, 5), QTime(14, 7))), QStringLiteral("5.03.2025 14:07"));
}

TEST(SpeedMeterTest, WindowAndEstimates)
{
    SpeedMeter meter;
    for (double t : {0.0, 1.0, 2.0, 3.5})
        meter.record(qint64(t * 100), t);
    ASSERT_EQ(meter.samples.size(), 3u);
    EXPECT_EQ(meter.samples.front().t, 1.0);
    EXPECT_DOUBLE_EQ(meter.bytesPerSecond(), 100.0);
    EXPECT_DOUBLE_EQ(meter.secondsRemaining(1000, 500), 5.0);
    EXPECT_EQ(meter.secondsRemaining(100, 500), 0.0);

    SpeedMeter quick;
    quick.record(0, 0);
    quick.record(1000, 0.2);
    EXPECT_EQ(quick.bytesPerSecond(), 0.0);
    EXPECT_TRUE(std::isinf(quick.secondsRemaining(10, 0)));
    EXPECT_TRUE(std::isinf(SpeedMeter{}.secondsRemaining(10, 0)));
}

TEST(FileErrorTextTest, Sentences)
{
    const QString cocoa = FileError::cocoaDomain;
    const QString posix = FileError::posixDomain;
    struct Case
    {
        QString domain;
        qint64 code;
        QString path;
        QString text;
    };
    const std::vector<Case> cases = {
        {cocoa, 260, "/a/b/Rapor.pdf", "“Rapor.pdf” bulunamadı; taşınmış ya da silinmiş olabilir."},
        {cocoa, 4, {}, "Öğe bulunamadı; taşınmış ya da silinmiş olabilir."},
        {posix, EACCES, {}, "Bu konum için izniniz yok."},
        {posix, EPERM, "/x/y", "“y” için izniniz yok."},
        {cocoa, 257, {}, "Bu öğe için okuma izniniz yok."},
        {cocoa, 513, {}, "Bu konum için yazma izniniz yok."},
        {cocoa, 512, "/n/name", "“name” işlenemedi."},
        {cocoa, 516, {}, "Aynı adla bir öğe zaten var."},
        {cocoa, 640, {}, "Diskte yeterli boş alan yok."},
        {cocoa, 642, {}, "Disk salt okunur; değişiklik yapılamaz."},
        {cocoa, 3072, {}, "İşlem iptal edildi."},
        {cocoa, 99, {}, "Öğe işlenemedi (NSCocoaErrorDomain 99)."},
        {posix, EBUSY, "/v/USB", "“USB” kullanımda."},
        {posix, EXDEV, {}, "Öğe başka bir diske taşınamadı."},
        {posix, EDQUOT, {}, "Diskte yeterli boş alan yok."},
        {posix, ETIMEDOUT, {}, "Ağ bağlantısı koptu; sunucuya ulaşılamıyor."},
        {posix, ESTALE, {}, "Ağ bağlantısı koptu; sunucuya ulaşılamıyor."},
        {posix, ENAMETOOLONG, {}, "Ad çok uzun."},
        {posix, EILSEQ, "/media/USB/a:b", "“a:b” adı bu birimde geçersiz."},
        {posix, EILSEQ, {}, "Ad bu birimde geçersiz."},
        {posix, ENOTEMPTY, {}, "Klasör boş değil."},
        {posix, ECANCELED, {}, "İşlem iptal edildi."},
        {posix, EOPNOTSUPP, {}, "Bu birim bu işlemi desteklemiyor."},
        {posix, EFBIG, "/media/USB/film.mkv", "“film.mkv” bu birimin bir dosyaya izin verdiği boyuttan büyük."},
        {posix, 57, {}, "Öğe işlenemedi (NSPOSIXErrorDomain 57)."}, // 57 is no network code here
        {"NSOSStatusErrorDomain", -43, {}, "Öğe işlenemedi (NSOSStatusErrorDomain -43)."},
    };
    for (const Case &c : cases)
        EXPECT_EQ(FileErrorText::message(c.domain, c.code, c.path), c.text) << c.code;

    EXPECT_TRUE(FileErrorText::isNetworkError(posix, ENOTCONN));
    EXPECT_FALSE(FileErrorText::isNetworkError(cocoa, ENOTCONN));

    // A write error of no kind looks through to a network, permission or read-only cause only.
    EXPECT_EQ(FileErrorText::message(FileError::writing(ENOTCONN, "/n/name")),
              QStringLiteral("Ağ bağlantısı koptu; sunucuya ulaşılamıyor."));
    FileError notFoundUnder = FileError::cocoa(512, "/n/name");
    notFoundUnder.underlying = std::make_shared<FileError>(FileError::posix(ENOENT));
    EXPECT_EQ(FileErrorText::message(notFoundUnder), QStringLiteral("“name” işlenemedi."));
    EXPECT_EQ(FileErrorText::message(FileError::writing(EROFS)), QStringLiteral("Disk salt okunur; değişiklik yapılamaz."));
    EXPECT_EQ(FileErrorText::message(FileError::writing(EEXIST), "/q/other"), QStringLiteral("Aynı adla bir öğe zaten var."));

    struct MapCase
    {
        int posixCode;
        bool writing;
        qint64 cocoaCode;
    };
    for (const MapCase &c : std::vector<MapCase>{{ENOENT, false, 260}, {EACCES, false, 257}, {EPERM, false, 257},
                                                 {EIO, false, 256},   {ENOENT, true, 4},     {EACCES, true, 513},
                                                 {EEXIST, true, 516}, {ENOSPC, true, 640},   {EDQUOT, true, 640},
                                                 {EROFS, true, 642},  {EIO, true, 512}}) {
        const FileError e = c.writing ? FileError::writing(c.posixCode) : FileError::reading(c.posixCode);
        EXPECT_EQ(e.code, c.cocoaCode) << c.posixCode;
        EXPECT_EQ(e.posixCode(), c.posixCode);
    }
}

// A name of plain ASCII is keyed without the collator; the bytes must order every pair of names
// exactly as the collator does, equal where it finds them equal: numbers of any length and
// leading zeros, the Turkish dotless capital I, case, punctuation against letters and digits,
// prefixes. Names the rule cannot key are refused, not keyed wrongly.
TEST(FileSortingTest, PlainKeysOrderNamesAsTheCollatorDoes)
{
    const TurkishText::NameOrder order;
    QStringList names = {"Dosya 1.txt",
                         "Dosya 01.txt",
                         "Dosya 001.txt",
                         "dosya 1.TXT",
                         "Dosya 10.txt",
                         "Dosya 9.txt",
                         "Dosya 1",
                         "Dosya 1 .txt",
                         "Dosya1.txt",
                         "Dosya 0.txt",
                         "Dosya 00.txt",
                         "Dosya 18446744073709551616.txt",
                         "Dosya 18446744073709551615.txt",
                         "a0b",
                         "a00b",
                         "a0",
                         "I",
                         "i",
                         "Ilik",
                         "ilik",
                         "h",
                         "j",
                         "Iz",
                         "iz",
                         "IZ",
                         "a",
                         "A",
                         "ab",
                         "a b",
                         "a-b",
                         "a_b",
                         "a.b",
                         "a~b",
                         "a$b",
                         "a1b",
                         "a10b",
                         "a9b",
                         "_",
                         "-",
                         ".",
                         " ",
                         "~",
                         "0",
                         "9",
                         "z",
                         "Z",
                         "README",
                         "readme.md",
                         "Makefile",
                         "x.tar.gz",
                         "x.tar",
                         "x1.2.3",
                         "x1.10.3",
                         "[1]",
                         "(1)",
                         "{1}",
                         "@x",
                         "#x",
                         "%x",
                         "&x",
                         "+x",
                         "=x",
                         "'x",
                         "\"x",
                         "!x",
                         "?x",
                         ",x",
                         ";x",
                         ":x",
                         "`x",
                         "^x",
                         "<x",
                         ">x",
                         "|x",
                         "\\x",
                         "/x",
                         "*x",
                         "q",
                         "w",
                         "x",
                         "Q",
                         "W",
                         "X"};
    // And a few hundred made up of the same tricky pieces.
    const QStringList pieces = {"a", "I", "i", "0", "07", "7", "12", " ", ".", "-", "_", "Z", "~", "100"};
    for (int k = 0; k < 400; ++k) {
        QString name;
        quint32 seed = quint32(k) * 7919u + 17u;
        for (int part = 0; part < 1 + k % 4; ++part, seed = seed * 31u + 11u)
            name += pieces[qsizetype((seed >> 3) % quint32(pieces.size()))];
        names.append(name);
    }
    std::vector<std::string> keys;
    for (const QString &name : names) {
        std::string key;
        ASSERT_TRUE(order.plainKey(name, key)) << name.toStdString();
        keys.push_back(key);
    }
    for (qsizetype a = 0; a < names.size(); ++a)
        for (qsizetype b = 0; b < names.size(); ++b) {
            const int byKey = keys[a] < keys[b] ? -1 : (keys[a] == keys[b] ? 0 : 1);
            ASSERT_EQ(byKey, TurkishText::compareNames(names[a], names[b]))
                << names[a].toStdString() << " | " << names[b].toStdString();
        }

    // Refused: letters beyond ASCII, control characters, and runs of digits too long to key.
    for (const QString &name :
         {QStringLiteral("Ödev"), QStringLiteral("ılık"), QStringLiteral("İz"), QStringLiteral("a\u0001b"),
          QStringLiteral("a\tb"), QStringLiteral("a\u007Fb"), QStringLiteral("Dosya ５.txt"),
          QString(250, QLatin1Char('7'))}) {
        std::string key = "kept";
        EXPECT_FALSE(order.plainKey(name, key)) << name.toStdString();
        EXPECT_EQ(key, "kept");
    }
}
