#pragma once

#include <QHash>
#include <QString>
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

namespace InputSources {

// The layout data of the current keyboard input source; nullopt when the source has none.
std::optional<KeyboardLayout> currentLayout();
void setCurrentLayout(std::optional<KeyboardLayout> layout);
// Back to the U.S. layout.
void reset();

} // namespace InputSources
