#include "winkeys/WinLayoutCompose.h"

#include "platform/AppPaths.h"
#include "platform/FileSystem.h"
#include "winkeys/WinLayoutID.h"
#include "winkeys/WinLayoutXkb.h"

#include <QFileInfo>
#include <QMap>
#include <QSet>

namespace {

QString composeString(const QString &text)
{
    QString out;
    for (const QChar c : text) {
        if (c == QLatin1Char('"') || c == QLatin1Char('\\'))
            out += QLatin1Char('\\');
        out += c;
    }
    return QLatin1Char('"') + out + QLatin1Char('"');
}

struct Found
{
    qsizetype start = -1; // the begin line's first character, or the break before it
    qsizetype end = -1;   // just after the end line's line feed
    bool broken = false;  // a begin line without its end line
};

// The first block of ours in the text, whole lines only.
Found findBlock(const QString &text)
{
    Found found;
    qsizetype lineStart = 0;
    qsizetype begin = -1;
    bool afterBreak = false;
    while (lineStart < text.size()) {
        qsizetype lineEnd = text.indexOf(QLatin1Char('\n'), lineStart);
        const qsizetype next = lineEnd < 0 ? text.size() : lineEnd + 1;
        if (lineEnd < 0)
            lineEnd = text.size();
        const QStringView line = QStringView(text).mid(lineStart, lineEnd - lineStart);
        if (begin < 0 && (line == WinLayoutCompose::beginLine || line == WinLayoutCompose::beginLineAfterBreak)) {
            begin = lineStart;
            afterBreak = line == WinLayoutCompose::beginLineAfterBreak;
        } else if (begin >= 0 && line == WinLayoutCompose::endLine) {
            // The break we added before the block goes with it.
            found.start = afterBreak && begin > 0 ? begin - 1 : begin;
            found.end = next;
            return found;
        }
        lineStart = next;
    }
    found.broken = begin >= 0;
    return found;
}

QString brokenBlock()
{
    return QStringLiteral("Tessaran bölümünün başı var, sonu yok");
}

QString firstExisting(const QStringList &paths, const QString &otherwise)
{
    for (const QString &path : paths)
        if (QFileInfo::exists(path))
            return path;
    return otherwise;
}

// Takes every block of ours out of `text`; false, with `text` as it may be then, when one is
// broken. `firstAt` gets where the first stood (-1 for none), `afterBreak` whether it began with
// the break before it.
bool removeBlocks(QString &text, qsizetype *firstAt = nullptr, bool *afterBreak = nullptr)
{
    for (;;) {
        const Found found = findBlock(text);
        if (found.broken)
            return false;
        if (found.start < 0)
            return true;
        if (firstAt && *firstAt < 0) {
            *firstAt = found.start;
            if (afterBreak)
                *afterBreak = text.at(found.start) == QLatin1Char('\n');
        }
        text.remove(found.start, found.end - found.start);
    }
}

} // namespace

namespace WinLayoutCompose {

QList<Sequence> sequences()
{
    // Dead keysym -> (following code point -> sequence); the three layouts' tables agree where
    // they overlap, and Turkish F's ¨ adds y.
    QMap<QString, QMap<uint, Sequence>> byDead;
    QMap<QString, QString> accents; // dead keysym -> the accent's own character
    QSet<QString> typed;
    for (WinLayoutID id : WinLayouts::allCases) {
        const WinLayoutSource source = WinLayouts::source(id);
        for (auto dead = source.deadKeys.constBegin(); dead != source.deadKeys.constEnd(); ++dead) {
            const QString keysym = WinLayoutXkb::keysymName(dead.key(), true);
            // A dead key XKB has no dead keysym for types its character and composes nothing.
            if (!keysym.startsWith(QLatin1String("dead_")))
                continue;
            if (!accents.contains(keysym))
                accents.insert(keysym, dead->value(QStringLiteral(" "), dead.key()));
            for (auto it = dead->constBegin(); it != dead->constEnd(); ++it) {
                const QString next = WinLayoutXkb::keysymName(it.key(), false);
                if (next.isEmpty())
                    continue;
                const uint code = it.key().toUcs4().value(0);
                if (!byDead[keysym].contains(code))
                    byDead[keysym].insert(code, {keysym, next, it.value()});
            }
        }
        for (const WinKeyEntry &row : source.keys)
            for (int state : {0, 1, 6, 7})
                if (const auto out = row.outputs.constFind(state); out != row.outputs.constEnd() && !out->dead)
                    typed.insert(out->text);
    }
    for (auto dead = byDead.begin(); dead != byDead.end(); ++dead) {
        for (const QString &character : typed) {
            const QList<uint> scalars = character.toUcs4();
            const QString next = WinLayoutXkb::keysymName(character, false);
            if (scalars.size() != 1 || next.isEmpty() || dead->contains(scalars.first()))
                continue;
            dead->insert(scalars.first(), {dead.key(), next, accents.value(dead.key()) + character});
        }
    }
    QList<Sequence> result;
    for (const QMap<uint, Sequence> &table : std::as_const(byDead))
        result += table.values();
    return result;
}

QString block()
{
    QString text = beginLine + QLatin1Char('\n');
    for (const Sequence &s : sequences())
        text += QStringLiteral("<%1> <%2> : %3\n").arg(s.dead, s.next, composeString(s.result));
    return text + endLine + QLatin1Char('\n');
}

Edit withBlock(const std::optional<QString> &existing)
{
    if (!existing)
        return {includeLocale + QStringLiteral("\n\n") + block(), false, QString()};
    // Every block of ours goes; the new one stands where the first stood.
    QString text = *existing;
    qsizetype at = -1;
    bool afterBreak = false;
    if (!removeBlocks(text, &at, &afterBreak))
        return {std::nullopt, false, brokenBlock()};
    const QString ours = block();
    if (at >= 0) {
        // The break before it kept as it was written.
        text.insert(at, afterBreak ? QLatin1Char('\n') + beginLineAfterBreak + ours.mid(beginLine.size()) : ours);
        return {text, false, QString()};
    }
    if (!text.isEmpty() && !text.endsWith(QLatin1Char('\n')))
        return {text + QLatin1Char('\n') + beginLineAfterBreak + ours.mid(beginLine.size()), false, QString()};
    return {text + ours, false, QString()};
}

Edit withoutBlock(const QString &existing)
{
    QString text = existing;
    if (!removeBlocks(text))
        return {std::nullopt, false, brokenBlock()};
    // What we wrote for a file that was not there: nothing of the user's is left.
    if (text != existing && text == includeLocale + QStringLiteral("\n\n"))
        return {std::nullopt, true, QString()};
    return {text, false, QString()};
}

bool hasCurrentBlock(const QString &text)
{
    // One block, as withBlock() would leave it.
    const Found found = findBlock(text);
    return found.start >= 0 && findBlock(text.mid(found.end)).start < 0 && !findBlock(text.mid(found.end)).broken &&
           withBlock(text).text == text;
}

QStringList targets(const QString &home, const QString &configHome, const QString &composeFileVariable)
{
    const QString dotFile = home + QStringLiteral("/.XCompose");
    const QString x11 = composeFileVariable.isEmpty() ? dotFile : composeFileVariable;
    const QString xkbcommon =
        composeFileVariable.isEmpty() ? firstExisting({configHome + QStringLiteral("/XCompose")}, dotFile)
                                      : composeFileVariable;
    QStringList paths;
    for (const QString &path :
         QStringList{x11, xkbcommon, firstExisting({configHome + QStringLiteral("/gtk-3.0/Compose")}, dotFile),
                     firstExisting({configHome + QStringLiteral("/gtk-4.0/Compose")}, dotFile)})
        if (!paths.contains(path))
            paths << path;
    return paths;
}

QStringList targets()
{
    return targets(FileSystem::homeFolder(), AppPaths::configHome(), qEnvironmentVariable("XCOMPOSEFILE"));
}

QStringList candidates(const QString &home, const QString &configHome, const QString &composeFileVariable)
{
    QStringList paths = targets(home, configHome, composeFileVariable);
    for (const QString &path : QStringList{home + QStringLiteral("/.XCompose"), configHome + QStringLiteral("/XCompose"),
                                           configHome + QStringLiteral("/gtk-3.0/Compose"),
                                           configHome + QStringLiteral("/gtk-4.0/Compose")})
        if (!paths.contains(path))
            paths << path;
    return paths;
}

QStringList candidates()
{
    return candidates(FileSystem::homeFolder(), AppPaths::configHome(), qEnvironmentVariable("XCOMPOSEFILE"));
}

} // namespace WinLayoutCompose
