// The shared MIME database: a type's patterns read from its own file, and names without a dot.
#include "TempHome.h"
#include "platform/ContentTypes.h"

#include <QDir>
#include <QFile>
#include <QMimeDatabase>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

void globsWrite(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

} // namespace

// Every type's patterns are those Qt's database gives for its name, from the same folders, in its
// order, and an alias's are its type's. On purpose with this machine's database (label "host"):
// whatever its packages define, also names that are a type and an alias at once.
TEST_F(TempHomeTest, GlobPatternsAreTheDatabasesOwnForEveryType)
{
    const QMimeDatabase database;
    const QList<QMimeType> types = database.allMimeTypes();
    ASSERT_GT(types.size(), 100);
    qsizetype withPatterns = 0;
    for (const QMimeType &type : types) {
        const QStringList ours = ContentTypes::globPatterns(type.name());
        EXPECT_EQ(ours, database.mimeTypeForName(type.name()).globPatterns()) << qPrintable(type.name());
        for (const QString &alias : type.aliases())
            EXPECT_EQ(ContentTypes::globPatterns(alias), database.mimeTypeForName(alias).globPatterns())
                << qPrintable(alias);
        withPatterns += !ours.isEmpty();
    }
    EXPECT_GT(withPatterns, 100);
    EXPECT_TRUE(ContentTypes::globPatterns(QStringLiteral("text/plain")).contains(QStringLiteral("*.txt")));

    // Names without a dot still get the type the database gives them, in any case.
    EXPECT_EQ(ContentTypes::contentTypeForName(QStringLiteral("Makefile"), false), QStringLiteral("text/x-makefile"));
    EXPECT_EQ(ContentTypes::contentTypeForName(QStringLiteral("AUTHORS"), false), QStringLiteral("text/x-authors"));
    EXPECT_EQ(ContentTypes::contentTypeForName(QStringLiteral("benioku"), false), std::nullopt);
}

// The user's folder comes first, as for Qt's database; a type that is no plain name finds no
// file, a file that is no regular file is passed over at once, the XML's escapes are undone.
TEST_F(TempHomeTest, GlobPatternsTakeTheUsersFolderFirstAndNoHostileName)
{
    const QString mime = home() + QStringLiteral("/.local/share/mime");
    globsWrite(
        mime + QStringLiteral("/text/x-tessaran.xml"),
        "<?xml version=\"1.0\"?>\n<mime-type xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\" "
        "type=\"text/x-tessaran\">\n  <comment>Tessaran &lt;glob pattern=\"*.no\"/&gt;</comment>\n"
        "  <glob pattern=\"*.tsr\"/>\n  <glob weight=\"60\" pattern=\"A&amp;B*\" case-sensitive=\"true\"/>\n"
        "  <glob pattern=\"*.tsr\"/>\n</mime-type>\n");
    globsWrite(mime + QStringLiteral("/aliases"), "text/x-tessaran-eski text/x-tessaran\n");
    globsWrite(mime + QStringLiteral("/image/png.xml"),
               "<mime-type type=\"image/png\"><glob pattern=\"*.resim\"/></mime-type>");
    QDir().mkpath(mime + QStringLiteral("/text"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(mime + QStringLiteral("/text/plain.xml")).constData(), 0600), 0);

    const QStringList tessaran{QStringLiteral("*.tsr"), QStringLiteral("A&B*")};
    EXPECT_EQ(ContentTypes::globPatterns(QStringLiteral("text/x-tessaran")), tessaran);
    EXPECT_EQ(ContentTypes::globPatterns(QStringLiteral("text/x-tessaran-eski")), tessaran);
    EXPECT_EQ(ContentTypes::globPatterns(QStringLiteral("image/png")),
              QStringList{QStringLiteral("*.resim")});
    EXPECT_TRUE(ContentTypes::globPatterns(QStringLiteral("text/plain")).contains(QStringLiteral("*.txt")));
    for (const char *name : {"../mime/text/x-tessaran", "text/../text/x-tessaran", "text/x-tessaran/..",
                             "text", "/text/x-tessaran", "text/.x", "application/x-tessaran-none"})
        EXPECT_TRUE(ContentTypes::globPatterns(QString::fromLatin1(name)).isEmpty()) << name;
}

// A name that one package makes a type of its own and the aliases file maps to another type (as
// certificate types are where two packages describe them): the alias wins, as in Qt's database,
// and its own file's patterns are never given for it.
TEST_F(TempHomeTest, ANameThatIsATypeAndAnAliasIsTheAlias)
{
    const QString mime = home() + QStringLiteral("/.local/share/mime");
    globsWrite(mime + QStringLiteral("/application/x-tessaran-ca-cert.xml"),
               "<mime-type type=\"application/x-tessaran-ca-cert\"><glob pattern=\"*.tder\"/>"
               "<glob pattern=\"*.tcrt\"/></mime-type>");
    globsWrite(mime + QStringLiteral("/application/x-tessaran-pkix.xml"),
               "<mime-type type=\"application/x-tessaran-pkix\"><glob pattern=\"*.tcer\"/>"
               "<glob pattern=\"*.tcrt\"/><alias type=\"application/x-tessaran-ca-cert\"/></mime-type>");
    globsWrite(mime + QStringLiteral("/aliases"), "application/x-tessaran-ca-cert application/x-tessaran-pkix\n");

    const QStringList pkix{QStringLiteral("*.tcer"), QStringLiteral("*.tcrt")};
    EXPECT_EQ(ContentTypes::globPatterns(QStringLiteral("application/x-tessaran-ca-cert")), pkix);
    EXPECT_EQ(ContentTypes::globPatterns(QStringLiteral("application/x-tessaran-pkix")), pkix);
}

// A type's kind is its Turkish comment, the user's folder's word first; a type without one (the
// database has none for launchers here) has none, never the English comment of the locale.
TEST_F(TempHomeTest, TypeDescriptionsAreTurkish)
{
    globsWrite(home() + QStringLiteral("/.local/share/mime/packages/tessaran.xml"),
               "<?xml version=\"1.0\"?>\n<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n"
               "  <mime-type type=\"application/pdf\"><comment xml:lang=\"tr\">taşınabilir belge</comment></mime-type>\n"
               "</mime-info>\n");
    EXPECT_EQ(ContentTypes::localizedTypeDescription(QStringLiteral("application/pdf")), QStringLiteral("Taşınabilir belge"));
    EXPECT_EQ(ContentTypes::localizedTypeDescription(QStringLiteral("image/png")), QStringLiteral("PNG görüntüsü"));
    const QString launcher = ContentTypes::localizedTypeDescription(QStringLiteral("application/x-desktop"));
    const QMimeType desktop = QMimeDatabase().mimeTypeForName(QStringLiteral("application/x-desktop"));
    EXPECT_NE(launcher, desktop.comment());
    EXPECT_NE(launcher.toLower(), QStringLiteral("desktop entry"));
    EXPECT_EQ(ContentTypes::localizedTypeDescription(QStringLiteral("application/x-tessaran-yok")), QString());
}
