#include "platform/MarkedBlock.h"

#include <QList>

namespace {

// A line as the marker test sees it: a CR left by CRLF line ends, blanks and tabs do not count.
QStringView mbMarkerText(QStringView line)
{
    if (line.endsWith(QLatin1Char('\r')))
        line.chop(1);
    while (!line.isEmpty() && (line.front() == QLatin1Char(' ') || line.front() == QLatin1Char('\t')))
        line = line.mid(1);
    while (!line.isEmpty() && (line.back() == QLatin1Char(' ') || line.back() == QLatin1Char('\t')))
        line.chop(1);
    return line;
}

bool mbBlank(QStringView line)
{
    for (QChar c : line)
        if (c != QLatin1Char(' ') && c != QLatin1Char('\t') && c != QLatin1Char('\r'))
            return false;
    return true;
}

struct MbLine
{
    qsizetype start = 0;
    qsizetype end = 0;  // before its line feed
    qsizetype next = 0; // after its line feed (or the text's end)
};

QList<MbLine> mbLines(const QString &text)
{
    QList<MbLine> lines;
    qsizetype start = 0;
    while (start < text.size()) {
        const qsizetype feed = text.indexOf(QLatin1Char('\n'), start);
        const qsizetype end = feed < 0 ? text.size() : feed;
        lines.append({start, end, feed < 0 ? text.size() : feed + 1});
        start = lines.constLast().next;
    }
    return lines;
}

struct MbFound
{
    MarkedBlock::State state = MarkedBlock::State::none;
    qsizetype beginLine = -1;
    qsizetype endLine = -1;
    bool afterBreak = false;
};

MbFound mbFind(const MarkedBlock &marks, const QString &text, const QList<MbLine> &lines)
{
    MbFound found;
    int begins = 0;
    int ends = 0;
    bool endFirst = false;
    const QString beginAfterBreak = marks.begin + MarkedBlock::afterBreak;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QStringView line =
            mbMarkerText(QStringView(text).mid(lines[i].start, lines[i].end - lines[i].start));
        if (line == marks.begin || line == beginAfterBreak) {
            ++begins;
            found.beginLine = i;
            found.afterBreak = line == beginAfterBreak;
        } else if (line == marks.end) {
            if (begins == 0)
                endFirst = true;
            ++ends;
            found.endLine = i;
        }
    }
    if (begins == 0 && ends == 0)
        found.state = MarkedBlock::State::none;
    else
        found.state = begins == 1 && ends == 1 && !endFirst ? MarkedBlock::State::wellFormed
                                                            : MarkedBlock::State::broken;
    return found;
}

} // namespace

MarkedBlock::State MarkedBlock::state(const QString &text) const
{
    return mbFind(*this, text, mbLines(text)).state;
}

QString MarkedBlock::block(const QString &body) const
{
    return begin + QLatin1Char('\n') + body + end + QLatin1Char('\n');
}

std::optional<QString> MarkedBlock::with(const QString &text, const QString &newBody) const
{
    const QList<MbLine> lines = mbLines(text);
    const MbFound found = mbFind(*this, text, lines);
    if (found.state == State::broken)
        return std::nullopt;
    if (found.state == State::wellFormed)
        return text.left(lines[found.beginLine].next) + newBody + text.mid(lines[found.endLine].start);
    if (text.isEmpty())
        return block(newBody);
    const QString separator = blankLine ? QStringLiteral("\n") : QString();
    if (text.endsWith(QLatin1Char('\n')))
        return text + separator + block(newBody);
    return text + QLatin1Char('\n') + separator + begin + afterBreak + QLatin1Char('\n') + newBody + end +
           QLatin1Char('\n');
}

std::optional<QString> MarkedBlock::without(const QString &text) const
{
    const QList<MbLine> lines = mbLines(text);
    const MbFound found = mbFind(*this, text, lines);
    if (found.state == State::broken)
        return std::nullopt;
    if (found.state == State::none)
        return text;
    qsizetype from = lines[found.beginLine].start;
    const qsizetype to = lines[found.endLine].next;
    if (blankLine && found.beginLine > 0) {
        const MbLine &before = lines[found.beginLine - 1];
        if (mbBlank(QStringView(text).mid(before.start, before.end - before.start)))
            from = before.start;
    }
    // The break we gave the user's last line goes only while that line is still the last.
    if (found.afterBreak && to == text.size() && from > 0 && text.at(from - 1) == QLatin1Char('\n'))
        --from;
    return text.left(from) + text.mid(to);
}

std::optional<QString> MarkedBlock::body(const QString &text) const
{
    const QList<MbLine> lines = mbLines(text);
    const MbFound found = mbFind(*this, text, lines);
    if (found.state != State::wellFormed)
        return std::nullopt;
    return text.mid(lines[found.beginLine].next, lines[found.endLine].start - lines[found.beginLine].next);
}
