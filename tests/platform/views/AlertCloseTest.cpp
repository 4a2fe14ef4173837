// Escape and closing an alert never choose a destructive answer: the alerts the program builds,
// read from its sources, and the real message box under Escape and its window's close.
#include "AlertAnswer.h"
#include "platform/AlertChoices.h"
#include "platform/Dialogs.h"
#include "platform/Workspace.h"
#include "platform/views/QtDialogs.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDirIterator>
#include <QFile>
#include <QKeyEvent>
#include <QMessageBox>
#include <QRegularExpression>
#include <QHash>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

const QStringList alertHarmless = {QStringLiteral("Vazgeç"), QStringLiteral("İptal"), QStringLiteral("Atla"),
                                   QStringLiteral("Hayır"), QStringLiteral("Tamam"), QStringLiteral("Kapat")};

struct BuiltAlert
{
    QString where;
    Dialogs::Alert alert;
};

// The literal a button expression names: a QStringLiteral in it, else the constant it refers to.
QString alertButtonTitle(const QString &expression, const QString &allSources)
{
    static const QRegularExpression literal(QString::fromUtf8(R"re(QStringLiteral\("([^"]*)"\))re"));
    const auto match = literal.match(expression);
    if (match.hasMatch())
        return match.captured(1);
    const QString constant = expression.trimmed().section(QStringLiteral("::"), -1);
    const QRegularExpression definition(QRegularExpression::escape(constant) + QString::fromUtf8(R"re(\s*=\s*QStringLiteral\("([^"]*)"\))re"));
    const auto defined = definition.match(allSources);
    return defined.hasMatch() ? defined.captured(1) : expression.trimmed();
}

// An alert whose buttons come from a table of answers (`AlertChoice<Answer> table[] = {{Answer::x,
// "Title"}, …}`, set by AlertChoices::ask or setButtons with the close answer): its titles in
// order and the close answer's index.
void alertTableButtons(const QString &body, const QString &allSources, Dialogs::Alert &alert)
{
    static const QRegularExpression use(
        QString::fromUtf8(R"(AlertChoices::(?:ask|setButtons)\([^;]*?(\w+)\s*,\s*[\w:]*::(\w+)\s*\))"));
    const auto used = use.match(body);
    if (!used.hasMatch())
        return;
    const QRegularExpression table(QString::fromUtf8(R"(AlertChoice<[^>]+>\s+)") + QRegularExpression::escape(used.captured(1)) +
                                       QString::fromUtf8(R"(\[\]\s*=\s*\{(.*?)\};)"),
                                   QRegularExpression::DotMatchesEverythingOption);
    const auto defined = table.match(allSources);
    if (!defined.hasMatch())
        return;
    static const QRegularExpression entry(QString::fromUtf8(R"re(\{\s*[\w:]*::(\w+)\s*,\s*"([^"]*)"\s*\})re"));
    auto entries = entry.globalMatch(defined.captured(1));
    while (entries.hasNext()) {
        const auto button = entries.next();
        if (button.captured(1) == used.captured(2))
            alert.closeButton = int(alert.buttons.size());
        alert.buttons.append(button.captured(2));
    }
}

// Every `Dialogs::Alert x;` up to its runAlert call: its buttons and close answer.
QList<BuiltAlert> alertsOfTheProgram()
{
    QStringList files;
    QString allSources;
    QDirIterator it(QStringLiteral(TESSARAN_SOURCE_DIR "/src"), {QStringLiteral("*.cpp"), QStringLiteral("*.h")},
                    QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        files.append(it.next());
    QHash<QString, QString> texts;
    for (const QString &path : files) {
        QFile file(path);
        file.open(QIODevice::ReadOnly);
        texts.insert(path, QString::fromUtf8(file.readAll()));
        allSources += texts.value(path);
    }
    static const QRegularExpression declaration(QString::fromUtf8(R"(Dialogs::Alert\s+(\w+)\s*;)"));
    QList<BuiltAlert> found;
    for (const QString &path : files) {
        const QString &text = texts.value(path);
        auto matches = declaration.globalMatch(text);
        while (matches.hasNext()) {
            const auto match = matches.next();
            const QString name = match.captured(1);
            // Up to the question's run, or the table of answers its buttons are set from.
            static const QRegularExpression asked(QString::fromUtf8(R"(runAlert|AlertChoices::(ask|setButtons)\([^;]*;)"));
            const auto run = asked.match(text, match.capturedEnd());
            const qsizetype end = run.hasMatch() ? run.capturedEnd() : -1;
            const QString body = text.mid(match.capturedEnd(), end < 0 ? -1 : end - match.capturedEnd());
            BuiltAlert built;
            built.where = path.section(QLatin1Char('/'), -3);
            const QRegularExpression buttons(QRegularExpression::escape(name) + QString::fromUtf8(R"(\.buttons\s*=\s*\{(.*?)\};)"),
                                             QRegularExpression::DotMatchesEverythingOption);
            if (const auto list = buttons.match(body); list.hasMatch())
                for (const QString &expression : list.captured(1).split(QLatin1Char(',')))
                    built.alert.buttons.append(alertButtonTitle(expression, allSources));
            const QRegularExpression close(QRegularExpression::escape(name) + QString::fromUtf8(R"(\.closeButton\s*=\s*(\d+))"));
            if (const auto index = close.match(body); index.hasMatch())
                built.alert.closeButton = index.captured(1).toInt();
            alertTableButtons(body, allSources, built.alert);
            found.append(built);
        }
    }
    return found;
}

} // namespace

TEST(AlertCloseTest, EveryAlertOfTheProgramClosesOnItsCancelOrHarmlessAnswer)
{
    const QList<BuiltAlert> alerts = alertsOfTheProgram();
    ASSERT_GE(alerts.size(), 12);
    bool sawDeletion = false;
    bool sawSnapReset = false;
    for (const BuiltAlert &built : alerts) {
        const QStringList titles = built.alert.buttons.isEmpty() ? QStringList{QStringLiteral("Tamam")} : built.alert.buttons;
        const int answer = Dialogs::closeAnswer(built.alert);
        ASSERT_GE(answer, 0) << built.where.toStdString() << ": " << titles.join(" | ").toStdString();
        EXPECT_TRUE(alertHarmless.contains(titles.at(answer)))
            << built.where.toStdString() << " closes on “" << titles.at(answer).toStdString() << "”";
        sawDeletion |= titles.contains(QStringLiteral("Kalıcı Olarak Sil"));
        sawSnapReset |= titles.contains(QStringLiteral("Sıfırla"));
    }
    EXPECT_TRUE(sawDeletion);
    EXPECT_TRUE(sawSnapReset);
}

TEST(AlertCloseTest, CloseAnswerTable)
{
    struct Case
    {
        QStringList buttons;
        int closeButton;
        int expected;
    } cases[] = {
        {{"Vazgeç", "Kalıcı Olarak Sil"}, -1, 0},       // the last button is the destructive one
        {{"Sil", "Vazgeç"}, -1, 1},
        {{"Değiştir", "Atla", "İkisini de Tut"}, 1, 1}, // the conflict question names its own
        {{}, -1, 0},                                    // the one "Tamam"
        {{"Tamam"}, -1, 0},
        {{"Üzerine Yaz", "Sil"}, -1, -1},               // nothing harmless: no button at all
    };
    for (const Case &c : cases) {
        Dialogs::Alert alert;
        alert.buttons = c.buttons;
        alert.closeButton = c.closeButton;
        EXPECT_EQ(Dialogs::closeAnswer(alert), c.expected) << c.buttons.join(" | ").toStdString();
        ScriptedDialogs scripted;
        scripted.queueAlertAnswer(Dialogs::closedAnswer);
        EXPECT_EQ(scripted.runAlert(alert), c.expected);
    }
}

// A scripted reply presses the button that gives its answer, wherever the question puts it.
TEST(AlertCloseTest, AScriptedReplyPressesTheButtonOfItsAnswer)
{
    enum class Answer
    {
        remove,
        cancel,
    };
    static constexpr AlertChoice<Answer> choices[] = {{Answer::cancel, "Vazgeç"}, {Answer::remove, "Sil"}};
    ScriptedDialogs scripted;
    scripted.queueAlertAnswer(Answer::remove);
    scripted.queueAlertAnswer(Dialogs::closedAnswer);
    scripted.queueAlertAnswer(Answer::cancel);
    EXPECT_EQ(AlertChoices::ask(scripted, {}, choices, Answer::cancel), Answer::remove);
    EXPECT_EQ(AlertChoices::ask(scripted, {}, choices, Answer::cancel), Answer::cancel);
    EXPECT_EQ(AlertChoices::ask(scripted, {}, choices, Answer::cancel), Answer::cancel);
    ASSERT_EQ(scripted.alerts().size(), 3);
    EXPECT_EQ(scripted.alerts().first().buttons, (QStringList{"Vazgeç", "Sil"}));
}

TEST(AlertCloseTest, EscapeAndTheWindowCloseOfTheRealAlertAnswerCancel)
{
    Dialogs::Alert deletion;
    deletion.messageText = QStringLiteral("“a.txt” kalıcı olarak silinsin mi?");
    deletion.buttons = {QStringLiteral("Vazgeç"), QStringLiteral("Kalıcı Olarak Sil")};
    const auto escape = [](QMessageBox *box) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(box, &press);
    };
    const auto close = [](QMessageBox *box) { box->close(); };
    EXPECT_EQ(alertAnswerAfter(deletion, escape), 0);
    EXPECT_EQ(alertAnswerAfter(deletion, close), 0);

    Dialogs::Alert reversed = deletion;
    reversed.buttons = {QStringLiteral("Sil"), QStringLiteral("Vazgeç")};
    EXPECT_EQ(alertAnswerAfter(reversed, escape), 1);

    // Nothing harmless to answer: Escape chooses no button at all.
    Dialogs::Alert none = deletion;
    none.buttons = {QStringLiteral("Üzerine Yaz"), QStringLiteral("Sil")};
    int answer = alertAnswerAfter(none, [&](QMessageBox *box) {
        escape(box);
        if (box->isVisible())
            box->done(0); // still up, as it should be: leave it another way
    });
    EXPECT_NE(answer, 1);
}

// The conflict question shows the arriving item's own icon, not the style's "i".
TEST(AlertCloseTest, AnAlertForAFileShowsThatFilesIcon)
{
    QTemporaryDir dir;
    QFile file(dir.path() + QStringLiteral("/Rapor.pdf"));
    file.open(QIODevice::WriteOnly);
    file.write("%PDF-1.4\n");
    file.close();
    Dialogs::Alert alert;
    alert.messageText = QStringLiteral("Hedefte “Rapor.pdf” adlı bir öğe zaten var");
    alert.buttons = {QStringLiteral("Değiştir"), QStringLiteral("Atla"), QStringLiteral("İkisini de Tut")};
    alert.closeButton = 1;
    alert.style = Dialogs::AlertStyle::informational;
    alert.iconFile = file.fileName();
    const auto iconOf = [](const Dialogs::Alert &shown) {
        QImage image;
        EXPECT_EQ(alertAnswerAfter(shown,
                                   [&](QMessageBox *box) {
                                       image = box->iconPixmap().toImage();
                                       box->close();
                                   }),
                  1);
        return image;
    };
    const QImage own = iconOf(alert);
    alert.iconFile.clear();
    const QImage generic = iconOf(alert);
    ASSERT_FALSE(own.isNull());
    EXPECT_NE(own, generic);
}

// Four answers, one of them long: each button shows its whole title.
TEST(AlertCloseTest, EveryButtonShowsItsWholeTitle)
{
    Dialogs::Alert alert;
    alert.messageText = QStringLiteral("“betik.sh” çalıştırılabilir bir metin dosyası");
    alert.informativeText = QStringLiteral("Çalıştırılsın mı?");
    alert.buttons = {QStringLiteral("Çalıştır"), QStringLiteral("Uçbirimde Çalıştır"), QStringLiteral("Görüntüle"),
                     QStringLiteral("Vazgeç")};
    QStringList cut;
    alertAnswerAfter(alert, [&](QMessageBox *box) {
        box->adjustSize();
        for (QAbstractButton *button : box->buttons())
            if (button->width() < button->fontMetrics().horizontalAdvance(button->text()) + 2 * 14)
                cut.append(button->text());
        box->close();
    });
    EXPECT_EQ(cut, QStringList());
}
