#pragma once

#include "platform/Defaults.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVariant>

// The stored forms a setting may be found in, each read one way. A parser gets the stored value
// (never an invalid one: an absent key reads as the setting's default before any parser runs).
namespace SettingParse {
// The platform's Boolean reading: a Boolean as it is, a number other than 0, "YES", "true" (any
// case) or a whole number other than 0 in a text; anything else is false.
bool platformBool(const QVariant &stored, const bool &fallback);
// Only a Boolean counts; anything else reads as the default.
bool strictBool(const QVariant &stored, const bool &fallback);
// Only a text counts; anything else reads as the default.
QString text(const QVariant &stored, const QString &fallback);
// A list whose every entry is a text; any other list, or anything else, reads as the default.
QStringList textList(const QVariant &stored, const QStringList &fallback);
// The stored bytes as they are (a saved window frame or header state); their reader judges them.
QByteArray bytes(const QVariant &stored, const QByteArray &fallback);
} // namespace SettingParse

// One setting of a settings domain: its key, its type, its value when absent and the one reading
// of its stored forms. Each module lists its settings once, in its own table; readers and writers
// go through the row, so a default or a parser is never written twice.
template <typename T>
class SettingKey
{
public:
    using Parse = T (*)(const QVariant &stored, const T &fallback);
    using Store = QVariant (*)(const T &value);

    SettingKey(QString name, T fallback, Parse parse, Store store = &storeAsIs)
        : m_name(std::move(name))
        , m_fallback(std::move(fallback))
        , m_parse(parse)
        , m_store(store)
    {
    }

    const QString &name() const { return m_name; }
    const T &fallback() const { return m_fallback; }

    T read(const Defaults &defaults) const
    {
        const QVariant stored = defaults.value(m_name);
        return stored.isValid() ? m_parse(stored, m_fallback) : m_fallback;
    }
    // A store that cannot encode the value gives an invalid QVariant: what is stored stays.
    void write(Defaults &defaults, const T &value) const
    {
        const QVariant stored = m_store(value);
        if (stored.isValid())
            defaults.setValue(m_name, stored);
    }
    void clear(Defaults &defaults) const { defaults.remove(m_name); }
    // Writes only when the value read differs; true when it wrote.
    bool change(Defaults &defaults, const T &value) const
    {
        if (read(defaults) == value)
            return false;
        write(defaults, value);
        return true;
    }

private:
    static QVariant storeAsIs(const T &value) { return QVariant::fromValue(value); }

    QString m_name;
    T m_fallback;
    Parse m_parse;
    Store m_store;
};
