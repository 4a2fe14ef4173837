#include "platform/FluxboxWindowManager.h"

#include "platform/FileSystem.h"
#include "platform/KeyCodes.h"
#include "platform/WindowManagerKeyNames.h"

namespace {

// Fluxbox's: the X modifiers, Mod1 being Alt and Mod4 Super.
constexpr WindowManagerKeyNames::Modifier fluxModifiers[] = {
    {"shift", ModifierMask::shift},
    {"control", ModifierMask::control},
    {"mod1", ModifierMask::option},
    {"mod4", ModifierMask::command},
    {"none", 0},
};

} // namespace

QList<KnownWindowManager::Key> FluxboxWindowManager::boundKeys(const QByteArray &keys)
{
    QList<Key> bound;
    for (const QByteArray &raw : keys.split('\n')) {
        QStringList tokens = QString::fromUtf8(raw).simplified().split(u' ', Qt::SkipEmptyParts);
        if (tokens.isEmpty() || tokens.first().startsWith(u'#') || tokens.first().startsWith(u'!'))
            continue;
        // "mode: …" binds only in that key mode; the default one is grabbed from the start.
        if (tokens.first().size() > 1 && tokens.first().endsWith(u':')) {
            if (tokens.first().compare(QLatin1String("default:"), Qt::CaseInsensitive) != 0)
                continue;
            tokens.removeFirst();
        }
        quint32 modifiers = 0;
        for (const QString &token : std::as_const(tokens)) {
            if (token.startsWith(u':'))
                break;
            if (const std::optional<quint32> modifier =
                    WindowManagerKeyNames::modifier(token, fluxModifiers)) {
                modifiers |= *modifier;
                continue;
            }
            // The first key of a chain is the one grabbed; a mouse context or a keycode is none of ours.
            if (const std::optional<quint32> code = WindowManagerKeyNames::keyCode(token))
                bound.append(Key{*code, modifiers});
            break;
        }
    }
    return bound;
}

QString FluxboxWindowManager::keysFile(const Places &places)
{
    QString file = places.home + QStringLiteral("/.fluxbox/keys");
    if (const auto init = readConfig(places.home + QStringLiteral("/.fluxbox/init"))) {
        for (const QByteArray &raw : init->split('\n')) {
            const QString line = QString::fromUtf8(raw).trimmed();
            if (line.section(u':', 0, 0).trimmed() != QLatin1String("session.keyFile"))
                continue;
            QString value = line.section(u':', 1).trimmed();
            if (value.startsWith(QLatin1String("$HOME")))
                value = places.home + value.mid(5);
            file = FileSystem::expandHome(value, places.home);
        }
    }
    if (fileThere(file))
        return file;
    // Fluxbox copies its own keys file into a home that has none when it starts.
    for (const QString &shipped :
         {QStringLiteral("/etc/X11/fluxbox/keys"), QStringLiteral("/usr/share/fluxbox/keys")})
        if (fileThere(FileSystem::systemPath(shipped)))
            return FileSystem::systemPath(shipped);
    return {};
}

QList<KnownWindowManager::Key> FluxboxWindowManager::keys(const Places &places) const
{
    const std::optional<QByteArray> bytes = readConfig(keysFile(places));
    return bytes ? boundKeys(*bytes) : QList<Key>();
}
