#include "taskmanager/LaunchdDomain.h"

#include "taskmanager/DecimalInt32.h"


namespace {

bool isLineBreak(QChar c)
{
    return c == u'\n' || c == u'\r' || c == u'\v' || c == u'\f' || c == QChar(0x85) || c == QChar(0x2028) ||
           c == QChar(0x2029);
}

QString trimmedSpace(const QString &s)
{
    qsizetype begin = 0;
    qsizetype end = s.size();
    while (begin < end && s.at(begin).isSpace())
        ++begin;
    while (end > begin && s.at(end - 1).isSpace())
        --end;
    return s.mid(begin, end - begin);
}

} // namespace

QStringList LaunchdDomain::lines(const QString &text)
{
    QStringList lines;
    QString current;
    for (QChar c : text) {
        if (isLineBreak(c)) {
            if (!current.isEmpty())
                lines.append(current);
            current.clear();
        } else {
            current.append(c);
        }
    }
    if (!current.isEmpty())
        lines.append(current);
    return lines;
}

LaunchdDomain LaunchdDomain::parse(const QString &output)
{
    enum class Block
    {
        none,
        services,
        disabled
    };
    LaunchdDomain domain;
    Block block = Block::none;
    const QStringList lines = LaunchdDomain::lines(output);
    static const QString arrow = QStringLiteral("\" => ");
    for (const QString &raw : std::as_const(lines)) {
        const QString line = trimmedSpace(raw);
        const bool oneTab = raw.startsWith(u'\t') && !raw.startsWith(QStringLiteral("\t\t"));
        if (line == QStringLiteral("services = {") && oneTab) {
            block = Block::services;
            continue;
        }
        if (line == QStringLiteral("disabled services = {")) {
            block = Block::disabled;
            continue;
        }
        if (line == QStringLiteral("}") &&
            !(raw.startsWith(QStringLiteral("\t\t")) && block != Block::none)) {
            block = Block::none;
            continue;
        }
        if (block == Block::disabled) {
            if (!line.startsWith(u'"'))
                continue;
            const qsizetype at = line.indexOf(arrow);
            if (at <= 0)
                continue;
            const QString label = line.mid(1, at - 1);
            const QString value = trimmedSpace(line.mid(at + arrow.size()));
            domain.disabled.insert(label,
                                   value == QStringLiteral("disabled") || value == QStringLiteral("true"));
        } else if (block == Block::services) {
            auto blank = [](QChar c) { return c == u' ' || c == u'\t'; };
            qsizetype i = 0;
            while (i < line.size() && !blank(line.at(i)))
                ++i;
            const QString first = line.left(i);
            while (i < line.size() && blank(line.at(i)))
                ++i;
            const qsizetype secondStart = i;
            while (i < line.size() && !blank(line.at(i)))
                ++i;
            const QString second = line.mid(secondStart, i - secondStart);
            while (i < line.size() && blank(line.at(i)))
                ++i;
            const QString rest = line.mid(i);
            if (first.isEmpty() || second.isEmpty() || rest.isEmpty())
                continue;
            const auto pid = parseDecimalInt32(first);
            if (!pid)
                continue;
            domain.services.insert(trimmedSpace(rest), LaunchdService{*pid, second});
        }
    }
    return domain;
}
