#include "files/windows/FilesSelfTest.h"

#include "files/engine/FileItem.h"
#include "files/engine/FilesEngine.h"
#include "files/engine/FilesFlags.h"
#include "files/engine/TransferJob.h"
#include "files/windows/FilesSelfTestSupport.h"
#include "platform/Dispatch.h"
#include "platform/FileSystem.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <memory>
#include <sys/stat.h>

namespace FilesSelfTest {

namespace {

// The program's own answerer of name conflicts, while a scenario's preset stands in for it.
std::optional<std::shared_ptr<ConflictDelegate>> g_selfTestAsking;

// The answer to name conflicts during transfers ("" asks again, as the program does).
void selfTestPreset(TransferCenter &center, const QString &answer)
{
    if (!g_selfTestAsking)
        g_selfTestAsking = center.conflictDelegate();
    if (const std::optional<ConflictChoice> choice = ConflictChoices::fromRawValue(answer)) {
        center.setConflictDelegate(std::make_shared<PresetConflictAnswer>(*choice));
    } else {
        center.setConflictDelegate(*g_selfTestAsking);
        g_selfTestAsking.reset();
    }
}

void selfTestThrottle(bool on)
{
    TransferJob::setThrottle(on);
}

qint64 selfTestSize(const QString &path)
{
    struct stat st
    {
    };
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? qint64(st.st_size) : 0;
}

struct SelfTestRun
{
    FilesEngine &engine;
    QString scratch;
    QList<Scenario> scenarios;
    int failures = 0;
};

void selfTestStep(std::shared_ptr<SelfTestRun> run, int index);

void selfTestFinish(std::shared_ptr<SelfTestRun> run, int index, bool timedOut)
{
    const Scenario &scenario = run->scenarios[index];
    const bool passed = !timedOut && scenario.check();
    if (!passed)
        ++run->failures;
    FilesSelfTestSupport::printLine(FilesSelfTestSupport::resultLine(
        passed, scenario.name, run->engine.fileOps().errorCapture.value_or(QStringList())));
    selfTestPreset(run->engine.transfers(), QString());
    selfTestStep(run, index + 1);
}

void selfTestWait(std::shared_ptr<SelfTestRun> run, int index, double started)
{
    Dispatch::mainAfter(0.4, [run, index, started] {
        // What a scenario waits for: jobs of the transfer centre still running.
        if (!run->engine.transfers().jobs().isEmpty()) {
            if (Dispatch::now() - started >= waitLimit) {
                run->engine.transfers().cancelAll();
                selfTestFinish(run, index, true);
                return;
            }
            selfTestWait(run, index, started);
            return;
        }
        // What the operations queue still holds (a Trash) finishes, and its results reach the
        // main queue, before the check looks.
        run->engine.fileOps().waitUntilIdle();
        Dispatch::mainAsync([run, index] { selfTestFinish(run, index, false); });
    });
}

void selfTestStep(std::shared_ptr<SelfTestRun> run, int index)
{
    const int total = int(run->scenarios.size());
    if (index >= total) {
        FilesSelfTestSupport::finish(QStringLiteral("ÖZ-SINAMA: "), total, run->failures);
        return;
    }
    run->scenarios[index].action();
    selfTestWait(run, index, Dispatch::now());
}

} // namespace

QList<Scenario> scenarios(FilesEngine &engine, const QString &s)
{
    // Pointers: the scenarios copy what they use, and these are to be shared, not copied.
    FileOps &ops = engine.fileOps();
    TransferCenter *const center = &engine.transfers();
    UndoManager *const undo = &engine.undo().manager();
    auto p = [s](const QString &relative) -> QString { return s + QLatin1Char('/') + relative; };
    auto u = [p](const QString &relative) { return QUrl::fromLocalFile(p(relative)); };
    auto exists = [p](const QString &relative) {
        return QFileInfo::exists(p(relative)) || QFileInfo(p(relative)).isSymLink();
    };
    auto copy = [u, &ops](const QString &from, const QString &into) {
        ops.transfer({u(from)}, u(into), TransferKind::copy);
    };
    auto lastError = [&ops](const QString &part) {
        return ops.errorCapture && !ops.errorCapture->isEmpty() && ops.errorCapture->last().contains(part);
    };
    auto write = [p](const QString &relative, const QByteArray &text) {
        FileSystem::atomicWrite(p(relative), text);
    };
    auto text = [p](const QString &relative) -> std::optional<QByteArray> {
        return FileSystem::readAll(p(relative));
    };
    return {
        {"kopyala → Hedef", [=] { copy("dosya1.txt", "Hedef"); },
         [=] { return exists("Hedef/dosya1.txt") && exists("dosya1.txt"); }},
        {"çakışma: ikisini de tut",
         [=] {
             selfTestPreset(*center, "keepBoth");
             copy("dosya1.txt", "Hedef");
         },
         [=] { return exists("Hedef/dosya1 (2).txt"); }},
        {"aynı klasöre kopya",
         [=, &ops] { ops.transfer({u("dosya1.txt")}, QUrl::fromLocalFile(s), TransferKind::copy); },
         [=] { return exists("dosya1 - Kopya.txt"); }},
        {"taşı (aynı birim)", [=, &ops] { ops.transfer({u("dosya2.txt")}, u("Hedef"), TransferKind::move); },
         [=] { return exists("Hedef/dosya2.txt") && !exists("dosya2.txt"); }},
        {"taşımayı geri al", [undo] { undo->undo(); },
         [=] { return exists("dosya2.txt") && !exists("Hedef/dosya2.txt"); }},
        {"yinele", [undo] { undo->redo(); },
         [=] { return exists("Hedef/dosya2.txt") && !exists("dosya2.txt"); }},
        {"yeniden adlandır", [=, &ops] { ops.rename(u("dosya10.txt"), QStringLiteral("on.txt")); },
         [=] { return exists("on.txt") && !exists("dosya10.txt"); }},
        {"adı geri al", [undo] { undo->undo(); },
         [=] { return exists("dosya10.txt") && !exists("on.txt"); }},
        {"büyük/küçük harf adı", [=, &ops] { ops.rename(u("Notlar.txt"), QStringLiteral("NOTLAR.txt")); },
         [=] {
             QDir dir(s);
             return dir.exists() && dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System)
                                        .contains(QStringLiteral("NOTLAR.txt"));
         }},
        {"geçersiz ad reddedilir", [=, &ops] { ops.rename(u("NOTLAR.txt"), QStringLiteral("a/b")); },
         [=] { return exists("NOTLAR.txt") && lastError(QStringLiteral("/")); }},
        {"var olan ada adlandırma reddedilir",
         [=, &ops] { ops.rename(u("dosya21.txt"), QStringLiteral("README.md")); },
         [=] { return exists("dosya21.txt"); }},
        {"Çöp'e at", [=, &ops] { ops.trash({u("dosya21.txt")}); }, [=] { return !exists("dosya21.txt"); }},
        {"Çöp'ü geri al", [undo] { undo->undo(); }, [=] { return exists("dosya21.txt"); }},
        {"yeni klasör", [=, &ops] { ops.newItem(FileOps::NewKind::folder, QUrl::fromLocalFile(s)); },
         [=] { return exists("Yeni Klasör"); }},
        {"yeni klasör (2)", [=, &ops] { ops.newItem(FileOps::NewKind::folder, QUrl::fromLocalFile(s)); },
         [=] { return exists("Yeni Klasör (2)"); }},
        {"yeni metin ve markdown",
         [=, &ops] {
             ops.newItem(FileOps::NewKind::text, QUrl::fromLocalFile(s));
             ops.newItem(FileOps::NewKind::markdown, QUrl::fromLocalFile(s));
         },
         [=] { return exists("Yeni Metin Belgesi.txt") && exists("Yeni Markdown Belgesi.md"); }},
        {"oluşturmayı geri al (Çöp)", [undo] { undo->undo(); },
         [=] { return !exists("Yeni Markdown Belgesi.md"); }},
        {"kısayol (takma ad)", [=, &ops] { ops.makeAliases({u("README.md")}); },
         [=] {
             const std::optional<FileItem::Values> values = FileItem::Values::read(p("README - Kısayol"));
             return values && values->isSymlink.value_or(false);
         }},
        {"klasörü kendi içine kopyalama reddedilir", [=] { copy("Projeler", "Projeler/Web"); },
         [=] { return !exists("Projeler/Web/Projeler") && lastError(QStringLiteral("kendi içine")); }},
        {"klasör kopyala", [=] { copy("Projeler", "Hedef"); },
         [=] { return exists("Hedef/Projeler/Web/src/app.js"); }},
        {"klasör birleştir (değiştir)",
         [=] {
             write("Projeler/Mobil/yeni.txt", "yeni");
             selfTestPreset(*center, "replace");
             copy("Projeler", "Hedef");
         },
         [=] { return exists("Hedef/Projeler/Mobil/yeni.txt") && exists("Hedef/Projeler/Web/index.html"); }},
        {"dosya değiştir (eski Çöp'e)",
         [=] {
             write("Hedef/dosya1.txt", QByteArray("farklı içerik"));
             selfTestPreset(*center, "replace");
             copy("dosya1.txt", "Hedef");
         },
         [=] { return text("Hedef/dosya1.txt") == text("dosya1.txt"); }},
        {"400 MB kopya", [=] { copy("Büyük/video-arşiv.bin", "Hedef"); },
         [=] { return selfTestSize(p("Hedef/video-arşiv.bin")) == 419430400; }},
        {"kopyayı iptal et (yarım dosya kalmaz)",
         [=] {
             selfTestThrottle(true);
             QDir().mkpath(p("Hedef/iptal"));
             copy("Büyük/video-arşiv.bin", "Hedef/iptal");
             Dispatch::mainAfter(1.2, [center] { center->cancelAll(); });
         },
         [=] { return !exists("Hedef/iptal/video-arşiv.bin"); }},
    };
}

void run(FilesEngine &engine, const QString &scratch)
{
    engine.fileOps().errorCapture = QStringList();
    auto state = std::make_shared<SelfTestRun>(SelfTestRun{engine, scratch, scenarios(engine, scratch)});
    Dispatch::mainAfter(1.0, [state] { selfTestStep(state, 0); });
}

void runIfRequested(FilesEngine &engine)
{
    if (const std::optional<QString> scratch = FilesSelfTestSupport::requestedScratch(FilesFlags::selfTest))
        run(engine, *scratch);
}

} // namespace FilesSelfTest
