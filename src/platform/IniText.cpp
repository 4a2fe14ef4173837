#include "platform/IniText.h"

#include <QStringView>

namespace IniText {

std::optional<QString> lastValue(const QByteArray &text, const QString &group, const QString &key)
{
    bool inGroup = false;
    std::optional<QString> value;
    for (const QString &raw : QString::fromUtf8(text).split(QLatin1Char('\n'))) {
        const QString line = raw.trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')) || line.startsWith(QLatin1Char(';')))
            continue;
        if (line.startsWith(QLatin1Char('['))) {
            // "[KDE][Sub]" is another group than "[KDE]".
            inGroup = line.endsWith(QLatin1Char(']')) && QStringView(line).mid(1, line.size() - 2) == group;
            continue;
        }
        if (!inGroup)
            continue;
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq < 0)
            continue;
        QStringView name = QStringView(line).left(eq).trimmed();
        if (const qsizetype marker = name.indexOf(QLatin1String("[$")); marker > 0)
            name = name.left(marker).trimmed();
        if (name == key)
            value = line.mid(eq + 1).trimmed();
    }
    return value;
}

} // namespace IniText
