// Every symbol name written in the code has a picture: a file of the installed icon theme or one
// the kit draws, never the placeholder square.
#include "platform/IconTheme.h"
#include "platform/Workspace.h"
#include "shell/ModuleList.h"
#include "ui/Symbols.h"

#include <QDirIterator>
#include <QFile>
#include <QIcon>
#include <QRegularExpression>
#include <QSet>
#include <gtest/gtest.h>

namespace {

// Dotted names that are identifiers, preference keys, object names or file names, not symbols.
bool symbolNamesIsOtherName(const QString &name)
{
    static const QSet<QString> firstParts{
        QStringLiteral("com"),      QStringLiteral("org"),     QStringLiteral("net"),        QStringLiteral("io"),
        QStringLiteral("public"),   QStringLiteral("alttab"),  QStringLiteral("contextmenu"), QStringLiteral("files"),
        QStringLiteral("keys"),     QStringLiteral("menu"),    QStringLiteral("tile"),       QStringLiteral("taskmgr"),
        QStringLiteral("tessaran"), QStringLiteral("winkeys"), QStringLiteral("user"),       QStringLiteral("commit"),
        QStringLiteral("credential"), QStringLiteral("gpg"),   QStringLiteral("go"),         QStringLiteral("python"),
        QStringLiteral("fuse"),     QStringLiteral("global"),  QStringLiteral("styles"),     QStringLiteral("env"),
        QStringLiteral("security"), QStringLiteral("trusted"), QStringLiteral("system"), // extended attributes
        QStringLiteral("xa"), // Flatpak remote keys
    };
    static const QSet<QString> lastParts{QStringLiteral("txt"), QStringLiteral("gz"), QStringLiteral("xml"),
                                         QStringLiteral("json"), QStringLiteral("pub"), QStringLiteral("plist"),
                                         QStringLiteral("list"), QStringLiteral("cache"), QStringLiteral("desktop"),
                                         QStringLiteral("sock"),  QStringLiteral("target"), QStringLiteral("d"),
                                         QStringLiteral("conf"),   QStringLiteral("state"),
                                         QStringLiteral("io")}; // Debian's docker.io package
    static const QRegularExpression versioned(QStringLiteral("^[a-z]+\\d+(\\.\\d+)+$")); // "python3.11"
    static const QRegularExpression library(QStringLiteral("^lib[a-z0-9]+\\.so(\\.\\d+)*$")); // "libsqlite3.so.0"
    // Words that stand beside a symbol in the same statement.
    static const QSet<QString> words{QStringLiteral("symbol"),  QStringLiteral("symbols"),  QStringLiteral("details"),
                                     QStringLiteral("icons"),   QStringLiteral("home"),     QStringLiteral("license"),
                                     QStringLiteral("none"),    QStringLiteral("on"),       QStringLiteral("off"),
                                     QStringLiteral("shortcuts"), QStringLiteral("xcode"),  QStringLiteral("title"),
                                     QStringLiteral("id"),      QStringLiteral("brew"),     QStringLiteral("path"),
                                     QStringLiteral("rosetta"), QStringLiteral("shell"),    QStringLiteral("desktop"),
                                     QStringLiteral("toolchain"), // the health check beside its symbol
                                     QStringLiteral("documents"), QStringLiteral("downloads"),
                                     // action ids and XKB keysyms beside their item's symbol
                                     QStringLiteral("cut"),     QStringLiteral("paste"),    QStringLiteral("hidden"),
                                     QStringLiteral("space")};
    const QStringList parts = name.split(QLatin1Char('.'));
    return words.contains(name) || (parts.size() > 1 && (firstParts.contains(parts.first()) ||
                                                         lastParts.contains(parts.last()))) ||
           versioned.match(name).hasMatch() || library.match(name).hasMatch();
}

// Names in string literals of the sources that are symbols: every dotted lower-case name, and a
// plain word in a statement that speaks of a symbol or builds a menu item.
QMap<QString, QString> symbolNamesInCode()
{
    static const QRegularExpression literal(QStringLiteral("\"([a-z][a-z0-9]*(?:\\.[a-z0-9]+)*)\""));
    QMap<QString, QString> found; // name -> first file
    const QString root = QStringLiteral(TESSARAN_SOURCE_DIR "/src");
    QDirIterator it(root, {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QString text = QString::fromUtf8(file.readAll());
        for (auto m = literal.globalMatch(text); m.hasNext();) {
            const QRegularExpressionMatch match = m.next();
            const QString name = match.captured(1);
            if (symbolNamesIsOtherName(name))
                continue;
            QString statement = text.mid(std::max<qsizetype>(0, match.capturedStart() - 800),
                                         std::min<qsizetype>(800, match.capturedStart()))
                                    .toLower();
            statement = statement.mid(statement.lastIndexOf(QLatin1Char(';')) + 1);
            if (name.contains(QLatin1Char('.')) || statement.contains(QLatin1String("symbol")) ||
                statement.contains(QLatin1String("menuitem(")))
                found.insert(name, path.mid(root.size() + 1));
        }
    }
    return found;
}

TEST(SymbolNames, EveryNameInTheCodeHasAPicture)
{
    const QMap<QString, QString> names = symbolNamesInCode();
    // The scan sees the names that drew as empty squares before they were mapped.
    for (const char *expected : {"sidebar.left", "pin", "film", "macwindow", "pencil", "link"})
        EXPECT_TRUE(names.contains(QString::fromLatin1(expected))) << expected;
    QStringList missing;
    for (auto it = names.cbegin(); it != names.cend(); ++it)
        if (!Symbols::hasPicture(it.key()))
            missing << it.key() + QStringLiteral(" (") + it.value() + QLatin1Char(')');
    EXPECT_TRUE(missing.isEmpty()) << "no picture for: " << missing.join(QStringLiteral(", ")).toStdString();
}

} // namespace

// Each module's mark in the sidebar and the overview is its own picture: the theme draws some
// places alike (its desktop folder is its plain folder), and the taskbar is not the file manager.
TEST(SymbolNames, EveryModuleHasAPictureOfItsOwn)
{
    QHash<QString, QString> seen; // picture's bytes -> module
    for (const ModuleDescriptor &module : ModuleList::all()) {
        const QImage image = Symbols::pixmap(module.symbol, Qt::black, 24).toImage();
        const QString key = QString::fromLatin1(
            QByteArray(reinterpret_cast<const char *>(image.constBits()), int(image.sizeInBytes()))
                .toBase64());
        EXPECT_FALSE(seen.contains(key))
            << module.id.toStdString() << " looks like " << seen.value(key).toStdString();
        seen.insert(key, module.id);
    }
}

TEST(SymbolNames, InformationIsNotTheBulbOfAdvice)
{
    const QImage info = Symbols::pixmap(QStringLiteral("info.circle"), Qt::black, 24).toImage();
    const QImage bulb = Symbols::pixmap(QStringLiteral("lightbulb"), Qt::black, 24).toImage();
    EXPECT_NE(info, bulb);
    EXPECT_TRUE(Symbols::themeName(QStringLiteral("info.circle")).isEmpty()); // the theme's is a bulb
}

TEST(SymbolNames, FileIconsComeFromTheSameThemeWhenTheDesktopNamesNone)
{
    IconTheme::installForProcess();
    ASSERT_FALSE(QIcon::themeName().isEmpty());
    const Workspace &workspace = Workspace::shared();
    for (const QIcon &icon : {workspace.drawnIconForFolder(), workspace.drawnIconForContentType(QStringLiteral("text/plain")),
                              workspace.drawnIconForContentType(QStringLiteral("image/png"))})
        EXPECT_FALSE(icon.pixmap(32, 32).isNull());
}
