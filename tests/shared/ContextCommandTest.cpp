#include "shared/ContextCommand.h"

#include <gtest/gtest.h>

namespace {

QString ctxTestFolder()
{
    return QStringLiteral("/Users/ali/Masaüstü");
}

} // namespace

TEST(ContextCommandUrl, EncodesEachCaseInItsOrder)
{
    const struct
    {
        ContextCommand command;
        const char *url;
    } cases[] = {
        {ContextCommand::makeNew(QStringLiteral("txt"), ctxTestFolder()),
         "quorrendel://new?type=txt&dir=/Users/ali/Masa%C3%BCst%C3%BC"},
        {ContextCommand::openWith(std::nullopt, {QStringLiteral("/a b"), QStringLiteral("/c")}),
         "quorrendel://openwith?path=/a%20b&path=/c"},
        {ContextCommand::openWith(QStringLiteral("/Applications/Kod.app"), {QStringLiteral("/x")}),
         "quorrendel://openwith?app=/Applications/Kod.app&path=/x"},
        {ContextCommand::terminal(QStringLiteral("/tmp")), "quorrendel://terminal?dir=/tmp"},
        {ContextCommand::openInFiles({QStringLiteral("/a&b=c")}), "quorrendel://files?path=/a%26b%3Dc"},
        {ContextCommand::vscode({QStringLiteral("/~_-.x+y")}), "quorrendel://vscode?path=/~_-.x%2By"},
        {ContextCommand::copyPath({QStringLiteral("/a"), QStringLiteral("/b")}),
         "quorrendel://copypath?path=/a&path=/b"},
        {ContextCommand::cut({QStringLiteral("/a?#%")}), "quorrendel://cut?path=/a%3F%23%25"},
        {ContextCommand::paste(QStringLiteral("/z")), "quorrendel://paste?dir=/z"},
        {ContextCommand::setHidden(true), "quorrendel://hidden?show=1"},
        {ContextCommand::setHidden(false), "quorrendel://hidden?show=0"},
        {ContextCommand::settings(), "quorrendel://settings"},
        {ContextCommand::copyPath({}), "quorrendel://copypath"},
        {ContextCommand::openWith(std::nullopt, {}), "quorrendel://openwith"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.url);
        EXPECT_EQ(c.command.urlText(), QString::fromUtf8(c.url));
        EXPECT_TRUE(c.command.url().isValid());
    }
}

TEST(ContextCommandUrl, AValueThatCannotBeEncodedIsWrittenEmpty)
{
    const QString broken = QStringLiteral("/a") + QChar(0xD800);
    EXPECT_EQ(ContextCommand::terminal(broken).urlText(), QStringLiteral("quorrendel://terminal?dir="));
    EXPECT_EQ(ContextCommand::parse(ContextCommand::terminal(broken).urlText()), std::nullopt);
}

TEST(ContextCommandUrl, APathThatIsNotUtf8TravelsAsItsBytes)
{
    const struct
    {
        QByteArray path;
        const char *encoded;
    } cases[] = {
        {"/a b/ş.txt", "/a%20b/%C5%9F.txt"},
        {"/bozuk\xff ad", "/bozuk%FF%20ad"},
        {"/yar\xc4", "/yar%C4"},              // a sequence cut short
        {"/\xed\xa0\x80x", "/%ED%A0%80x"},    // an encoded surrogate is not UTF-8 either
        {"/\xf0\x9f\x98\x80/\xfe", "/%F0%9F%98%80/%FE"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.encoded);
        const QString text = ContextCommand::textForNativePath(c.path);
        EXPECT_EQ(ContextCommand::encodeQueryValue(text), QString::fromLatin1(c.encoded));
        EXPECT_EQ(ContextCommand::cut({text}).urlText(), QStringLiteral("quorrendel://cut?path=") + QString::fromLatin1(c.encoded));
    }
}

TEST(ContextCommandUrl, TokenComesLastAndOnlyWhenGiven)
{
    const auto paste = ContextCommand::paste(QStringLiteral("/z"));
    EXPECT_EQ(paste.urlText(QStringLiteral("ab12")), QStringLiteral("quorrendel://paste?dir=/z&t=ab12"));
    EXPECT_EQ(ContextCommand::settings().urlText(QStringLiteral("ab12")),
              QStringLiteral("quorrendel://settings?t=ab12"));
    EXPECT_EQ(paste.urlText(std::nullopt), paste.urlText());
    EXPECT_EQ(paste.urlText(QString()), paste.urlText());
    EXPECT_EQ(paste.url(QStringLiteral("ab12")).toString(),
              QStringLiteral("quorrendel://paste?dir=/z&t=ab12"));
}

TEST(ContextCommandUrl, RoundTripsEveryCaseWithAndWithoutToken)
{
    const QString odd = QStringLiteral("/tmp/İçerik ğüşöç & = % + ? # 日本/ü");
    const ContextCommand commands[] = {
        ContextCommand::makeNew(QStringLiteral("tpl:Şablon=1.docx"), odd),
        ContextCommand::openWith(std::nullopt, {odd, QStringLiteral("/b")}),
        ContextCommand::openWith(QStringLiteral("/Applications/Ön İzleme.app"), {odd}),
        ContextCommand::openWith(QStringLiteral("/home/ü/.local/share/applications/Düzenleyici.desktop"), {odd}),
        ContextCommand::openWith(QStringLiteral("org.example.Ön.desktop"), {odd}),
        ContextCommand::terminal(odd),
        ContextCommand::openInFiles({odd}),
        ContextCommand::vscode({QStringLiteral("/a"), odd}),
        ContextCommand::copyPath({odd}),
        ContextCommand::cut({odd, odd}),
        ContextCommand::paste(odd),
        ContextCommand::setHidden(true),
        ContextCommand::setHidden(false),
        ContextCommand::settings(),
    };
    for (const auto &command : commands) {
        SCOPED_TRACE(command.urlText().toStdString());
        EXPECT_EQ(ContextCommand::parse(command.urlText()), command);
        EXPECT_EQ(ContextCommand::parse(command.urlText(QStringLiteral("0123abcd"))), command);
        EXPECT_EQ(ContextCommand::parse(command.url(QStringLiteral("0123abcd"))), command);
    }
}

TEST(ContextCommandParse, Table)
{
    using C = ContextCommand;
    const struct
    {
        const char *url;
        std::optional<ContextCommand> expected;
    } cases[] = {
        {"QUORRENDEL://NEW?type=txt&dir=/x", C::makeNew(QStringLiteral("txt"), QStringLiteral("/x"))},
        {"quorrendel://files?Path=/a", std::nullopt},
        {"quorrendel://files?path=rel&path=/a", C::openInFiles({QStringLiteral("/a")})},
        {"quorrendel://files?path=rel", std::nullopt},
        {"quorrendel://new?type=txt&dir=&dir=/x", std::nullopt},
        {"quorrendel://terminal?dir=&dir=/x", std::nullopt},
        {"quorrendel://paste?dir=&dir=/x", std::nullopt},
        {"quorrendel://paste?dir=x", std::nullopt},
        {"quorrendel://new?dir=/x", std::nullopt},
        {"quorrendel://cut?path=%ZZ&path=/a%20b", C::cut({QStringLiteral("/a b")})},
        {"quorrendel://cut?path=/a+b", C::cut({QStringLiteral("/a+b")})},
        {"quorrendel://cut?path=/%FF", std::nullopt},
        // A control character in any value refuses the whole command: a NUL would cut the path
        // short ("…/victimdir%00/renamed" names "…/victimdir" to the system).
        {"quorrendel://cut?path=/tmp/victimdir%00/renamed", std::nullopt},
        {"quorrendel://cut?path=/tmp/ok&path=/tmp/victimdir%00/renamed", std::nullopt},
        {"quorrendel://paste?dir=/tmp/a%0Ab", std::nullopt},
        {"quorrendel://terminal?dir=/tmp/a%1Bb", std::nullopt},
        {"quorrendel://new?type=txt%7F&dir=/tmp", std::nullopt},
        {"quorrendel://new?type=txt&dir=/tmp%C2%85", std::nullopt},
        {"quorrendel://openwith?app=/A%00.app&path=/a", std::nullopt},
        {"quorrendel://copypath?path=/a%09b", std::nullopt},
        {"quorrendel://cut?path=/tmp/a&t=ab%00", std::nullopt},
        {"quorrendel://cut?path=/tmp/t%C3%BCrk%C3%A7e", C::cut({QStringLiteral("/tmp/türkçe")})},
        {"quorrendel://cut?path=/a%2", std::nullopt},
        {"quorrendel://new?type=a=b=c&dir=/x", C::makeNew(QStringLiteral("a=b=c"), QStringLiteral("/x"))},
        {"quorrendel://hidden?show=yes", C::setHidden(false)},
        {"quorrendel://hidden", C::setHidden(false)},
        {"quorrendel://hidden?show=1&show=0", C::setHidden(true)},
        {"quorrendel://settings?anything=%ZZ", C::settings()},
        {"quorrendel://openwith?app=/A.app&path=/p",
         C::openWith(QStringLiteral("/A.app"), {QStringLiteral("/p")})},
        {"quorrendel://openwith?app=A.app&path=/p", std::nullopt},
        {"quorrendel://openwith?app=/bin/sh&path=/p", std::nullopt},
        {"quorrendel://openwith?app=&path=/p", C::openWith(std::nullopt, {QStringLiteral("/p")})},
        {"quorrendel://openwith?app=/A.app", std::nullopt},
        // Desktop entries, by their file or their ID; an ID names no folder.
        {"quorrendel://openwith?app=/usr/share/applications/org.gnome.gedit.desktop&path=/p",
         C::openWith(QStringLiteral("/usr/share/applications/org.gnome.gedit.desktop"), {QStringLiteral("/p")})},
        {"quorrendel://openwith?app=firefox-esr.desktop&path=/p",
         C::openWith(QStringLiteral("firefox-esr.desktop"), {QStringLiteral("/p")})},
        {"quorrendel://openwith?app=../firefox.desktop&path=/p", std::nullopt},
        {"quorrendel://openwith?app=apps/firefox.desktop&path=/p", std::nullopt},
        {"quorrendel://openwith?app=.desktop&path=/p", std::nullopt},
        {"quorrendel://openwith?app=/usr/share/applications/firefox.desktop.sh&path=/p", std::nullopt},
        {"quorrendel://copypath?path=/a&&path&=x&path=/b",
         C::copyPath({QStringLiteral("/a"), QStringLiteral("/b")})},
        {"quorrendel://erase?path=/a", std::nullopt},
        {"quorrendel:///new?type=txt&dir=/x", std::nullopt},
        {"quorrendel:new?type=txt&dir=/x", std::nullopt},
        {"https://new?type=txt&dir=/x", std::nullopt},
        {"new?type=txt&dir=/x", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.url);
        EXPECT_EQ(ContextCommand::parse(QString::fromUtf8(c.url)), c.expected);
    }
}

// Every text that is no command says why, in the words the command log writes after "REDDEDİLDİ".
TEST(ContextCommandParse, RefusalsSayWhy)
{
    const struct
    {
        const char *url;
        const char *reason;
    } cases[] = {
        {"", "boş komut"},
        {"new?type=txt&dir=/x", "adres okunamadı"},
        {"https://new?type=txt&dir=/x", "başka bir şema: https"},
        {"quorrendel:///new?type=txt&dir=/x", "komut adı yok"},
        {"quorrendel://erase?path=/a", "bilinmeyen komut"},
        {"quorrendel://cut?path=/tmp/victimdir%00/renamed", "denetim karakteri"},
        {"quorrendel://new?dir=/x", "eksik değer: type"},
        {"quorrendel://new?type=txt&dir=x", "klasör eksik ya da mutlak değil: dir"},
        {"quorrendel://paste", "klasör eksik ya da mutlak değil: dir"},
        {"quorrendel://files?path=rel", "mutlak yol yok: path"},
        {"quorrendel://openwith?app=/bin/sh&path=/p", "uygulama ne .app paketi ne masaüstü girdisi: app"},
        {"quorrendel://cut?path=/a&path=/b%FF", "yol UTF-8 değil: path"},
        {"quorrendel://files?path=/b%FF", "yol UTF-8 değil: path"},
        {"quorrendel://new?type=txt&dir=/k%FE", "yol UTF-8 değil: dir"},
        {"quorrendel://cut?path=/a%0A%FF", "denetim karakteri"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.url);
        const ParsedCommand parsed = ContextCommand::parseExplained(QString::fromUtf8(c.url));
        EXPECT_EQ(parsed.command, std::nullopt);
        EXPECT_EQ(parsed.refusal, QString::fromUtf8(c.reason));
    }
    const ParsedCommand good = ContextCommand::parseExplained(QStringLiteral("quorrendel://settings"));
    EXPECT_EQ(good.command, ContextCommand::settings());
    EXPECT_TRUE(good.refusal.isEmpty());
}

TEST(ContextCommandParse, ASelectionWithAPathThatIsNotUtf8IsWithheldWhole)
{
    const QString bad = ContextCommand::textForNativePath(QByteArray("/k/bozuk\xff ad"));
    const ContextCommand sent =
        ContextCommand::cut({QStringLiteral("/k/a b"), bad, QStringLiteral("/k/it's \"q\"")});
    const ParsedCommand parsed = ContextCommand::parseExplained(sent.urlText(QStringLiteral("0123abcd")));
    EXPECT_EQ(parsed.command, std::nullopt);
    EXPECT_EQ(parsed.withheld, sent);
    EXPECT_EQ(parsed.uncarriedPath, bad);
    EXPECT_EQ(ContextCommand::displayText(bad), QStringLiteral("/k/bozuk\uFFFD ad"));

    // Only paths and folders are held back: another value that is not UTF-8 is left out as before.
    const ParsedCommand other = ContextCommand::parseExplained(QStringLiteral("quorrendel://new?type=t%FF&dir=/k"));
    EXPECT_EQ(other.refusal, QStringLiteral("eksik değer: type"));
    EXPECT_EQ(other.withheld, std::nullopt);
}
