#include "files/engine/ConflictNaming.h"
#include "files/engine/FileUndoRecord.h"
#include "files/engine/PathResolver.h"
#include "files/engine/TransferDecision.h"
#include "platform/Volumes.h"

#include <QSet>
#include <gtest/gtest.h>

namespace {

const QString home = QStringLiteral("/Users/a");
const QString cwd = QStringLiteral("/a/b/c");

std::optional<QString> resolveWith(const QString &typed, const QMap<QString, QString> &env = {})
{
    return PathResolver::resolve(typed, home, env, cwd);
}

} // namespace

TEST(PathResolverTest, TypedTexts)
{
    const QMap<QString, QString> env{{QStringLiteral("BAR"), QStringLiteral("bar")}};
    struct Case
    {
        QString typed;
        std::optional<QString> expected;
    };
    const std::vector<Case> cases = {
        {QStringLiteral("  \"/Users/a/Belgeler\"  "), QStringLiteral("/Users/a/Belgeler")},
        {QStringLiteral("'/x\""), QStringLiteral("/a/b/c/'/x\"")},
        {QStringLiteral("\"\""), std::nullopt},
        {QStringLiteral("   "), std::nullopt},
        // Without folder settings, as xdg-user-dir answers: the desktop's own folder, else the home.
        {QStringLiteral("BELGELER"), QStringLiteral("/Users/a")},
        {QStringLiteral("belgelerim"), QStringLiteral("/Users/a")},
        {QStringLiteral("Documents"), QStringLiteral("/Users/a")},
        {QStringLiteral("Masaustu"), QStringLiteral("/Users/a/Desktop")},
        {QStringLiteral("İNDİRİLENLER"), QStringLiteral("/Users/a")},
        // Turkish lower-casing turns the I of MUSIC into a dotless ı: no folder name.
        {QStringLiteral("MUSIC"), QStringLiteral("/a/b/c/MUSIC")},
        {QStringLiteral("bu mac"), QStringLiteral("/media")},
        {QStringLiteral("This PC"), QStringLiteral("/media")},
        {QStringLiteral("Bu Bilgisayar"), QStringLiteral("/media")},
        {QStringLiteral("THIS PC"), QStringLiteral("/a/b/c/THIS PC")}, // its I lower-cases to a dotless ı
        {QStringLiteral("Ev"), home},
        {QStringLiteral("home"), home},
        {QStringLiteral("%USERPROFILE%\\Desktop\\Yeni"), QStringLiteral("/Users/a/Desktop/Yeni")},
        {QStringLiteral("C:\\Temp"), QStringLiteral("/a/b/c/C:/Temp")},
        {QStringLiteral("/x\\y/z"), QStringLiteral("/x\\y/z")},
        {QStringLiteral("file:///Users/a/My%20Docs/"), QStringLiteral("/Users/a/My Docs")},
        {QStringLiteral("file://localhost/srv/x"), QStringLiteral("/srv/x")},
        {QStringLiteral("file://LOCALHOST/srv/x%20y/"), QStringLiteral("/srv/x y")},
        {QStringLiteral("~"), home},
        {QStringLiteral("~/"), home},
        {QStringLiteral("~/../x"), QStringLiteral("/Users/x")},
        {QStringLiteral("~bob/x"), QStringLiteral("/a/b/c/~bob/x")},
        {QStringLiteral("../.."), QStringLiteral("/a")},
        {QStringLiteral("/.."), QStringLiteral("/")},
        {QStringLiteral("//a///b/"), QStringLiteral("/a/b")},
        {QStringLiteral("$HOME/Desktop"), QStringLiteral("/Users/a/Desktop")},
        {QStringLiteral("${HOME}"), home},
        {QStringLiteral("/%FOO%BAR%"), QStringLiteral("/%FOObar")},
    };
    for (const Case &c : cases)
        EXPECT_EQ(resolveWith(c.typed, env), c.expected) << c.typed.toStdString();
}

// A computer word opens the folder of the user's mounted media, never a folder this system lacks.
TEST(PathResolverTest, ComputerWordsOpenTheMediaFolder)
{
    const QString media = QStringLiteral("/run/media/a");
    EXPECT_EQ(PathResolver::resolve(QStringLiteral("bilgisayarım"), home, {}, cwd, {}, media), media);
    EXPECT_EQ(PathResolver::resolve(QStringLiteral("bu mac"), home, {}, cwd, {}, media), media);

    const auto folderOf = [](const QSet<QString> &dirs, const QString &user) {
        return Volumes::mediaFolder(user, [&dirs](const QString &path) { return dirs.contains(path); });
    };
    EXPECT_EQ(folderOf({QStringLiteral("/run/media/a"), QStringLiteral("/media/a")}, QStringLiteral("a")),
              QStringLiteral("/run/media/a"));
    EXPECT_EQ(folderOf({QStringLiteral("/media/a")}, QStringLiteral("a")), QStringLiteral("/media/a"));
    EXPECT_EQ(folderOf({}, QStringLiteral("a")), QStringLiteral("/media"));
    EXPECT_EQ(folderOf({QStringLiteral("/media/../etc")}, QStringLiteral("../etc")),
              QStringLiteral("/media"));
}

TEST(PathResolverTest, ExpandVariables)
{
    const QMap<QString, QString> withHome{{QStringLiteral("HOME"), QStringLiteral("/h")},
                                          {QStringLiteral("X_1"), QStringLiteral("v")}};
    struct Case
    {
        QString text;
        QMap<QString, QString> env;
        QString expected;
    };
    const std::vector<Case> cases = {
        {QStringLiteral("$HOME"), {}, home},
        {QStringLiteral("$HOME"), withHome, QStringLiteral("/h")},
        {QStringLiteral("%homepath%"), {}, home},
        {QStringLiteral("$"), {}, QStringLiteral("$")},
        {QStringLiteral("$-a"), {}, QStringLiteral("$-a")},
        {QStringLiteral("%%"), {}, QStringLiteral("%%")},
        {QStringLiteral("${nope"), {}, QStringLiteral("${nope")},
        {QStringLiteral("$x_1/y"), withHome, QStringLiteral("v/y")},
        {QStringLiteral("%a b%"), {}, QStringLiteral("%a b%")},
    };
    for (const Case &c : cases)
        EXPECT_EQ(PathResolver::expandVariables(c.text, c.env, home), c.expected) << c.text.toStdString();
}

TEST(BreadcrumbsTest, Branches)
{
    const QMap<QString, QString> volumes{{QStringLiteral("/"), QStringLiteral("Disk")},
                                         {QStringLiteral("/Volumes/USB"), QStringLiteral("USB")}};
    using C = QList<Crumb>;
    const auto crumbs = [&](const QString &p) { return Breadcrumbs::crumbs(p, home, QStringLiteral("Disk"), volumes); };
    EXPECT_EQ(crumbs(home), (C{{QStringLiteral("Ev"), home}}));
    EXPECT_EQ(crumbs(QStringLiteral("/")), (C{{QStringLiteral("Disk"), QStringLiteral("/")}}));
    EXPECT_EQ(crumbs(QStringLiteral("/tmp")),
              (C{{QStringLiteral("Disk"), QStringLiteral("/")}, {QStringLiteral("tmp"), QStringLiteral("/tmp")}}));
    EXPECT_EQ(crumbs(QStringLiteral("/Volumes/USB/a")),
              (C{{QStringLiteral("USB"), QStringLiteral("/Volumes/USB")},
                 {QStringLiteral("a"), QStringLiteral("/Volumes/USB/a")}}));
    EXPECT_EQ(crumbs(QStringLiteral("/Users/a/Documents/Rapor/Desktop")),
              (C{{QStringLiteral("Ev"), home},
                 {QStringLiteral("Documents"), QStringLiteral("/Users/a/Documents")},
                 {QStringLiteral("Rapor"), QStringLiteral("/Users/a/Documents/Rapor")},
                 {QStringLiteral("Desktop"), QStringLiteral("/Users/a/Documents/Rapor/Desktop")}}));
    EXPECT_EQ(crumbs(QStringLiteral("/Users/ab")).size(), 3); // not inside the home folder
}

// A Turkish system keeps its standard folders under Turkish names: typed names, crumbs and titles
// follow the folder settings, and a folder with the usual English name is then an ordinary one.
TEST(BreadcrumbsTest, StandardFoldersFollowTheFolderSettings)
{
    const QMap<QString, QString> userDirs{{QStringLiteral("DOCUMENTS"), QStringLiteral("/Users/a/Belgeler")},
                                          {QStringLiteral("VIDEOS"), QStringLiteral("/Users/a/Videolar")},
                                          {QStringLiteral("MUSIC"), QStringLiteral("/data/Müzik")}};
    struct Case
    {
        QString typed;
        QString expected;
    };
    const std::vector<Case> cases = {
        {QStringLiteral("belgeler"), QStringLiteral("/Users/a/Belgeler")},
        {QStringLiteral("Documents"), QStringLiteral("/Users/a/Belgeler")},
        {QStringLiteral("Filmler"), QStringLiteral("/Users/a/Videolar")},
        {QStringLiteral("videolar"), QStringLiteral("/Users/a/Videolar")},
        {QStringLiteral("müzik"), QStringLiteral("/data/Müzik")},
        {QStringLiteral("indirilenler"), QStringLiteral("/Users/a")}, // no entry: the home folder
        {QStringLiteral("masaüstü"), QStringLiteral("/Users/a/Desktop")}, // but the desktop's own
    };
    for (const Case &c : cases)
        EXPECT_EQ(PathResolver::resolve(c.typed, home, {}, cwd, userDirs), c.expected) << c.typed.toStdString();

    struct Title
    {
        QString dir;
        QString expected;
    };
    const std::vector<Title> titles = {
        {QStringLiteral("Videolar"), QStringLiteral("Videolar")}, // the XDG videos folder's own name here
        {QStringLiteral("Belgeler"), QStringLiteral("Belgeler")},
        {QStringLiteral("Movies"), QStringLiteral("Movies")},       // not the videos folder here
        {QStringLiteral("Music"), QStringLiteral("Music")},         // the music folder is elsewhere
        {QStringLiteral("Downloads"), QStringLiteral("Downloads")}, // no entry: no such folder
        {QStringLiteral("Desktop"), QStringLiteral("Masaüstü")},    // no entry: the desktop's own
    };
    for (const Title &t : titles)
        EXPECT_EQ(Breadcrumbs::localizedFolderName(t.dir, home, userDirs), t.expected) << t.dir.toStdString();

    using C = QList<Crumb>;
    EXPECT_EQ(Breadcrumbs::crumbs(QStringLiteral("/Users/a/Videolar/Tatil"), home, QStringLiteral("Disk"), {}, userDirs),
              (C{{QStringLiteral("Ev"), home},
                 {QStringLiteral("Videolar"), QStringLiteral("/Users/a/Videolar")},
                 {QStringLiteral("Tatil"), QStringLiteral("/Users/a/Videolar/Tatil")}}));
}

TEST(ConflictNamingTest, Split)
{
    struct Case
    {
        QString name;
        bool folder;
        QString base;
        QString ext;
    };
    const std::vector<Case> cases = {
        {QStringLiteral("rapor.docx"), false, QStringLiteral("rapor"), QStringLiteral(".docx")},
        {QStringLiteral("arşiv.tar.gz"), false, QStringLiteral("arşiv.tar"), QStringLiteral(".gz")},
        {QStringLiteral("son."), false, QStringLiteral("son."), {}},
        {QStringLiteral("proje.eski"), true, QStringLiteral("proje.eski"), {}},
        {QStringLiteral(".gitignore"), false, QStringLiteral(".gitignore"), {}},
        {QStringLiteral("a.abcdefghijk"), false, QStringLiteral("a"), QStringLiteral(".abcdefghijk")},
        {QStringLiteral("a.abcdefghijkl"), false, QStringLiteral("a.abcdefghijkl"), {}},
        {QStringLiteral("Not 1.2 son"), false, QStringLiteral("Not 1.2 son"), {}},
    };
    for (const Case &c : cases) {
        const auto s = ConflictNaming::split(c.name, c.folder);
        EXPECT_EQ(s.base, c.base) << c.name.toStdString();
        EXPECT_EQ(s.extension, c.ext) << c.name.toStdString();
    }
    EXPECT_EQ(ConflictNaming::baseNameLength(QStringLiteral("çizim.png"), false), 5);
    EXPECT_EQ(ConflictNaming::baseNameLength(QStringLiteral("a😀.png"), false), 3);
}

TEST(ConflictNamingTest, UniqueAndCopyNames)
{
    struct Case
    {
        QString wanted;
        bool folder;
        QSet<QString> taken;
        bool copy;
        std::optional<QString> expected;
    };
    const QString maxCounter = QStringLiteral("a (9223372036854775807).txt");
    const std::vector<Case> cases = {
        {QStringLiteral("Rapor.docx"), false, {QStringLiteral("Rapor.docx"), QStringLiteral("Rapor (2).docx")}, false,
         QStringLiteral("Rapor (3).docx")},
        {QStringLiteral("Rapor (7).docx"), false, {QStringLiteral("Rapor (7).docx")}, false,
         QStringLiteral("Rapor (8).docx")},
        {QStringLiteral("Yeni Klasör (2)"), true, {QStringLiteral("Yeni Klasör (2)")}, false,
         QStringLiteral("Yeni Klasör (3)")},
        {QStringLiteral("a (007).txt"), false, {QStringLiteral("a (007).txt")}, false, QStringLiteral("a (8).txt")},
        {QStringLiteral("a (99999999999999999999).txt"), false, {QStringLiteral("a (99999999999999999999).txt")}, false,
         QStringLiteral("a (99999999999999999999) (2).txt")},
        {maxCounter, false, {maxCounter}, false, QStringLiteral("a (9223372036854775807) (2).txt")},
        {QStringLiteral("Rapor(2).txt"), false, {QStringLiteral("Rapor(2).txt")}, false,
         QStringLiteral("Rapor(2) (2).txt")},
        {QStringLiteral("free.txt"), false, {}, false, QStringLiteral("free.txt")},
        {QStringLiteral("Rapor.docx"), false, {}, true, QStringLiteral("Rapor - Kopya.docx")},
        {QStringLiteral("Rapor.docx"), false, {QStringLiteral("Rapor - Kopya.docx")}, true,
         QStringLiteral("Rapor - Kopya (2).docx")},
        {QStringLiteral("Rapor.docx"), false,
         {QStringLiteral("Rapor - Kopya.docx"), QStringLiteral("Rapor - Kopya (2).docx")}, true,
         QStringLiteral("Rapor - Kopya (3).docx")},
        {QStringLiteral("Rapor - Kopya.docx"), false, {QStringLiteral("Rapor - Kopya.docx")}, true,
         QStringLiteral("Rapor - Kopya (2).docx")},
        {QStringLiteral("Rapor - Kopya (2).docx"), false, {}, true, QStringLiteral("Rapor - Kopya (2) - Kopya.docx")},
    };
    for (const Case &c : cases) {
        const auto exists = [&](const QString &n) { return c.taken.contains(n); };
        const auto got = c.copy ? ConflictNaming::copyName(c.wanted, c.folder, exists)
                                : ConflictNaming::uniqueName(c.wanted, c.folder, exists);
        EXPECT_EQ(got, c.expected) << c.wanted.toStdString();
    }
}

TEST(ConflictNamingTest, AlwaysTakenEndsWithoutAName)
{
    int asked = 0;
    const auto got = ConflictNaming::uniqueName(QStringLiteral("x.txt"), false, [&](const QString &) {
        ++asked;
        return true;
    });
    EXPECT_EQ(got, std::nullopt);
    EXPECT_EQ(asked, ConflictNaming::maxCandidates + 1);
    // Near the top of the range the search stops at the last representable number.
    const auto top = ConflictNaming::uniqueName(QStringLiteral("a (9223372036854775806)"), true,
                                                [](const QString &) { return true; });
    EXPECT_EQ(top, std::nullopt);
}

TEST(NameValidationTest, Messages)
{
    struct Case
    {
        QString name;
        std::optional<QString> message;
    };
    const std::vector<Case> cases = {
        {QStringLiteral("   "), QStringLiteral("Ad boş olamaz.")},
        {QStringLiteral("\t"), QStringLiteral("Ad boş olamaz.")},
        {QStringLiteral(" .. "), QStringLiteral("“..” ad olarak kullanılamaz.")},
        {QStringLiteral("a/b:c"), QStringLiteral("Ad “/” karakterini içeremez.")},
        // A colon is a name's own character here; only the bytes the system cannot name are refused.
        {QStringLiteral("10:30 toplantı"), std::nullopt},
        {QStringLiteral("a") + QChar(0) + QStringLiteral("b"), QStringLiteral("Ad NUL karakteri içeremez.")},
        {QStringLiteral("a/") + QChar(0), QStringLiteral("Ad “/” karakterini içeremez.")},
        {QString(128, QChar(0x00E7)), QStringLiteral("Ad çok uzun (en çok 255 bayt).")},
        {QString(255, QLatin1Char('a')), std::nullopt},
        {QStringLiteral(" a\n"), std::nullopt},
    };
    for (const Case &c : cases)
        EXPECT_EQ(NameValidation::validate(c.name), c.message) << c.name.toStdString();
}

TEST(TransferDecisionTest, MoveOrCopyAndInside)
{
    struct MoveCase
    {
        bool same, option, command, move;
    };
    for (const MoveCase &c : std::vector<MoveCase>{{true, false, false, true},
                                                   {true, true, false, false},
                                                   {false, false, false, false},
                                                   {false, false, true, true},
                                                   {false, true, true, false}})
        EXPECT_EQ(TransferDecision::shouldMove(c.same, c.option, c.command), c.move);

    struct InsideCase
    {
        QString path, ancestor;
        bool inside;
    };
    for (const InsideCase &c : std::vector<InsideCase>{{"/a/b", "/a/b", true},
                                                       {"/a/b/c", "/a/b", true},
                                                       {"/a/b/../b/c", "/a/b", true},
                                                       {"/a/bc", "/a/b", false},
                                                       {"/x", "/", true},
                                                       {"/a", "/a/b", false}})
        EXPECT_EQ(TransferDecision::isSameOrInside(c.path, c.ancestor), c.inside) << c.path.toStdString();

    EXPECT_EQ(TransferKinds::fromRawValue(QStringLiteral("move")), TransferKind::move);
    EXPECT_EQ(TransferKinds::fromRawValue(QStringLiteral("Move")), std::nullopt);
}

TEST(FileUndoRecordTest, TitlesAndSteps)
{
    using R = FileUndoRecord;
    using S = FileUndoRecord::Step;
    const R move = R::move({{"/A", "/X"}, {"/B", "/Y"}});
    EXPECT_EQ(move.title(), QStringLiteral("Taşıma"));
    EXPECT_EQ(move.undoSteps(), (QList<S>{{"/Y", QByteArray("/B")}, {"/X", QByteArray("/A")}}));
    const R create = R::create({"/1", "/2", "/3"});
    EXPECT_EQ(create.title(), QStringLiteral("Oluşturma"));
    EXPECT_EQ(create.undoSteps(), (QList<S>{{"/1", std::nullopt}, {"/2", std::nullopt}, {"/3", std::nullopt}}));
    EXPECT_EQ(R::rename("/a", "/b").undoSteps(), (QList<S>{{"/b", QByteArray("/a")}}));
    // Names are bytes: one that is no UTF-8 comes back as it was.
    EXPECT_EQ(R::rename("/caf\xe9", "/b").undoSteps(), (QList<S>{{"/b", QByteArray("/caf\xe9")}}));
    EXPECT_EQ(R::trash({}).title(), QStringLiteral("Çöp Sepeti'ne Taşıma"));
    EXPECT_EQ(R::restoreFromTrash({}).title(), QStringLiteral("Geri Yükleme"));
    EXPECT_EQ(R::rename("/a", "/b").title(), QStringLiteral("Yeniden Adlandırma"));
    EXPECT_NE(R::move({{"/A", "/X"}}), R::trash({{"/A", "/X"}}));
}

TEST(QuickAccessListTest, PinAndUnpin)
{
    struct Case
    {
        QStringList paths;
        QStringList list;
        std::optional<int> at;
        QStringList expected;
    };
    const std::vector<Case> cases = {
        {{"D", "A"}, {"A", "B", "C", "D"}, 2, {"B", "D", "A", "C"}},
        {{"B"}, {"A", "B"}, 9, {"A", "B"}},
        {{"C", "C"}, {"A"}, std::nullopt, {"A", "C"}},
        {{"Z"}, {"A", "B"}, -3, {"Z", "A", "B"}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(QuickAccessList::pin(c.paths, c.list, c.at), c.expected);
    EXPECT_EQ(QuickAccessList::unpin("Q", {"A", "B"}), (QStringList{"A", "B"}));
    EXPECT_EQ(QuickAccessList::unpin("A", {"A", "B", "A"}), (QStringList{"B"}));
}
