#include "ui/SearchField.h"

#include "ui/QuietSearchField.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace {

void searchFieldClick(QWidget *w)
{
    const QPointF at(w->width() / 2.0, w->height() / 2.0);
    QMouseEvent press(QEvent::MouseButtonPress, at, w->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(w, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, at, w->mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(w, &release);
}

void searchFieldType(QWidget *w, const QString &text)
{
    for (const QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(w, &press);
    }
}

void searchFieldTab()
{
    QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
    QApplication::sendEvent(QApplication::focusWidget(), &tab);
}

} // namespace

TEST(SearchField, TakesTheFocusOnlyAfterAClick)
{
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    auto *before = new QPushButton("a");
    auto *search = new SearchField("Ara");
    auto *after = new QPushButton("b");
    layout->addWidget(before);
    layout->addWidget(search);
    layout->addWidget(after);
    window.show();
    window.activateWindow();
    QApplication::processEvents();
    QuietSearchField *field = search->field();
    EXPECT_EQ(field->placeholderText(), "Ara");
    EXPECT_FALSE(field->hasFocus());

    before->setFocus();
    searchFieldTab();
    EXPECT_FALSE(field->hasFocus()) << "Tab passes it by";
    field->setFocus();
    EXPECT_FALSE(field->hasFocus()) << "so does code";

    searchFieldClick(field);
    EXPECT_TRUE(field->userActivated());
    EXPECT_TRUE(field->hasFocus());
    after->setFocus();
    before->setFocus();
    searchFieldTab();
    EXPECT_TRUE(field->hasFocus()) << "after the click Tab reaches it";
}

TEST(SearchField, ReportsEveryEditAndTakesThePagesValue)
{
    SearchField search("Ara");
    QStringList seen;
    QObject::connect(&search, &SearchField::textChanged, &search, [&](const QString &t) { seen << t; });
    search.show();
    searchFieldClick(search.field());
    searchFieldType(search.field(), "nod");
    EXPECT_EQ(seen, (QStringList{"n", "no", "nod"}));

    // Pushing the same value leaves the cursor alone; another value replaces the text, silently.
    search.field()->setCursorPosition(1);
    search.setText("nod");
    EXPECT_EQ(search.field()->cursorPosition(), 1);
    search.setText("");
    EXPECT_EQ(search.text(), "");
    EXPECT_EQ(seen.size(), 3);
}
