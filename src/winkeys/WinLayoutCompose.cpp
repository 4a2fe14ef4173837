#include "winkeys/WinLayoutCompose.h"

#include "platform/AppPaths.h"
#include "platform/FileSystem.h"
#include "platform/MarkedBlock.h"
#include "platform/ParsedKeylayout.h"
#include "winkeys/WinLayoutID.h"
#include "winkeys/WinLayoutXkb.h"

#include <QFileInfo>
#include <QMap>
#include <QSet>
#include <xkbcommon/xkbcommon-compose.h>
#include <xkbcommon/xkbcommon.h>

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

const MarkedBlock &composeMarks()
{
    static const MarkedBlock marks{WinLayoutCompose::beginLine, WinLayoutCompose::endLine, false};
    return marks;
}

QString brokenBlock()
{
    return QStringLiteral("Tessaran bölümünün başı ya da sonu eksik ya da birden çok");
}

QString firstExisting(const QStringList &paths, const QString &otherwise)
{
    for (const QString &path : paths)
        if (QFileInfo::exists(path))
            return path;
    return otherwise;
}

} // namespace

namespace WinLayoutCompose {

QList<Sequence> sequences(const QStringList &leftOut)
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
    for (auto table = byDead.constBegin(); table != byDead.constEnd(); ++table)
        if (!leftOut.contains(table.key()))
            result += table->values();
    return result;
}

QStringList deadKeys()
{
    QStringList keys;
    for (WinLayoutID id : WinLayouts::allCases) {
        const WinLayoutSource source = WinLayouts::source(id);
        for (auto dead = source.deadKeys.constBegin(); dead != source.deadKeys.constEnd(); ++dead) {
            const QString keysym = WinLayoutXkb::keysymName(dead.key(), true);
            if (keysym.startsWith(QLatin1String("dead_")) && !keys.contains(keysym))
                keys.append(keysym);
        }
    }
    keys.sort();
    return keys;
}

QString accent(const QString &deadKeysym)
{
    for (WinLayoutID id : WinLayouts::allCases) {
        const WinLayoutSource source = WinLayouts::source(id);
        for (auto dead = source.deadKeys.constBegin(); dead != source.deadKeys.constEnd(); ++dead)
            if (WinLayoutXkb::keysymName(dead.key(), true) == deadKeysym)
                return dead.key();
    }
    return deadKeysym;
}

QStringList sharedDeadKeys(const QHash<int, std::array<QString, 4>> &outputs)
{
    const QStringList ours = deadKeys();
    QStringList shared;
    for (const std::array<QString, 4> &key : outputs) {
        for (const QString &out : key) {
            if (!out.startsWith(ParsedKeylayout::deadMarker))
                continue;
            const QString keysym = WinLayoutXkb::keysymName(out.mid(ParsedKeylayout::deadMarker.size()), true);
            if (ours.contains(keysym) && !shared.contains(keysym))
                shared.append(keysym);
        }
    }
    shared.sort();
    return shared;
}

static QString body(const QStringList &leftOut)
{
    QString text;
    for (const Sequence &s : sequences(leftOut))
        text += QStringLiteral("<%1> <%2> : %3\n").arg(s.dead, s.next, composeString(s.result));
    return text;
}

QString block(const QStringList &leftOut)
{
    return composeMarks().block(body(leftOut));
}

Edit withBlock(const std::optional<QString> &existing, const QStringList &leftOut)
{
    if (!existing)
        return {includeLocale + QStringLiteral("\n\n") + block(leftOut), false, QString()};
    const std::optional<QString> text = composeMarks().with(*existing, body(leftOut));
    if (!text)
        return {std::nullopt, false, brokenBlock()};
    return {text, false, QString()};
}

Edit withoutBlock(const QString &existing)
{
    const std::optional<QString> text = composeMarks().without(existing);
    if (!text)
        return {std::nullopt, false, brokenBlock()};
    // What we wrote for a file that was not there: nothing of the user's is left.
    if (*text != existing && *text == includeLocale + QStringLiteral("\n\n"))
        return {std::nullopt, true, QString()};
    return {text, false, QString()};
}

bool parses(const QString &text)
{
    // The includes name the locale's table, which a test home or a machine without it cannot
    // open: they are left out of the check, which is of the lines the file itself holds.
    QByteArray own;
    for (const QString &line : text.split(QLatin1Char('\n')))
        if (!line.trimmed().startsWith(QLatin1String("include")))
            own += line.toUtf8() + '\n';
    xkb_context *context = xkb_context_new(xkb_context_flags(XKB_CONTEXT_NO_DEFAULT_INCLUDES | XKB_CONTEXT_NO_ENVIRONMENT_NAMES));
    if (!context)
        return false;
    xkb_context_set_log_level(context, XKB_LOG_LEVEL_CRITICAL);
    xkb_compose_table *table = xkb_compose_table_new_from_buffer(context, own.constData(), size_t(own.size()), "C",
                                                                 XKB_COMPOSE_FORMAT_TEXT_V1,
                                                                 XKB_COMPOSE_COMPILE_NO_FLAGS);
    const bool ok = table != nullptr;
    xkb_compose_table_unref(table);
    xkb_context_unref(context);
    return ok;
}

bool hasCurrentBlock(const QString &text, const QStringList &leftOut)
{
    return composeMarks().state(text) == MarkedBlock::State::wellFormed && withBlock(text, leftOut).text == text;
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
