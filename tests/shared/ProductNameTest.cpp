// "Tessaran" ends in a back vowel and in "n", so every ending after the name has back vowels and a
// voiced "d": "Tessaran'ı", "'ın", "'a", "'da", "'dan", "'ınkini" — never "'i", "'in", "'e", "'de",
// "'ten". Checked over every string literal of the sources, so a new text cannot bring the slip back.
#include "shared/ProductName.h"

#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <gtest/gtest.h>

namespace {

// Why the ending after the name is wrong; empty when it is right.
QString productNameEndingFault(const QString &ending)
{
    static const QString back = QStringLiteral("aıou");
    static const QString front = QStringLiteral("eiöü");
    if (ending.startsWith(u't'))
        return QStringLiteral("a voiceless consonant after \"n\"");
    for (const QChar c : ending) {
        if (back.contains(c))
            return {};
        if (front.contains(c))
            return QStringLiteral("a front vowel");
    }
    return {};
}

// "file:line: text" for each literal of the sources whose ending after the name is wrong.
QStringList productNameFaultsInSources()
{
    // One literal at a time (escaped quotes inside it included); the name with a straight or a
    // typographic apostrophe and the letters of its ending.
    static const QRegularExpression literal(QStringLiteral(R"re("((?:[^"\\\n]|\\.)*)")re"));
    static const QRegularExpression suffixed(QStringLiteral("Tessaran['\u2019](\\w+)"),
                                             QRegularExpression::UseUnicodePropertiesOption);
    QStringList faults;
    QDirIterator it(QStringLiteral(TESSARAN_SOURCE_DIR "/src"),
                    {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QStringList lines = QString::fromUtf8(file.readAll()).split(u'\n');
        for (qsizetype i = 0; i < lines.size(); ++i) {
            for (const QRegularExpressionMatch &lit : literal.globalMatch(lines.at(i))) {
                for (const QRegularExpressionMatch &name : suffixed.globalMatch(lit.captured(1))) {
                    const QString fault = productNameEndingFault(name.captured(1));
                    if (!fault.isEmpty())
                        faults << QStringLiteral("%1:%2: %3 (%4)")
                                      .arg(path.mid(qstrlen(TESSARAN_SOURCE_DIR) + 1))
                                      .arg(i + 1)
                                      .arg(name.captured(0), fault);
                }
            }
        }
    }
    return faults;
}

TEST(ProductName, EndingsTakeBackVowels)
{
    for (const QString &form : {ProductName::accusative(), ProductName::dative(), ProductName::genitive(),
                                ProductName::ablative(), ProductName::possessiveOwn()}) {
        ASSERT_TRUE(form.startsWith(ProductName::plain() + u'\'')) << form.toStdString();
        EXPECT_EQ(productNameEndingFault(form.mid(ProductName::plain().size() + 1)), QString())
            << form.toStdString();
    }
    // The checker itself: the slips it exists for, and forms that are right.
    for (const char *wrong : {"i", "in", "inkini", "ten", "te", "e", "de", "den", "le", "ü"})
        EXPECT_FALSE(productNameEndingFault(QString::fromUtf8(wrong)).isEmpty()) << wrong;
    for (const char *right : {"ı", "ın", "ınkini", "dan", "da", "a", "la", "yla"})
        EXPECT_TRUE(productNameEndingFault(QString::fromUtf8(right)).isEmpty()) << right;
}

// Terminal and application names the program puts before "… Aç": the ending follows the name's own
// last vowel and last letter, not a fixed "'de".
TEST(ProductName, LocativeFollowsTheNamesLastLetters)
{
    const QList<std::pair<const char *, const char *>> cases = {
        {"Tilix", "Tilix'te"},       // x reads "ks": voiceless
        {"Terminator", "Terminator'da"},
        {"Sakura", "Sakura'da"},     // ends in a back vowel
        {"GNOME Terminal", "GNOME Terminal'de"}, // a soft l, as Turkish writes "terminalde"
        {"Terminal", "Terminal'de"},
        {"LXTerminal", "LXTerminal'de"},
        {"foot", "foot'ta"},
        {"Warp", "Warp'ta"},
        {"Konsole", "Konsole'de"},
        {"kitty", "kitty'de"},       // a final y reads as i
        {"Ghostty", "Ghostty'de"},
        {"xterm", "xterm'de"},
        {"Tessaran", "Tessaran'da"}, // the product's own ending
        {"ÇALIŞ", "ÇALIŞ'ta"},       // Turkish capitals: Ş voiceless, I is ı
    };
    for (const auto &[name, expected] : cases)
        EXPECT_EQ(ProductName::locative(QString::fromUtf8(name)), QString::fromUtf8(expected)) << name;
}

// The same names before "… yapıştır": a vowel at the end takes a "y" before the ending.
TEST(ProductName, DativeFollowsTheNamesLastLetters)
{
    const QList<std::pair<const char *, const char *>> cases = {
        {"Terminal", "Terminal'e"},  {"LXTerminal", "LXTerminal'e"}, {"XTerm", "XTerm'e"},
        {"Terminator", "Terminator'a"}, {"Sakura", "Sakura'ya"},   {"kitty", "kitty'ye"},
        {"Konsole", "Konsole'ye"},   {"foot", "foot'a"},          {"Tilix", "Tilix'e"},
    };
    for (const auto &[name, expected] : cases)
        EXPECT_EQ(ProductName::dativeOf(QString::fromUtf8(name)), QString::fromUtf8(expected)) << name;
}

TEST(ProductName, NoTextOfTheSourcesHasAWrongEnding)
{
    const QStringList faults = productNameFaultsInSources();
    EXPECT_TRUE(faults.isEmpty()) << faults.join(u'\n').toStdString();
}

} // namespace
