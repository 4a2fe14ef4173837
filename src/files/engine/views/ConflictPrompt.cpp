#include "files/engine/views/ConflictPrompt.h"

#include "files/engine/FileFormat.h"
#include "files/engine/TransferJob.h"

#include <QDateTime>
#include <QFile>

#include <memory>
#include <sys/stat.h>

namespace {

QString cpName(const QByteArray &path)
{
    return QFile::decodeName(path.mid(path.lastIndexOf('/') + 1));
}

QByteArray cpParent(const QByteArray &path)
{
    const qsizetype slash = path.lastIndexOf('/');
    return slash <= 0 ? QByteArray("/") : path.left(slash);
}

// The detail line as the alert shows it: where it must wrap, it wraps only before its folder, so
// the size and the date and time stay together on the first line.
QString cpUnbroken(const QByteArray &path, const QString &label)
{
    const QString line = ConflictPrompt::detailLine(path, label);
    const qsizetype tail = 2 + QFile::decodeName(cpParent(path)).size(); // "— " and the folder
    QString head = line.left(line.size() - tail);
    head.replace(QLatin1Char(' '), QChar(0x00A0));
    return head + line.right(tail);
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
        + QStringLiteral("\n\n") + cpUnbroken(question.source, QStringLiteral("Kaynak")) + QLatin1Char('\n')
        + cpUnbroken(question.destination, QStringLiteral("Hedef"));
    // One button for each answer, in the list's order: a button's index is its answer.
    for (const ConflictChoiceRow &row : conflictChoiceRows) {
        alert.buttons.append(QString::fromUtf8(question.bothFolders ? row.folderButton : row.button));
        alert.answers.append(Dialogs::AlertAnswer::of(row.choice));
    }
    alert.style = Dialogs::AlertStyle::informational;
    alert.checkBoxTitle = QStringLiteral("Kalan çakışmalara da uygula");
    // Closed without a button (Escape, the quit): never a replace. The rows stand in the
    // enumeration's order, so an answer's button is at its own index.
    alert.closeButton = int(ConflictChoice::skip);
    // The arriving item's own icon, as the file lists draw it.
    alert.icon = TransferJob::isDirectory(question.source) ? QStringLiteral("folder") : QStringLiteral("text-x-generic");
    alert.iconFile = QFile::decodeName(question.source);
    return alert;
}

ConflictAnswer ConflictPrompt::answerFor(const Dialogs::AlertResult &result)
{
    ConflictAnswer answer;
    const bool known = result.button >= 0 && result.button < ConflictChoices::count;
    answer.choice = known ? conflictChoiceRows[result.button].choice : ConflictChoice::skip;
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
