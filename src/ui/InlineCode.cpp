#include "ui/InlineCode.h"

#include <QLabel>

namespace InlineCode {

QString html(const QString &text)
{
    QString out;
    qsizetype i = 0;
    while (i < text.size()) {
        const qsizetype open = text.indexOf(QLatin1Char('`'), i);
        const qsizetype close = open < 0 ? -1 : text.indexOf(QLatin1Char('`'), open + 1);
        if (close < 0) {
            out += text.mid(i).toHtmlEscaped();
            break;
        }
        out += text.mid(i, open - i).toHtmlEscaped();
        out += QStringLiteral("<code>") + text.mid(open + 1, close - open - 1).toHtmlEscaped() +
               QStringLiteral("</code>");
        i = close + 1;
    }
    out.replace(QLatin1Char('\n'), QStringLiteral("<br>"));
    return out;
}

void setText(QLabel *label, const QString &text)
{
    if (text.count(QLatin1Char('`')) < 2) {
        label->setTextFormat(Qt::PlainText);
        label->setText(text);
        return;
    }
    label->setTextFormat(Qt::RichText);
    label->setText(html(text));
}

} // namespace InlineCode
