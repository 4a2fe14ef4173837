#include "files/windows/FilesKeyTest.h"

#include "files/engine/FilesEngine.h"
#include "files/engine/FilesFlags.h"
#include "files/windows/BrowserViewController.h"
#include "files/windows/DeepSearch.h"
#include "files/windows/FilesSelfTest.h"
#include "files/windows/FilesSelfTestSupport.h"
#include "files/windows/FilesWindow.h"
#include "files/windows/FilesWindowController.h"
#include "files/windows/FilesWindows.h"
#include "platform/Dispatch.h"
#include "platform/KeyDownMonitor.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QTextEdit>
#include <memory>

namespace FilesKeyTest {

namespace {

constexpr quint64 keyTestControl = 0x40000;
constexpr quint64 keyTestShift = 0x20000;
constexpr quint64 keyTestOption = 0x80000;
constexpr quint64 keyTestCommand = 0x100000;

QWidget *keyTestFocus(FilesWindowController *controller)
{
    FilesWindow *window = controller ? controller->window() : nullptr;
    if (!window || !window->host())
        return nullptr;
    return window->host()->focusWidget();
}

QLineEdit *keyTestField(FilesWindowController *controller)
{
    return qobject_cast<QLineEdit *>(keyTestFocus(controller));
}

Qt::Key keyTestQtKey(quint32 keyCode)
{
    switch (keyCode) {
    case 36:
        return Qt::Key_Return;
    case 53:
        return Qt::Key_Escape;
    case 51:
        return Qt::Key_Backspace;
    case 117:
        return Qt::Key_Delete;
    case 120:
        return Qt::Key_F2;
    case 123:
        return Qt::Key_Left;
    case 126:
        return Qt::Key_Up;
    default:
        return Qt::Key_unknown;
    }
}

struct KeyTestRun
{
    FilesWindows &windows;
    QString scratch;
    QPointer<FilesWindowController> controller;
    QList<FilesSelfTest::Scenario> steps;
    int failures = 0;
    // Seconds the whole run may spend looking at failing checks again (see keyTestAwaitJobs).
    double graceLeft = 0;
};

void keyTestAwaitJobs(std::shared_ptr<KeyTestRun> run, int index, double started);

constexpr double keyTestSettleLimit = 10;
// The steps keep their fixed pace: a run where every step fails ends in about half a minute, not
// in ten seconds a step.
constexpr double keyTestGrace = 8;
constexpr double keyTestRecheck = 0.4;

void keyTestStep(std::shared_ptr<KeyTestRun> run, int index)
{
    const int total = int(run->steps.size());
    if (index >= total) {
        FilesSelfTestSupport::finish(QStringLiteral("KLAVYE SINAMASI: "), total, run->failures);
        return;
    }
    run->steps[index].action();
    Dispatch::mainAfter(1.0, [run, index] { keyTestAwaitJobs(run, index, Dispatch::now()); });
}

// After the step's second: a copy or move the keys started may still run on a loaded machine, so
// the check waits for the engine as the file self-test does, up to the same limit. On such a machine
// the keys' work may not even have started within the second (the clipboard answers
// asynchronously), so a step whose check fails is looked at again, out of a few seconds the whole
// run shares.
void keyTestAwaitJobs(std::shared_ptr<KeyTestRun> run, int index, double started)
{
    FilesEngine &engine = run->windows.engine();
    const bool late = Dispatch::now() - started >= FilesSelfTest::waitLimit;
    if (!engine.transfers().jobs().isEmpty() && !late) {
        Dispatch::mainAfter(0.4, [run, index, started] { keyTestAwaitJobs(run, index, started); });
        return;
    }
    engine.fileOps().waitUntilIdle();
    Dispatch::mainAsync([run, index, started, &engine] {
        const FilesSelfTest::Scenario &step = run->steps[index];
        const bool passed = step.check();
        if (!passed && run->graceLeft > 0 && Dispatch::now() - started < keyTestSettleLimit) {
            run->graceLeft -= keyTestRecheck;
            Dispatch::mainAfter(keyTestRecheck, [run, index, started] { keyTestAwaitJobs(run, index, started); });
            return;
        }
        if (!passed)
            ++run->failures;
        QString line = FilesSelfTestSupport::resultLine(true, step.name, {});
        if (!passed) {
            const QString folder =
                run->controller ? QFileInfo(run->controller->current()).fileName() : QString();
            line = QStringLiteral("✗ ") + step.name + QStringLiteral("  (klasör: ") + folder +
                   QStringLiteral(", yanıtlayan: ") + responder(run->controller) +
                   QStringLiteral(", hatalar: ") +
                   FilesSelfTestSupport::quotedList(engine.fileOps().errorCapture.value_or(QStringList())) +
                   QLatin1Char(')');
        }
        FilesSelfTestSupport::printLine(line);
        keyTestStep(run, index + 1);
    });
}

// The first step selects a file of the folder: on a loaded machine its listing took longer than
// the second the steps waited, and the keys then copied nothing. They start once it is listed.
void keyTestAwaitListing(std::shared_ptr<KeyTestRun> run, double started)
{
    const bool listed = run->controller && !run->controller->browser()->isLoading();
    if (!listed && Dispatch::now() - started < keyTestSettleLimit) {
        Dispatch::mainAfter(0.1, [run, started] { keyTestAwaitListing(run, started); });
        return;
    }
    Dispatch::mainAfter(1.0, [run] { keyTestStep(run, 0); });
}

QList<FilesSelfTest::Scenario> keyTestSteps(std::shared_ptr<KeyTestRun> run)
{
    const QString s = run->scratch;
    auto c = [run] { return run->controller.data(); };
    auto path = [s](const QString &name) -> QString { return s + QLatin1Char('/') + name; };
    auto exists = [path](const QString &name) { return QFileInfo::exists(path(name)); };
    auto at = [c, s](const QString &last) {
        return c() && (last.isEmpty() ? c()->current() == s : QFileInfo(c()->current()).fileName() == last);
    };
    auto key = [c](quint32 code, const QString &chars, quint64 flags) { press(c(), code, chars, flags); };
    auto listKey = [c, key](quint32 code, const QString &chars, quint64 flags) {
        if (c())
            c()->browser()->focusList();
        key(code, chars, flags);
    };
    auto select = [c](const QString &name) {
        if (!c())
            return;
        c()->browser()->focusList();
        c()->browser()->select({c()->current() + QLatin1Char('/') + name}, true);
    };
    auto type = [c](const QString &text) {
        if (QLineEdit *field = keyTestField(c()))
            field->insert(text);
    };
    auto selectAllField = [c] {
        if (QLineEdit *field = keyTestField(c()))
            field->selectAll();
    };
    auto f2 = [select, key](const QString &name, std::function<void()> then) {
        select(name);
        key(120, QString(QChar(0xF705)), 0x800000);
        Dispatch::mainAfter(0.2, then);
    };
    auto editing = [c] {
        QWidget *focus = keyTestFocus(c());
        return qobject_cast<QLineEdit *>(focus) || qobject_cast<QTextEdit *>(focus);
    };
    const QString cr(QChar(0x0D)), del(QChar(0x7F)), esc(QChar(0x1B));
    return {
        {"Ctrl+C / Ctrl+V → kopya",
         [=] {
             select("Notlar.txt");
             key(8, "c", keyTestControl);
             key(9, "v", keyTestControl);
         },
         [=] { return exists("Notlar - Kopya.txt"); }},
        {"Super+C / Super+V → kopya (2)",
         [=] {
             select("Notlar.txt");
             key(8, "c", keyTestCommand);
             key(9, "v", keyTestCommand);
         },
         [=] { return exists("Notlar - Kopya (2).txt"); }},
        {"Enter klasörü açar",
         [=] {
             select("Alt");
             key(36, cr, 0);
         },
         [=] { return at("Alt"); }},
        {"Backspace geri", [=] { key(51, del, 0); }, [=] { return at(QString()); }},
        {"Ctrl+X → Alt'ta Ctrl+V taşır",
         [=] {
             select("dosya1.txt");
             key(7, "x", keyTestControl);
             if (c()) {
                 c()->navigate(path("Alt"), true, {});
                 c()->browser()->focusList();
             }
             Dispatch::mainAfter(0.5, [key] { key(9, "v", keyTestControl); });
         },
         [=] { return exists("Alt/dosya1.txt") && !exists("dosya1.txt"); }},
        {"Super+↑ üst klasör", [=] { key(126, QString(QChar(0xF700)), 0xB00000); }, [=] { return at(QString()); }},
        {"F2 yeniden adlandır + Enter",
         [=] {
             f2("dosya2.txt", [=] {
                 selectAllField();
                 type("iki.txt");
                 key(36, cr, 0);
             });
         },
         [=] { return exists("iki.txt") && !exists("dosya2.txt"); }},
        {"Super+Z geri al", [=] { listKey(6, "z", keyTestCommand); },
         [=] { return exists("dosya2.txt") && !exists("iki.txt"); }},
        {"Ctrl+Y yinele", [=] { key(16, "y", keyTestControl); }, [=] { return exists("iki.txt"); }},
        {"F2 + Esc vazgeçer",
         [=] {
             f2("README.md", [=] {
                 type("bozuk");
                 key(53, esc, 0);
             });
         },
         [=] { return exists("README.md") && !exists("bozuk"); }},
        {"Delete Çöp'e",
         [=] {
             select("dosya21.txt");
             key(117, QString(QChar(0xF728)), 0x800000);
         },
         [=] { return !exists("dosya21.txt"); }},
        {"Ctrl+Z geri getirir", [=] { listKey(6, "z", keyTestControl); },
         [=] { return exists("dosya21.txt"); }},
        {"Super+Backspace Çöp'e",
         [=] {
             select("dosya10.txt");
             key(51, del, keyTestCommand);
         },
         [=] { return !exists("dosya10.txt"); }},
        {"Super+Z geri getirir", [=] { listKey(6, "z", keyTestCommand); }, [=] { return exists("dosya10.txt"); }},
        {"Shift+Super+N yeni klasör (adlandırma açık)", [=] { listKey(45, "n", keyTestShift | keyTestCommand); },
         [=] { return exists("Yeni Klasör") && editing(); }},
        {"Esc adlandırmayı kapatır", [=] { key(53, esc, 0); },
         [=] { return exists("Yeni Klasör") && !editing(); }},
        {"Super+L adres + yol + Enter",
         [=] {
             key(37, "l", keyTestCommand);
             Dispatch::mainAfter(0.2, [=] {
                 selectAllField();
                 type(s + QStringLiteral("/Alt"));
                 key(36, cr, 0);
             });
         },
         [=] { return at("Alt"); }},
        {"Alt+← geri", [=] { listKey(123, QString(QChar(0xF702)), 0xA80000); },
         [=] { return at(QString()); }},
        {"Super+A hepsini seç", [=] { listKey(0, "a", keyTestCommand); },
         [=] {
             return c() && !c()->browser()->shown().isEmpty() &&
                    c()->browser()->selectedItems().size() == c()->browser()->shown().size();
         }},
        {"Super+2 simgeler, yazınca ada atla",
         [=] {
             key(19, "2", keyTestCommand);
             if (c())
                 c()->browser()->focusList();
             key(15, "r", 0);
             key(14, "e", 0);
         },
         [=] {
             return c() && c()->browser()->mode() == QLatin1String("icons") &&
                    !c()->browser()->selectedItems().isEmpty() &&
                    c()->browser()->selectedItems().first()->name == QLatin1String("README.md");
         }},
        {"Super+1 ayrıntılar", [=] { key(18, "1", keyTestCommand); },
         [=] { return c() && c()->browser()->mode() == QLatin1String("details"); }},
        {"derin arama (alt klasörler)",
         [=] {
             if (!c())
                 return;
             c()->navigate(s, true, {});
             c()->browser()->setQuery(QStringLiteral("dosya1"));
             c()->browser()->startDeepSearch();
         },
         [=] {
             if (!c() || !c()->browser()->isDeepSearchActive())
                 return false;
             for (const FileItemPtr &item : c()->browser()->shown())
                 if (item->location == QLatin1String("Alt") && item->name == QLatin1String("dosya1.txt"))
                     return true;
             return false;
         }},
        {"Esc aramayı temizler", [=] { listKey(53, esc, 0); },
         [=] { return c() && !c()->browser()->isDeepSearchActive() && c()->browser()->query().isEmpty(); }},
        {"Super+T yeni sekme", [=] { key(17, "t", keyTestCommand); },
         [=] {
             return c() && run->windows.count() == 2 && c()->window()->tabbedWindows().size() == 2;
         }},
    };
}

} // namespace

QString responder(FilesWindowController *controller)
{
    QWidget *focus = keyTestFocus(controller);
    if (!focus)
        return QStringLiteral("nil");
    return QStringLiteral("Optional(\"") + QString::fromLatin1(focus->metaObject()->className()) +
           QStringLiteral("\")");
}

bool offersKeyEquivalent(quint64 flags)
{
    return flags == keyTestOption || (flags & (keyTestCommand | keyTestControl));
}

void press(FilesWindowController *controller, quint32 keyCode, const QString &characters, quint64 flags)
{
    FilesWindow *window = controller ? controller->window() : nullptr;
    if (!window)
        return;
    const KeyDownEvent event{keyCode, flags, characters};
    if (offersKeyEquivalent(flags) && window->performKeyEquivalent(event, window->isEditingText()))
        return;
    QWidget *focus = keyTestFocus(controller);
    if (!focus)
        return;
    // The lists take the record itself; a text field gets the matching Qt key.
    if (focus == controller->browser()->activeView()) {
        controller->browser()->handleKeyDown(event);
        return;
    }
    const Qt::Key qtKey = keyTestQtKey(keyCode);
    QKeyEvent key(QEvent::KeyPress, qtKey == Qt::Key_unknown ? 0 : qtKey, Qt::NoModifier,
                  qtKey == Qt::Key_unknown ? characters : QString());
    QCoreApplication::sendEvent(focus, &key);
}

void run(FilesWindows &windows, const QString &scratch)
{
    windows.engine().fileOps().errorCapture = QStringList();
    auto state = std::make_shared<KeyTestRun>(KeyTestRun{windows, scratch, {}, {}, 0, keyTestGrace});
    state->steps = keyTestSteps(state);
    Dispatch::mainAfter(0.5, [state] {
        state->controller = state->windows.open(std::optional<QString>(state->scratch), {}, nullptr);
        state->controller->setViewMode(QStringLiteral("details"), false);
        keyTestAwaitListing(state, Dispatch::now());
    });
}

void runIfRequested(FilesWindows &windows)
{
    if (const std::optional<QString> scratch = FilesSelfTestSupport::requestedScratch(FilesFlags::keyTest))
        run(windows, *scratch);
}

} // namespace FilesKeyTest
