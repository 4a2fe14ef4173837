// Every page of the main window, in each of its tabs, at the usual and the smallest window size:
// the words the system writes (titles, subtitles, column heads, tiles, placeholders) are shown
// whole. Names the user or the machine chose (a file, a program, a path) may give way to "…";
// those give way in the middle, keeping both ends, or are marked (LayoutAudit::markElides).
#include "../support/LookShots.h"
#include "../support/PageAudit.h"
#include "../support/ScopedLaunchArgs.h"
#include "../support/WindowShots.h"
#include "PageFixture.h"
#include "shell/MainWindow.h"
#include "shell/ModuleList.h"
#include "ui/KitLabel.h"
#include "ui/Segmented.h"

#include <QAbstractButton>
#include <QAbstractItemModel>
#include <QApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QPointer>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QStyleOptionHeader>
#include <gtest/gtest.h>

namespace {

bool showsData(const QWidget *w)
{
    for (; w; w = w->parentWidget())
        if (w->property("layoutAuditElides").toBool())
            return true;
    return false;
}

// The words of `root` that are not shown whole, each as "what: the text".
QStringList cutWords(const QWidget &root)
{
    QStringList out;
    for (const KitLabel *label : root.findChildren<KitLabel *>()) {
        if (!label->isVisible() || label->text().isEmpty() || showsData(label) ||
            label->textFormat() == Qt::RichText)
            continue;
        const QString shown = label->shownText();
        // A name cut in its middle keeps both its ends: a file's, a program's, never ours.
        if (shown.contains(QChar(0x2026)) && !shown.endsWith(QChar(0x2026)) && !label->text().contains(QChar(0x2026)))
            continue;
        const bool cut = shown != label->text();
        if (cut)
            out << QStringLiteral("label '%1' shows '%2'").arg(label->text(), shown);
        // A wrapped label's words are all "shown" at its width, but a layout that holds it lower
        // than its lines cuts the last ones off.
        else if (label->hasHeightForWidth() && label->height() + 1 < label->heightForWidth(label->width()))
            out << QStringLiteral("label '%1' is %2 px high, its lines at %3 px need %4")
                       .arg(label->text())
                       .arg(label->height())
                       .arg(label->width())
                       .arg(label->heightForWidth(label->width()));
    }
    for (const QHeaderView *header : root.findChildren<QHeaderView *>()) {
        if (!header->isVisible() || !header->model() || header->orientation() != Qt::Horizontal ||
            showsData(header))
            continue;
        const int margin = header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
        for (int section = 0; section < header->count(); ++section) {
            if (header->isSectionHidden(section) || header->sectionSize(section) <= 0)
                continue;
            const QString title = header->model()->headerData(section, Qt::Horizontal).toString();
            if (title.isEmpty())
                continue;
            int needs = header->fontMetrics().horizontalAdvance(title) + 2 * margin;
            if (header->isSortIndicatorShown() && header->sortIndicatorSection() == section)
                needs += header->style()->pixelMetric(QStyle::PM_HeaderMarkSize, nullptr, header) + margin;
            if (needs > header->sectionSize(section) + 1)
                out << QStringLiteral("column head '%1' needs %2 px, has %3")
                           .arg(title)
                           .arg(needs)
                           .arg(header->sectionSize(section));
        }
    }
    for (const QLineEdit *field : root.findChildren<QLineEdit *>()) {
        if (!field->isVisible() || field->placeholderText().isEmpty() || !field->text().isEmpty())
            continue;
        QStyleOptionFrame option;
        option.initFrom(field);
        option.rect = field->contentsRect();
        option.lineWidth = field->hasFrame() ? field->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, field) : 0;
        const QRect text = field->style()->subElementRect(QStyle::SE_LineEditContents, &option, field)
                               .marginsRemoved(field->textMargins());
        // Qt leaves two pixels each side of the text.
        const int needs = field->fontMetrics().horizontalAdvance(field->placeholderText()) + 4;
        if (needs > text.width() + 1)
            out << QStringLiteral("placeholder '%1' needs %2 px, has %3")
                       .arg(field->placeholderText())
                       .arg(needs)
                       .arg(text.width());
    }
    return out;
}

class PageWords : public PageFixture
{
protected:
    // Each state a page shows by its own pickers: the first, then each further segment chosen.
    void eachTab(QWidget &window, const std::function<void(const QString &)> &audit)
    {
        audit(QString());
        QList<QPointer<QAbstractButton>> segments;
        for (const Segmented *picker : window.findChildren<Segmented *>())
            if (picker->isVisible())
                for (QAbstractButton *button : picker->findChildren<QAbstractButton *>())
                    segments << button;
        for (const QPointer<QAbstractButton> &segment : segments) {
            if (!segment || !segment->isVisible() || segment->isChecked())
                continue;
            segment->click();
            settle();
            audit(segment->text());
        }
    }
};

TEST_F(PageWords, EveryPageShowsTheSystemsWordsWholeInEveryTabAtBothSizes)
{
    TESSARAN_PAGE_PLATFORM();
    const ScopedLaunchArgs launch({QStringLiteral("Tessaran"), QStringLiteral("--tcc-db"), privacyDatabase()});
    registerPermissionsPage();

    AppState &s = makeState();
    QStringList pages{QStringLiteral("overview")};
    for (const ModuleDescriptor &module : ModuleList::all()) {
        s.setModuleEnabled(module.id, true);
        pages << module.id;
    }
    QStringList faults;
    for (const QSize size : LookShots::windowSizes) {
        for (const QString &page : pages) {
            s.setSelected(page);
            MainWindow window(&s);
            WindowShots::showSettled(window, size, [this] { settle(); });
            eachTab(window, [&](const QString &tab) {
                const QString where = QStringLiteral("%1%2 at %3×%4")
                                          .arg(page, tab.isEmpty() ? QString() : QStringLiteral(" / ") + tab)
                                          .arg(size.width())
                                          .arg(size.height());
                for (const QString &fault : cutWords(window))
                    faults << where + QStringLiteral(": ") + fault;
            });
            window.close();
        }
    }
    EXPECT_TRUE(faults.isEmpty()) << faults.join(QLatin1Char('\n')).toStdString();
}

} // namespace
