#include "env/EnvName.h"

namespace {

bool envNameAsciiLetter(char32_t c)
{
    return (c >= U'A' && c <= U'Z') || (c >= U'a' && c <= U'z');
}

} // namespace

namespace EnvName {

const QSet<QString> &reserved()
{
    static const QSet<QString> names{
        QStringLiteral("PATH"),    QStringLiteral("HOME"),  QStringLiteral("USER"),
        QStringLiteral("LOGNAME"), QStringLiteral("SHELL"), QStringLiteral("PWD"),
        QStringLiteral("OLDPWD"),  QStringLiteral("SHLVL"), QStringLiteral("TMPDIR"),
        QStringLiteral("_"),       QStringLiteral("IFS"),   QStringLiteral("PS1"),
        QStringLiteral("ZDOTDIR"),
    };
    return names;
}

std::optional<QString> validate(const QString &name, const QStringList &existing)
{
    if (name.isEmpty())
        return QStringLiteral("Ad boş olamaz.");
    const QList<uint> scalars = name.toUcs4();
    const char32_t first = scalars.first();
    if (first != U'_' && !envNameAsciiLetter(first))
        return QStringLiteral("Ad bir harf ya da _ ile başlamalı.");
    for (uint c : scalars) {
        if (c != U'_' && !envNameAsciiLetter(c) && !(c >= U'0' && c <= U'9'))
            return QStringLiteral(
                "Yalnız İngilizce harf, rakam ve _ kullanılabilir (boşluk, tire, Türkçe harf olmaz).");
    }
    if (name == QLatin1String("PATH"))
        return QStringLiteral("PATH için PATH düzenleyicisini kullan.");
    if (reserved().contains(name))
        return name + QStringLiteral(" sistem tarafından yönetilir; değiştirmek kabuğu bozabilir.");
    if (existing.contains(name))
        return name + QStringLiteral(" zaten tanımlı.");
    return std::nullopt;
}

std::optional<QString> valueProblem(const QString &value)
{
    if (value.contains(QChar(0)))
        return QStringLiteral("Değer NUL karakteri içeremez.");
    return std::nullopt;
}

} // namespace EnvName

namespace ShellQuote {

QString quote(const QString &text)
{
    QString escaped = text;
    escaped.replace(QLatin1Char('\''), QStringLiteral("'\\''"));
    return QLatin1Char('\'') + escaped + QLatin1Char('\'');
}

QString pathWord(const QString &entry)
{
    static const QString homeWord = QStringLiteral("\"$HOME\"");
    if (entry == QLatin1String("~"))
        return homeWord;
    if (entry.startsWith(QLatin1String("~/")))
        return homeWord + quote(entry.mid(1));
    return quote(entry);
}

} // namespace ShellQuote
