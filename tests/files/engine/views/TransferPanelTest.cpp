#include "FilesFacilities.h"
#include "TempHome.h"
#include "TestWait.h"
#include "WindowShots.h"
#include "files/engine/FileFormat.h"
#include "files/engine/FilesEngine.h"
#include "files/engine/TransferJob.h"
#include "files/engine/views/ConflictPrompt.h"
#include "files/engine/views/TransferPanelView.h"
#include "platform/Dispatch.h"
#include "platform/ThumbnailGenerator.h"
#include "platform/Workspace.h"
#include "platform/views/QtDialogs.h"
#include "ui/KitLabel.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QFontInfo>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTextLayout>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <cmath>
#include <future>
#include <limits>

namespace {

TransferJob::Snapshot transferSnapshot(qint64 totalBytes, qint64 doneBytes, qint64 totalFiles, qint64 doneFiles,
                                       const QString &phase = {})
{
    TransferJob::Snapshot s;
    s.totalBytes = totalBytes;
    s.doneBytes = doneBytes;
    s.totalFiles = totalFiles;
    s.doneFiles = doneFiles;
    s.phase = phase;
    return s;
}

} // namespace

TEST(TransferRowTest, TextsOfOneSnapshot)
{
    const double never = std::numeric_limits<double>::infinity();
    struct Case
    {
        TransferJob::Snapshot snapshot;
        QString status;
        double fraction;
    };
    const Case cases[] = {
        {transferSnapshot(0, 0, 0, 0, "Hesaplanıyor…"), "Hesaplanıyor…", 0},
        {transferSnapshot(100, 42, 3, 1), "%42 tamamlandı", 0.42},
        {transferSnapshot(100, 150, 3, 3), "%100 tamamlandı", 1}, // more done than counted
        {transferSnapshot(0, 0, 4, 1), "%25 tamamlandı", 0.25},   // empty files: by items
        {transferSnapshot(0, 0, 0, 0), "%0 tamamlandı", 0},
    };
    for (const Case &c : cases) {
        const TransferRow::Texts t = TransferRow::texts(c.snapshot, 0, never);
        EXPECT_EQ(t.status, c.status);
        EXPECT_DOUBLE_EQ(t.fraction, c.fraction) << c.status.toStdString();
        EXPECT_EQ(t.indeterminate, !c.snapshot.phase.isEmpty());
        EXPECT_EQ(t.speedAndTime.isEmpty(), !c.snapshot.phase.isEmpty());
    }
    // No meter yet: the speed of 0 and a time that cannot be estimated.
    const TransferRow::Texts t = TransferRow::texts(transferSnapshot(2000, 1000, 2, 1), 0, never);
    EXPECT_EQ(t.speedAndTime, FileFormat::speed(0) + " · Süre hesaplanıyor…");
    EXPECT_EQ(t.counts, "1 / 2 öğe · 1,0 KB / 2,0 KB");
    EXPECT_EQ(t.current, " ");
}

class TransferPanelTest : public TempHomeTest
{
protected:
    void SetUp() override
    {
        TempHomeTest::SetUp();
        Dispatch::setMain(&clock);
        files.transfers().setConflictDelegate(std::make_shared<PresetConflictAnswer>(ConflictChoice::keepBoth));
        QDir().mkpath(scratch() + "/to");
        writeFile(scratch() + "/f.txt", "data");
    }
    void TearDown() override
    {
        advanceUntilIdle();
        Dispatch::setMain(nullptr);
        TempHomeTest::TearDown();
    }
    // A job held before its counting phase until its promise is kept.
    std::shared_ptr<TransferJob> heldJob(std::shared_future<void> released)
    {
        auto job = std::make_shared<TransferJob>(QList<QUrl>{QUrl::fromLocalFile(scratch() + "/f.txt")},
                                                 QUrl::fromLocalFile(scratch() + "/to"), TransferKind::copy);
        job->setVolumeIdFunction([released](const QString &) -> std::optional<quint64> {
            released.wait();
            return 1;
        });
        return job;
    }
    void advanceUntil(const std::function<bool()> &done)
    {
        TestWait::stepUntil(
            [this] {
                clock.advance(0.1);
                QThread::msleep(1);
            },
            done);
    }
    void advanceUntilIdle()
    {
        advanceUntil([this] { return files.transfers().jobs().isEmpty(); });
    }

    Dispatch::ManualScheduler clock;
    ScriptedDialogs dialogs;
    ThumbnailGenerator thumbnails;
    FilesFacilities facilities;
    FilesEngine files{dialogs, thumbnails, facilities.defaults, facilities.pasteboard,
                      facilities.notifications};
    Workspace workspace;
};

TEST_F(TransferPanelTest, OneRowPerJobWithDividersAndItsOwnCancel)
{
    TransferCenter &center = files.transfers();
    TransferPanelView view(center, files.volumes(), workspace);
    std::promise<void> first;
    std::promise<void> rest;
    const std::shared_future<void> restReleased = rest.get_future().share();
    const auto a = heldJob(first.get_future().share());
    const auto b = heldJob(restReleased);
    const auto c = heldJob(restReleased);
    center.add(a);
    center.add(b);
    center.add(c);
    clock.advance(0.1);
    ASSERT_EQ(view.rows().size(), 3);
    EXPECT_EQ(view.findChildren<QFrame *>("transferDivider").size(), 2);
    EXPECT_EQ(view.width(), 460);

    // Still counting: the phase at the right, a busy bar, no speed.
    TransferRow *row = view.rows().first();
    EXPECT_EQ(row->findChild<KitLabel *>("transferTitle")->text(), "“f.txt” kopyalanıyor");
    EXPECT_EQ(row->findChild<KitLabel *>("transferStatus")->text(), "Hesaplanıyor…");
    EXPECT_EQ(row->findChild<QProgressBar *>("transferBar")->maximum(), 0);
    EXPECT_TRUE(row->findChild<KitLabel *>("transferSpeed")->isHidden());

    // "İptal" is a small control: its text as tall as the row's 11-point lines, not Qt's 11 points.
    const auto *cancel = row->findChild<QPushButton *>("transferCancel");
    EXPECT_EQ(QFontInfo(cancel->font()).pixelSize(),
              QFontInfo(row->findChild<KitLabel *>("transferSpeed")->font()).pixelSize());

    // "İptal" of the last row cancels that job only.
    view.rows().last()->findChild<QPushButton *>("transferCancel")->click();
    EXPECT_TRUE(c->isCancelled());
    EXPECT_FALSE(a->isCancelled());
    EXPECT_FALSE(b->isCancelled());

    first.set_value();
    advanceUntil([&] { return center.jobs().size() == 2; });
    ASSERT_EQ(view.rows().size(), 2);
    EXPECT_EQ(view.rows().first()->job(), b);
    EXPECT_EQ(view.findChildren<QFrame *>("transferDivider").size(), 1);

    rest.set_value();
    advanceUntilIdle();
    EXPECT_TRUE(view.rows().isEmpty());
    EXPECT_TRUE(QFileInfo::exists(scratch() + "/to/f.txt"));
    EXPECT_TRUE(QFileInfo::exists(scratch() + "/to/f (2).txt"));
    EXPECT_FALSE(QFileInfo::exists(scratch() + "/to/f (3).txt")); // the cancelled one
}

TEST_F(TransferPanelTest, WindowShowsWithoutFocusAndOnlyHidesWhenClosed)
{
    TransferCenter &center = files.transfers();
    std::promise<void> release;
    const auto job = heldJob(release.get_future().share());
    center.add(job);
    TransferPanelWindow window(center, files.volumes(), workspace, files.settings());
    window.present();
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(window.windowTitle(), "Dosya İşlemleri");
    EXPECT_TRUE(window.windowFlags() & Qt::WindowDoesNotAcceptFocus);
    EXPECT_EQ(window.view()->rows().size(), 1);
    window.close();
    EXPECT_FALSE(window.isVisible());
    EXPECT_FALSE(job->isCancelled());
    release.set_value();
    advanceUntilIdle();
    EXPECT_TRUE(QFileInfo::exists(scratch() + "/to/f.txt"));
}

// The panel that appears while a conflict question is up comes in under it: the question is the
// last window raised and keeps the focus.
TEST_F(TransferPanelTest, ThePanelNeverCoversAnOpenQuestion)
{
    struct RaiseOrder : QObject
    {
        QStringList raised;
        bool eventFilter(QObject *watched, QEvent *event) override
        {
            if (event->type() == QEvent::ZOrderChange && watched->isWidgetType() && static_cast<QWidget *>(watched)->isWindow())
                raised.append(watched->objectName());
            return false;
        }
    } order;
    TransferPanelWindow window(files.transfers(), files.volumes(), workspace, files.settings());
    window.setObjectName("panel");
    QMessageBox question(QMessageBox::Information, "Hedefte “f.txt” adlı bir öğe zaten var", "", QMessageBox::NoButton);
    question.setObjectName("question");
    question.addButton("Atla", QMessageBox::RejectRole);
    window.installEventFilter(&order);
    question.installEventFilter(&order);
    bool panelWasActive = true;
    QTimer::singleShot(0, &question, [&] {
        order.raised.clear();
        window.present();
        panelWasActive = QApplication::activeWindow() == &window;
        question.reject();
    });
    question.exec();
    EXPECT_TRUE(window.isVisible());
    EXPECT_FALSE(panelWasActive);
    ASSERT_FALSE(order.raised.isEmpty());
    EXPECT_EQ(order.raised.last(), "question") << order.raised.join(' ').toStdString();
}

// The windowed run's conflict question on the real message box: Escape and the window's close
// answer "Atla", never a replace, even with the box for the rest ticked.
TEST(ConflictPromptDialogTest, EscapeAndCloseSkip)
{
    QTemporaryDir dir;
    const QByteArray arriving = QFile::encodeName(dir.path() + "/a/Rapor.pdf");
    const QByteArray existing = QFile::encodeName(dir.path() + "/b/Rapor.pdf");
    QDir().mkpath(dir.path() + "/a");
    QDir().mkpath(dir.path() + "/b");
    for (const QByteArray &path : {arriving, existing}) {
        QFile file(QFile::decodeName(path));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("x");
    }
    QtDialogs real(Workspace::shared());
    const auto answerAfter = [&](const std::function<void(QMessageBox *)> &act) {
        bool acted = false;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget()); box && !acted) {
                acted = true;
                if (box->checkBox())
                    box->checkBox()->setChecked(true);
                act(box);
            }
        });
        poll.start(10);
        return ConflictPrompt(real).answer({arriving, existing, false});
    };
    const ConflictAnswer escaped = answerAfter([](QMessageBox *box) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(box, &press);
    });
    EXPECT_EQ(escaped.choice, ConflictChoice::skip);
    const ConflictAnswer closed = answerAfter([](QMessageBox *box) { box->close(); });
    EXPECT_EQ(closed.choice, ConflictChoice::skip);
}

// Every answer of the one list has its button on the shown question, for two files and for two
// folders, and a click on it gives exactly that answer: an answer without its button could
// never be chosen.
TEST(ConflictPromptDialogTest, EveryChoiceHasItsButton)
{
    QTemporaryDir dir;
    QtDialogs real(Workspace::shared());
    for (const bool folders : {false, true}) {
        const QString arriving = dir.path() + (folders ? "/a/Belgeler" : "/a/Rapor.pdf");
        const QString existing = dir.path() + (folders ? "/b/Belgeler" : "/b/Rapor.pdf");
        for (const QString &path : {arriving, existing}) {
            QDir().mkpath(QFileInfo(path).path());
            if (folders) {
                ASSERT_TRUE(QDir().mkpath(path));
            } else {
                QFile file(path);
                ASSERT_TRUE(file.open(QIODevice::WriteOnly));
                file.write("x");
            }
        }
        const ConflictQuestion question{QFile::encodeName(arriving), QFile::encodeName(existing), folders};
        for (const ConflictChoiceRow &row : conflictChoiceRows) {
            const QString title = QString::fromUtf8(folders ? row.folderButton : row.button);
            SCOPED_TRACE(title.toStdString());
            QStringList shown;
            bool clicked = false;
            QTimer poll;
            QObject::connect(&poll, &QTimer::timeout, [&] {
                auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
                if (!box || !box->isVisible() || !shown.isEmpty())
                    return;
                QAbstractButton *wanted = nullptr;
                for (QAbstractButton *button : box->buttons()) {
                    shown.append(button->text());
                    if (button->text() == title && button->isVisible())
                        wanted = button;
                }
                if (wanted) {
                    clicked = true;
                    QTest::mouseClick(wanted, Qt::LeftButton);
                } else {
                    box->close(); // no button for it: the question ends, the test fails below
                }
            });
            poll.start(10);
            const ConflictAnswer answer = ConflictPrompt(real).answer(question);
            EXPECT_TRUE(clicked) << shown.join(" | ").toStdString();
            EXPECT_EQ(answer.choice, row.choice);
            EXPECT_EQ(shown.size(), ConflictChoices::count) << shown.join(" | ").toStdString();
        }
    }
}

// The question as it shows: its heading whole (a long name wraps at words, never cut), the detail
// lines each on one line, and "Değiştir" the default button, drawn filled so Enter's answer shows.
TEST(ConflictPromptDialogTest, HeadingWholeLinesUnbrokenAndTheDefaultShown)
{
    QTemporaryDir dir;
    const QString name = QStringLiteral("Toplantı notları ve ikinci çeyrek bütçe taslağı.pdf");
    QDir().mkpath(dir.path() + "/a");
    QDir().mkpath(dir.path() + "/b");
    const QByteArray arriving = QFile::encodeName(dir.path() + "/a/" + name);
    const QByteArray existing = QFile::encodeName(dir.path() + "/b/" + name);
    for (const QByteArray &path : {arriving, existing}) {
        QFile file(QFile::decodeName(path));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(1500, 'x'));
    }
    QtDialogs real(Workspace::shared());
    bool looked = false;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box || looked || !box->isVisible())
            return;
        looked = true;
        auto *title = box->findChild<QLabel *>(QStringLiteral("qt_msgbox_label"));
        auto *info = box->findChild<QLabel *>(QStringLiteral("qt_msgbox_informativelabel"));
        EXPECT_TRUE(title && info);
        if (title && info) {
            EXPECT_TRUE(title->font().bold());
            const QFontMetrics heading(title->font());
            if (heading.horizontalAdvance(title->text()) > title->width()) {
                EXPECT_TRUE(title->wordWrap()) << "the heading is cut at " << title->width() << " px";
                EXPECT_GE(title->height(), title->heightForWidth(title->width()));
            }
            EXPECT_NE(box->windowTitle(), title->text()) << "the window manager cuts a long title";
            // Each detail line's first row, at the label's width, holds its label, size, date and
            // time whole: a break comes only before the folder.
            for (const QString &line : info->text().split('\n').mid(2)) {
                QTextLayout layout(line, info->font());
                QTextOption option;
                option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
                layout.setTextOption(option);
                layout.beginLayout();
                QTextLine first = layout.createLine();
                first.setLineWidth(info->width());
                layout.endLayout();
                EXPECT_GE(first.textLength(), line.indexOf(QStringLiteral("— ")) + 2) << line.toStdString();
            }
        }
        // The buttons stand in the question's order.
        QStringList order;
        QList<QAbstractButton *> shown = box->buttons();
        std::sort(shown.begin(), shown.end(), [](QAbstractButton *a, QAbstractButton *b) {
            return a->mapToGlobal(QPoint()).x() < b->mapToGlobal(QPoint()).x();
        });
        for (QAbstractButton *button : shown)
            order << button->text();
        EXPECT_EQ(order, (QStringList{"Değiştir", "Atla", "İkisini de Tut"}));
        auto *replace = qobject_cast<QPushButton *>(box->defaultButton());
        EXPECT_TRUE(replace);
        if (replace) {
            EXPECT_EQ(replace->text(), QStringLiteral("Değiştir"));
            EXPECT_EQ(replace->property("kitStyle"), QStringLiteral("prominent"));
            // Drawn in the accent, not the desktop style's grey.
            const QImage shot = replace->grab().toImage();
            const QColor middle = shot.pixelColor(shot.width() / 2, 3);
            EXPECT_EQ(middle.rgb(), box->palette().color(QPalette::Highlight).rgb()) << middle.name().toStdString();
        }
        box->grab().save(WindowShots::path(QStringLiteral("conflict-question.png")));
        box->reject();
    });
    poll.start(10);
    ConflictPrompt(real).answer({arriving, existing, false});
    EXPECT_TRUE(looked);
}
