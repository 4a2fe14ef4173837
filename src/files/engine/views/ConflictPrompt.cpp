#include "files/engine/views/ConflictPrompt.h"

#include "files/engine/FileFormat.h"
#include "files/engine/TransferJob.h"

#include <QDateTime>
#include <QFile>

#include <memory>
#include <sys/stat.h>

namespace {

enum ConflictButton
{
    replaceButton,
    skipButton,
    keepBothButton
};

QString cpName(const QByteArray &path)
{
    return QFile::decodeName(path.mid(path.lastIndexOf('/') + 1));
}

QByteArray cpParent(const QByteArray &path)
{
    const qsizetype slash = path.lastIndexOf('/');
    return slash <= 0 ? QByteArray("/") : path.left(slash);
}

} // namespace

ConflictAnswer ConflictPrompt::answer(const ConflictQuestion &question)
{
    return answerFor(m_dialogs.runAlertWithCheckBox(alert(question)));
}

Dialogs::Alert ConflictPrompt::alert(const ConflictQuestion &question)
{
    Dialogs::Alert alert;
    alert.messageText = QStringLiteral("Hedefte “") + cpName(question.destination)
                        + (question.bothFolders ? QStringLiteral("” adlı bir klasör zaten var")
                                                : QStringLiteral("” adlı bir öğe zaten var"));
    alert.informativeText =
        (question.bothFolders
             ? QStringLiteral("Birleştirirseniz iki klasörün içeriği bir araya gelir; aynı adlı dosyalar için yeniden sorulur.")
             : QStringLiteral("Değiştirirseniz hedefteki öğe Çöp Sepeti'ne taşınır."))
        + QStringLiteral("\n\n") + detailLine(question.source, QStringLiteral("Kaynak")) + QLatin1Char('\n')
        + detailLine(question.destination, QStringLiteral("Hedef"));
    alert.buttons = {question.bothFolders ? QStringLiteral("Birleştir") : QStringLiteral("Değiştir"),
                     QStringLiteral("Atla"), QStringLiteral("İkisini de Tut")};
    alert.style = Dialogs::AlertStyle::informational;
    alert.checkBoxTitle = QStringLiteral("Kalan çakışmalara da uygula");
    alert.closeButton = skipButton; // closed without a button (Escape, the quit): never a replace
    // The arriving item's own icon, as the file lists draw it.
    alert.icon = TransferJob::isDirectory(question.source) ? QStringLiteral("folder") : QStringLiteral("text-x-generic");
    alert.iconFile = QFile::decodeName(question.source);
    return alert;
}

ConflictAnswer ConflictPrompt::answerFor(const Dialogs::AlertResult &result)
{
    ConflictAnswer answer;
    answer.choice = result.button == replaceButton    ? ConflictChoice::replace
                    : result.button == keepBothButton ? ConflictChoice::keepBoth
                                                      : ConflictChoice::skip;
    answer.applyToRest = result.checkBoxChecked;
    return answer;
}

QString ConflictPrompt::detailLine(const QByteArray &path, const QString &label)
{
    struct stat st {};
    const bool readable = ::stat(path.constData(), &st) == 0;
    const QString sizeText = readable && S_ISDIR(st.st_mode) ? QStringLiteral("klasör")
                                                              : FileFormat::size(readable ? qint64(st.st_size) : 0);
    const QString dateText =
        readable ? FileFormat::date(QDateTime::fromSecsSinceEpoch(st.st_mtim.tv_sec)) : QStringLiteral("—");
    return label + QStringLiteral(": ") + sizeText + QStringLiteral(", değiştirilme ") + dateText + QStringLiteral(" — ")
           + QFile::decodeName(cpParent(path));
}
