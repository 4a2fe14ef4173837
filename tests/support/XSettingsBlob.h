#pragma once

#include <QByteArray>
#include <QList>
#include <array>

// The bytes an XSETTINGS manager puts on its window, built setting by setting, in either byte
// order.
class XSettingsBlob
{
public:
    explicit XSettingsBlob(bool bigEndian = false, quint32 serial = 1)
        : m_bigEndian(bigEndian), m_serial(serial)
    {
    }

    XSettingsBlob &integer(const QByteArray &name, qint32 value)
    {
        head(0, name);
        number(quint32(value), 4, m_body);
        ++m_count;
        return *this;
    }
    XSettingsBlob &string(const QByteArray &name, const QByteArray &value)
    {
        head(1, name);
        number(quint32(value.size()), 4, m_body);
        m_body += value;
        pad(value.size());
        ++m_count;
        return *this;
    }
    XSettingsBlob &color(const QByteArray &name, std::array<quint16, 4> value)
    {
        head(2, name);
        for (quint16 channel : value)
            number(channel, 2, m_body);
        ++m_count;
        return *this;
    }
    // The count the header claims, in place of the settings' own.
    XSettingsBlob &claimCount(quint32 count)
    {
        m_claimed = count;
        m_claim = true;
        return *this;
    }

    QByteArray bytes() const
    {
        QByteArray out;
        out += char(m_bigEndian ? 1 : 0);
        out += QByteArray(3, '\0');
        number(m_serial, 4, out);
        number(m_claim ? m_claimed : m_count, 4, out);
        return out + m_body;
    }

private:
    void head(quint8 type, const QByteArray &name)
    {
        m_body += char(type);
        m_body += '\0';
        number(quint32(name.size()), 2, m_body);
        m_body += name;
        pad(name.size());
        number(7, 4, m_body); // the serial of its last change
    }
    void pad(qsizetype length) { m_body += QByteArray((4 - length % 4) % 4, '\0'); }
    void number(quint32 value, int width, QByteArray &out) const
    {
        for (int i = 0; i < width; ++i) {
            const int shift = 8 * (m_bigEndian ? width - 1 - i : i);
            out += char((value >> shift) & 0xff);
        }
    }

    bool m_bigEndian;
    quint32 m_serial;
    quint32 m_count = 0;
    quint32 m_claimed = 0;
    bool m_claim = false;
    QByteArray m_body;
};
