#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <array>
#include <optional>

// The Unicode key-layout data of one keyboard input source, and the current one. macOS turns a
// key code into characters through the layout's data (UCKeyTranslate); Linux input sources are
// not ours to query reliably, so the layouts here are tables and the current source is simulated
// (U.S. unless a test or a demo chooses another).
class KeyboardLayout
{
public:
    KeyboardLayout(QString id, QString name, QHash<quint32, QString> plain);

    const QString &id() const { return m_id; }
    const QString &name() const { return m_name; }

    // The characters the key produces without modifier keys, as the display key action gives
    // them; nullopt when the layout has nothing on that key.
    std::optional<QString> translate(quint32 keyCode) const;

    static const KeyboardLayout &us();
    static const KeyboardLayout &turkishQ();

private:
    QString m_id;
    QString m_name;
    QHash<quint32, QString> m_plain;
};

// One text input source as the input-source system lists it.
struct InputSource
{
    QString id;
    QString localizedName;
    QString type; // InputSources::typeKeyboardLayout for keyboard layouts
    bool enabled = false;
    QByteArray layoutData; // key-layout XML; empty when the source has none
    QString shortName;     // what a layout indicator shows ("TR"); may be empty
};

class InputSourceSystem;

// The text input sources of the login: the session's own when a system is set (setSystem),
// otherwise simulated: the built-in U.S. and Turkish (PC) layouts and whatever is registered
// later. Main thread only.
namespace InputSources {

inline const QString typeKeyboardLayout = QStringLiteral("TISTypeKeyboardLayout");
inline const QString usID = QStringLiteral("com.apple.keylayout.US");
inline const QString turkishPCID = QStringLiteral("com.apple.keylayout.Turkish-QWERTY-PC");

// The layout data of the current keyboard input source; nullopt when the source has none.
std::optional<KeyboardLayout> currentLayout();
void setCurrentLayout(std::optional<KeyboardLayout> layout);
// Back to the U.S. layout and the built-in sources.
void reset();

// Sources whose identifier (when given) and type (when given) match; sources that are not
// enabled only with includeAllInstalled.
QList<InputSource> list(const std::optional<QString> &id, const std::optional<QString> &type,
                        bool includeAllInstalled);
// The current keyboard-layout source.
std::optional<InputSource> currentKeyboardLayout();
// Lists the keyboard layouts of a bundle (its Info.plist's KLInfo_ entries), not enabled.
bool registerBundle(const QString &bundlePath);
// Lists one keyboard layout, not enabled; one already listed under its identifier is replaced
// and keeps its enabled state.
void registerLayout(const InputSource &source);
bool enable(const QString &id);
bool disable(const QString &id);
bool select(const QString &id);
// The session's keymap built again from the files (InputSourceSystem::rebuild); false when simulated.
bool rebuild();
// Layout data of a listed source (the simulated world seeds the built-in ones).
void setLayoutData(const QString &id, const QByteArray &data);

// The session's own sources (an X11 keymap) in place of the simulated ones; nullptr: simulated.
// The system is not owned.
void setSystem(InputSourceSystem *system);
InputSourceSystem *system();
// What each key of a session layout types (InputSourceSystem::keyOutputs); nullopt when simulated.
std::optional<QHash<int, std::array<QString, 4>>> keyOutputs(const QString &id);

// The physical keyboard: ISO unless a test says ANSI; the keyboard type is its number.
bool keyboardIsISO();
void setKeyboardIsISO(bool iso);
int keyboardType();

// What one key press types through the layout data: modifier state is the Carbon modifier mask
// shifted right by eight (Shift 2, Option 8, both 10); `deadState` carries the dead-key state
// ("none" or empty outside one) in and out.
QString translate(const QByteArray &layoutData, int keyCode, int modifierState, int keyboardType,
                  QString *deadState);

} // namespace InputSources
