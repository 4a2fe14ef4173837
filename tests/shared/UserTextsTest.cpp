// The texts a user reads name what is true on this machine: no other system's words or key glyphs
// (Mac, Finder, Dock, ⌘ …) where the program acts on Linux. Read from every string literal of the
// folders below; an add-on folder joins the list once its texts are mended.
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <gtest/gtest.h>

namespace {

// Source folders whose texts are checked, under src/.
const QStringList &userTextFolders()
{
    static const QStringList folders = {
        QStringLiteral("app"),         QStringLiteral("ui"),       QStringLiteral("shell"),
        QStringLiteral("platform"),    QStringLiteral("permissions"), QStringLiteral("switcher"),
        QStringLiteral("finder"),      QStringLiteral("shared"),   QStringLiteral("contextmenu"),
        QStringLiteral("files"),       QStringLiteral("programs"), QStringLiteral("taskmanager"),
        QStringLiteral("snapping"),    QStringLiteral("quitonclose"), QStringLiteral("winkeys"),
        QStringLiteral("env"),         QStringLiteral("sdk"),      QStringLiteral("doctor"),
        QStringLiteral("mouse"),
    };
    return folders;
}

// Texts that name another system on purpose, each true here: file (under src/), a piece of the
// literal, and why it stays.
struct AllowedText
{
    const char *file;
    const char *text;
    const char *reason;
};

const QList<AllowedText> &allowedTexts()
{
    static const QList<AllowedText> allowed = {
        {"platform/AppleScript.cpp", "AppleScript bu sistemde",
         "says that the script language is not run here"},
        {"platform/PropertyListWrite.cpp", "<!DOCTYPE plist PUBLIC \\\"-//Apple//DTD",
         "the property-list format's own header, written into files, never shown"},
        {"shared/PrefsMigration.cpp", "Apple",
         "the prefix of settings keys left out of a migration, never shown"},
        {"programs/ProgramFormat.cpp", "Apple",
         "signing authorities' own names, matched in a signature's summary"},
        {"programs/ProgramFormat.cpp", "Mac Developer",
         "signing authorities' own names, matched in a signature's summary"},
        {"taskmanager/StartupStore.cpp", "System Events",
         "the script for the old login items, run only where something answers scripts (the simulated world)"},
        {"platform/KWinWindowManager.cpp", "Sistem Ayarları › Pencere Yönetimi",
         "KDE's own settings program, named as its Turkish menu names it"},
        {"winkeys/KeyTable.cpp", "⇧",
         "the layout table's own short form of a layer, when Windows names are off; never a key name on a page"},
        {"winkeys/KeyTable.cpp", "⌥",
         "the layout table's own short form of a layer, when Windows names are off; never a key name on a page"},
        {"winkeys/views/WinKeyboardView.cpp", "⌫",
         "the drawn keyboard's cap, as PC keyboards print it on Backspace"},
        {"winkeys/views/WinKeyboardView.cpp", "↩", "the drawn keyboard's cap, as PC keyboards print it on Enter"},
        {"winkeys/views/WinKeyboardView.cpp", "⇧", "the drawn keyboard's cap, as PC keyboards print it on Shift"},
        {"doctor/DoctorCheck.cpp", "Xcode", "checks shown only where the developer-tools switch exists"},
        {"doctor/DoctorCheck.cpp", "Rosetta 2", "a check shown only where the developer-tools switch exists"},
        {"doctor/DoctorCheck.cpp", "Gatekeeper", "a check shown only where the developer-tools switch exists"},
        {"doctor/DoctorEvaluate.cpp", "Xcode",
         "the Xcode checks' texts, shown only where the developer-tools switch exists"},
        {"doctor/DoctorEvaluate.cpp", "Rosetta", "only on an Apple processor (never here)"},
        {"shared/NewFileCatalog.cpp", "Pages", "offered only where the application itself is installed"},
        {"shared/NewFileCatalog.cpp", "Numbers", "offered only where the application itself is installed"},
        {"shared/NewFileCatalog.cpp", "Keynote", "offered only where the application itself is installed"},
        {"contextmenu/ContextMenuStoreExecution.cpp", "/iWork/Boş.",
         "the blank documents' cache path, never shown"},
        {"programs/ProgramInfo.cpp", "App Store", "a filter title saved by older versions, read, never shown"},
        {"programs/ProgramFormat.cpp", "App Store",
         "signing authorities' own names, matched in a signature's summary"},
        {"doctor/DoctorEvaluate.cpp", "Apple Silicon",
         "only on an Apple processor (never here), where Homebrew and Rosetta differ"},
        {"doctor/DoctorEvaluate.cpp", "Intel Mac", "only where the Rosetta check runs, on that system"},
        {"doctor/DoctorEvaluate.cpp", "macOS'un bash'i",
         "only for a bash older than 4, which only that system still ships"},
        {"doctor/DoctorEvaluate.cpp", "Mac'te Linux sanal makinesiyle",
         "only on that system (macSystem); here the other text of the same check is shown"},
        {"doctor/DoctorEvaluate.cpp", "(macOS'un)", "only on that system (macSystem), for its own python3"},
        {"doctor/DoctorEvaluate.cpp", "python3 macOS'un", "only on that system (macSystem), for its own python3"},
        {"doctor/DoctorEvaluate.cpp", "launchctl maxfiles", "only where launchctl answered"},
        {"doctor/DoctorEvaluate.cpp", "macOS 13.5+", "only where launchctl answered"},
        {"doctor/DoctorStore.cpp", "macOS %1", "the simulated system's name, only where no os-release is found"},
        {"doctor/DoctorStore.cpp", "Apple Silicon", "the simulated system's name, only where no os-release is found"},
    };
    return allowed;
}

// The words and key glyphs of another system.
const QRegularExpression &otherSystemWords()
{
    static const QRegularExpression words(
        QStringLiteral("\\bMac\\b|\\bmacOS|\\bOS X\\b|\\bFinder\\b|\\bDock\\b|Apple|launchd|launchctl|System Events|"
                       "Sistem Ayarları|Spotlight|Launchpad|iCloud|\\bCmd\\b|[⌘⌥⌃⇧⇥↩⌫⌦⎋⌤]|Xcode|Rosetta|"
                       "Gatekeeper|App Store|Safari|AppleScript|Apple Music|iWork|\\bPages\\b|\\bNumbers\\b|"
                       "\\bKeynote\\b|iTerm|Bilgi Al|Geri Koy"),
        QRegularExpression::UseUnicodePropertiesOption);
    return words;
}

// A literal a user never reads: a key, an identifier, a path or a file name (no blank, no letter
// outside ASCII, and a dot, slash, colon or underscore in it, or a lower-case start, or an
// upper-case letter after the first).
bool isMachineText(const QString &text)
{
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9_.\\-/:%@#$+=*?&\\\\]*$"));
    if (!plain.match(text).hasMatch())
        return false;
    if (text.contains(QRegularExpression(QStringLiteral("[._/:\\\\]"))))
        return true;
    if (!text.isEmpty() && text.front().isLower())
        return true;
    return text.size() > 1 && text.mid(1).contains(QRegularExpression(QStringLiteral("[A-Z]")));
}

struct FoundText
{
    QString file; // under src/
    int line = 0;
    QString text;
};

// The string literals of one source text, line by line, leaving out comments and includes.
QList<FoundText> literalsOf(const QString &file, const QString &source)
{
    static const QRegularExpression literal(QStringLiteral(R"re("((?:[^"\\\n]|\\.)*)")re"));
    QList<FoundText> found;
    const QStringList lines = source.split(u'\n');
    bool inBlockComment = false;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        QString line = lines.at(i);
        if (inBlockComment) {
            const qsizetype end = line.indexOf(QLatin1String("*/"));
            if (end < 0)
                continue;
            line = line.mid(end + 2);
            inBlockComment = false;
        }
        const QString trimmed = line.trimmed();
        if (trimmed.startsWith(QLatin1String("//")) || trimmed.startsWith(QLatin1String("#include")) ||
            trimmed.startsWith(QLatin1String("*")))
            continue;
        if (trimmed.startsWith(QLatin1String("/*"))) {
            inBlockComment = !trimmed.contains(QLatin1String("*/"));
            continue;
        }
        for (const QRegularExpressionMatch &match : literal.globalMatch(line)) {
            // A line's own comment after the code.
            const qsizetype comment = line.indexOf(QLatin1String("// "));
            if (comment >= 0 && comment < match.capturedStart())
                break;
            found.append({file, int(i + 1), match.captured(1)});
        }
    }
    return found;
}

// "file:line: text" for every user-visible literal of `folders` with another system's word that the
// allow list does not cover; `used` collects the allow-list entries that matched.
QStringList otherSystemTexts(const QString &root, const QStringList &folders, QSet<int> *used = nullptr)
{
    QStringList faults;
    for (const QString &folder : folders) {
        QDirIterator it(root + u'/' + folder, {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            QFile file(path);
            if (!file.open(QIODevice::ReadOnly))
                continue;
            const QString relative = path.mid(root.size() + 1);
            for (const FoundText &found : literalsOf(relative, QString::fromUtf8(file.readAll()))) {
                if (isMachineText(found.text) || !otherSystemWords().match(found.text).hasMatch())
                    continue;
                bool allowed = false;
                for (int a = 0; a < allowedTexts().size(); ++a) {
                    const AllowedText &entry = allowedTexts().at(a);
                    if (found.file == QLatin1String(entry.file) && found.text.contains(QString::fromUtf8(entry.text))) {
                        allowed = true;
                        if (used)
                            used->insert(a);
                    }
                }
                if (!allowed)
                    faults << QStringLiteral("%1:%2: %3").arg(found.file).arg(found.line).arg(found.text);
            }
        }
    }
    return faults;
}

TEST(UserTexts, NameNoOtherSystem)
{
    QSet<int> used;
    const QStringList faults = otherSystemTexts(QStringLiteral(TESSARAN_SOURCE_DIR "/src"), userTextFolders(), &used);
    EXPECT_TRUE(faults.isEmpty()) << faults.size() << " texts:\n" << faults.join(u'\n').toStdString();
    // An entry that no longer matches anything goes, so the list stays short.
    for (int a = 0; a < allowedTexts().size(); ++a)
        EXPECT_TRUE(used.contains(a)) << "unused: " << allowedTexts().at(a).file << " " << allowedTexts().at(a).text;
}

// The reader itself, on a small planted tree: what counts as a user's text and what does not.
TEST(UserTexts, ReaderTellsTextsFromKeys)
{
    const QList<std::pair<const char *, bool>> cases = {
        {"Finder'da göster", true},
        {"Windows alışkanlıkların, Mac'te.", true},
        {"⌥⌘E · ayrı pencere", true},
        {"Apple", true},                // a one-word label
        {"Dock", true},
        {"Finder", true},
        {"com.apple.finder", false},    // an identifier
        {"AppleShowAllFiles", false},   // a settings key
        {"/Contents/MacOS/", false},    // a path
        {"kTCCServiceAppleEvents", false},
        {"Macar", false},               // a Turkish word that starts alike
        {"Dockerfile", false},
    };
    for (const auto &[text, flagged] : cases) {
        const QString t = QString::fromUtf8(text);
        EXPECT_EQ(!isMachineText(t) && otherSystemWords().match(t).hasMatch(), flagged) << text;
    }
    const QList<FoundText> literals = literalsOf(
        QStringLiteral("x.cpp"), QStringLiteral("#include \"platform/AppleScript.h\"\n"
                                                "// \"Finder\" in a comment\n"
                                                "/* \"Finder\"\n   \"Dock\" */\n"
                                                "f(QStringLiteral(\"Finder'da\")); // \"Dock\"\n"));
    ASSERT_EQ(literals.size(), 1);
    EXPECT_EQ(literals[0].text, QStringLiteral("Finder'da"));
    EXPECT_EQ(literals[0].line, 5);
}

} // namespace
