#include "platform/XSettings.h"

namespace {

// Reads the list front to back; a read past the end fails the whole list.
class XSettingsCursor
{
public:
    XSettingsCursor(QByteArrayView bytes, bool bigEndian) : m_bytes(bytes), m_bigEndian(bigEndian) {}

    bool skip(qint64 count)
    {
        if (count < 0 || count > m_bytes.size() - m_at)
            return false;
        m_at += count;
        return true;
    }
    // Names and strings are padded to a multiple of four bytes.
    bool skipPadding(qint64 length) { return skip((4 - length % 4) % 4); }

    std::optional<quint32> number(int width)
    {
        if (width > m_bytes.size() - m_at)
            return std::nullopt;
        quint32 value = 0;
        for (int i = 0; i < width; ++i)
            value = (value << 8) | quint8(m_bytes[m_at + (m_bigEndian ? i : width - 1 - i)]);
        m_at += width;
        return value;
    }
    std::optional<QByteArray> bytes(qint64 length)
    {
        if (length < 0 || length > m_bytes.size() - m_at)
            return std::nullopt;
        QByteArray out(m_bytes.data() + m_at, qsizetype(length));
        m_at += length;
        return out;
    }

private:
    QByteArrayView m_bytes;
    bool m_bigEndian;
    qint64 m_at = 0;
};

} // namespace

namespace XSettings {

std::optional<Settings> parse(QByteArrayView bytes)
{
    if (bytes.isEmpty())
        return std::nullopt;
    // The first byte: 0 for least significant byte first, 1 for most significant first.
    const quint8 order = quint8(bytes[0]);
    if (order > 1)
        return std::nullopt;
    XSettingsCursor at(bytes, order == 1);
    Settings settings;
    if (!at.skip(4))
        return std::nullopt;
    const auto serial = at.number(4);
    const auto count = at.number(4);
    if (!serial || !count)
        return std::nullopt;
    settings.serial = *serial;
    // The count comes from the other program: each setting takes at least twelve bytes, so the
    // loop ends at the end of the bytes whatever it says.
    for (quint32 i = 0; i < *count; ++i) {
        const auto type = at.number(1);
        if (!type || *type > quint32(Setting::Type::color) || !at.skip(1))
            return std::nullopt;
        const auto nameLength = at.number(2);
        if (!nameLength)
            return std::nullopt;
        auto name = at.bytes(*nameLength);
        if (!name || !at.skipPadding(*nameLength))
            return std::nullopt;
        const auto lastChange = at.number(4);
        if (!lastChange)
            return std::nullopt;
        Setting setting;
        setting.type = Setting::Type(*type);
        setting.lastChangeSerial = *lastChange;
        switch (setting.type) {
        case Setting::Type::integer: {
            const auto value = at.number(4);
            if (!value)
                return std::nullopt;
            setting.integer = qint32(*value);
            break;
        }
        case Setting::Type::string: {
            const auto length = at.number(4);
            if (!length)
                return std::nullopt;
            auto text = at.bytes(qint64(*length));
            if (!text || !at.skipPadding(qint64(*length)))
                return std::nullopt;
            setting.string = std::move(*text);
            break;
        }
        case Setting::Type::color:
            for (quint16 &channel : setting.color) {
                const auto value = at.number(2);
                if (!value)
                    return std::nullopt;
                channel = quint16(*value);
            }
            break;
        }
        settings.values.insert(std::move(*name), std::move(setting));
    }
    return settings;
}

std::optional<qint32> integer(const Settings &settings, const QByteArray &name)
{
    const auto found = settings.values.constFind(name);
    if (found == settings.values.constEnd() || found->type != Setting::Type::integer)
        return std::nullopt;
    return found->integer;
}

} // namespace XSettings
