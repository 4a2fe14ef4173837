#include "../../support/LookShots.h"
#include "../../support/ScopedLaunchArgs.h"
#include "../../support/TestWait.h"
#include "PageAudit.h"
#include "TempHome.h"
#include "WindowShots.h"
#include "XSession.h"
#include "env/EnvStore.h"
#include "env/EnvTab.h"
#include "env/views/CurrentEnvPanel.h"
#include "env/views/EnvContent.h"
#include "env/views/EnvSystemTab.h"
#include "env/views/EnvUserTab.h"
#include "env/views/PathEditorSheet.h"
#include "env/views/SystemPathGroup.h"
#include "env/views/VarEditorSheet.h"
#include "platform/Dialogs.h"
#include "platform/SystemInfo.h"
#include "platform/ToolPaths.h"
#include "ui/Appearance.h"
#include "ui/Buttons.h"
#include "ui/KitLabel.h"
#include "ui/KitPaint.h"
#include "ui/Segmented.h"
#include "ui/SettingRow.h"
#include "ui/Spacing.h"
#include "ui/SystemColor.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScrollArea>
#include <QTabBar>
#include <QTest>
#include <QToolButton>

namespace {

class EnvViewsTest : public TempHomeTest
{
protected:
    void SetUp() override
    {
        TempHomeTest::SetUp();
        Dialogs::setShared(&dialogs);
        EnvTabRequest::setPending(std::nullopt);
        ToolPaths::set(QStringLiteral("systemctl"), scratch() + QStringLiteral("/none"));
        ToolPaths::set(QStringLiteral("zsh"), scratch() + QStringLiteral("/none"));
        SystemInfo::setAccountShell(scratch() + QStringLiteral("/none/zsh"));
        Appearance::apply(Appearance::Mode::light);
    }
    void TearDown() override
    {
        Dialogs::setShared(nullptr);
        EnvTabRequest::setPending(std::nullopt);
        TempHomeTest::TearDown();
    }

    ScriptedDialogs dialogs;
};

TEST_F(EnvViewsTest, TabComesFromTheRequestThenTheArguments)
{
    struct Case
    {
        QStringList args;
        EnvTab tab;
    };
    const QList<Case> cases{
        {{}, EnvTab::user},
        {{QStringLiteral("--env-tab"), QStringLiteral("system")}, EnvTab::system},
        {{QStringLiteral("--env-tab"), QStringLiteral("current")}, EnvTab::current},
        {{QStringLiteral("--env-tab"), QStringLiteral("SDK")}, EnvTab::user},
        {{QStringLiteral("--env-tab"), QStringLiteral("other")}, EnvTab::user},
        {{QStringLiteral("--env-tab")}, EnvTab::user},
        {{QStringLiteral("--env-tab"), QStringLiteral("sdk"), QStringLiteral("--env-tab"),
          QStringLiteral("system")},
         EnvTab::sdk},
    };
    for (const Case &c : cases) {
        const ScopedLaunchArgs launch(QStringList{QStringLiteral("Tessaran")} + c.args);
        EXPECT_EQ(EnvTabs::fromArguments(), c.tab) << c.args.join(QLatin1Char(' ')).toStdString();
    }

    const ScopedLaunchArgs launch(
        {QStringLiteral("Tessaran"), QStringLiteral("--env-tab"), QStringLiteral("system")});
    EnvTabRequest::setPending(EnvTab::sdk);
    EXPECT_EQ(EnvTabRequest::initialTab(), EnvTab::sdk);
    EXPECT_EQ(EnvTabRequest::initialTab(), EnvTab::system); // consumed once

    EnvStore store(home(), true);
    EnvTabRequest::setPending(EnvTab::current);
    EnvContent page(store, dialogs);
    EXPECT_EQ(page.tab(), EnvTab::current);
    EXPECT_FALSE(EnvTabRequest::pending());
}

TEST_F(EnvViewsTest, CurrentRowsSortSearchAndMark)
{
    const QMap<QString, QString> current{
        {QStringLiteral("PATH"), QStringLiteral("/opt/homebrew/bin:/usr/bin")},
        {QStringLiteral("HOME"), QStringLiteral("/Users/ada")},
        {QStringLiteral("GOPATH"), QStringLiteral("/go")},
        {QStringLiteral("LANG"), QStringLiteral("tr_TR.UTF-8")},
        {QStringLiteral("home_dir"), QStringLiteral("/x")},
        {QStringLiteral("_proxy"), QStringLiteral("p")},
        {QStringLiteral("no_proxy"), QStringLiteral("n")},
        {QStringLiteral("ZDOTDIR"), QStringLiteral("z")},
    };
    const QSet<QString> mine{QStringLiteral("GOPATH")};
    auto names = [](const QList<CurrentEnvPanel::Row> &rows) {
        QStringList out;
        for (const auto &r : rows)
            out.append(r.name);
        return out;
    };
    const auto all = CurrentEnvPanel::rows(current, mine, QString());
    EXPECT_EQ(names(all),
              (QStringList{QStringLiteral("GOPATH"), QStringLiteral("HOME"), QStringLiteral("LANG"),
                           QStringLiteral("PATH"), QStringLiteral("ZDOTDIR"), QStringLiteral("_proxy"),
                           QStringLiteral("home_dir"), QStringLiteral("no_proxy")}));
    EXPECT_EQ(all[0].source, EnvSource::tessaran);
    EXPECT_EQ(all[1].source, EnvSource::system);
    EXPECT_EQ(all[2].source, EnvSource::system); // LANG: the login sets it here
    EXPECT_EQ(all[3].source, EnvSource::merged);
    EXPECT_EQ(names(CurrentEnvPanel::rows(current, mine, QStringLiteral("homebrew"))),
              QStringList{QStringLiteral("PATH")});
    EXPECT_EQ(names(CurrentEnvPanel::rows(current, mine, QStringLiteral("HOME"))),
              (QStringList{QStringLiteral("HOME"), QStringLiteral("PATH"),
                           QStringLiteral("home_dir")})); // homebrew
    EXPECT_TRUE(CurrentEnvPanel::rows(current, mine, QStringLiteral(" homebrew")).isEmpty());

    // Masked values read as eight bullets and are still searched.
    EnvStore store(home(), true);
    CurrentEnvPanel panel(store, true);
    EXPECT_TRUE(panel.shownValues().isEmpty());

    // The caption names the account's own shell, not always zsh.
    EXPECT_EQ(CurrentEnvPanel::caption(QStringLiteral("/bin/bash")),
              QStringLiteral("Yeni bir giriş kabuğunun (bash -l) gördüğü ortam"));
    SystemInfo::setAccountShell(QStringLiteral("/usr/bin/dash"));
    CurrentEnvPanel dashPanel(store, false);
    EXPECT_EQ(dashPanel.findChild<QLabel *>(QStringLiteral("currentEnvCaption"))->text(),
              QStringLiteral("Yeni bir giriş kabuğunun (dash -l) gördüğü ortam"));
}

TEST_F(EnvViewsTest, UserRowsMaskValuesAndWarnAboutMissingFolders)
{
    const std::tuple<QString, bool, QString> values[] = {
        {QString(), true, QStringLiteral("••••")},
        {QString(40, QLatin1Char('x')), true, QString(16, QChar(0x2022))},
        {QStringLiteral("abcdef"), true, QString(6, QChar(0x2022))},
        {QStringLiteral("one\ntwo"), false, QStringLiteral("one⏎two")},
    };
    for (const auto &[value, hide, shown] : values)
        EXPECT_EQ(EnvUserTab::shownValue(value, hide), shown);

    EnvConfig config;
    EXPECT_EQ(EnvUserTab::pathRowValue(config), QStringLiteral("— (sistem PATH'i)"));
    EXPECT_EQ(EnvUserTab::pathRowWarning(config, home()), QString());
    QDir().mkpath(home() + QStringLiteral("/bin"));
    config.path = {QStringLiteral("~/bin"), QStringLiteral("/nope"), QStringLiteral("~/bin"),
                   QStringLiteral("/System/Cryptexes/App/usr/bin")};
    EXPECT_EQ(EnvUserTab::pathRowValue(config),
              QStringLiteral("~/bin:/nope:~/bin:/System/Cryptexes/App/usr/bin:$PATH"));
    EXPECT_EQ(EnvUserTab::pathRowWarning(config, home()), QStringLiteral("1 klasör yok"));
}

// The shell rows name the account's own shell and the files the link writes for it; for a shell
// that reads no sh block, the row says which shells the link covers.
TEST_F(EnvViewsTest, ShellRowsFollowTheAccountsShell)
{
    writeFile(home() + QStringLiteral("/.bash_login"), "export A=1\n");
    const struct
    {
        QString shell;
        QString title;
        QString detailStart;
        QString otherTitle; // "" when the row is hidden
    } cases[] = {
        {QStringLiteral("/bin/zsh"), QStringLiteral("Uçbirim (zsh)"), QStringLiteral("~/.zprofile dosyasına"),
         QStringLiteral("bash için de")},
        {QStringLiteral("/bin/bash"), QStringLiteral("Uçbirim (bash)"),
         QStringLiteral("~/.bash_login ve ~/.bashrc dosyalarına"), QStringLiteral("zsh için de")},
        {QStringLiteral("/bin/dash"), QStringLiteral("Uçbirim (dash)"), QStringLiteral("~/.profile dosyasına"),
         QStringLiteral("bash ve zsh için de")},
        {QStringLiteral("/usr/bin/fish"), QStringLiteral("Uçbirim (fish)"),
         QStringLiteral("fish bu bloğu okumaz: bağlantı yalnız zsh, bash ve sh giriş kabuklarını kapsar."),
         QString()},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.shell.toStdString());
        SystemInfo::setAccountShell(c.shell);
        EnvStore store(home(), true);
        EnvContent page(store, dialogs);
        page.resize(900, 700);
        page.show();
        const EnvUserTab *tab = page.userTab();
        EXPECT_EQ(tab->shellRow()->title(), c.title);
        EXPECT_TRUE(tab->shellRow()->detail().startsWith(c.detailStart)) << tab->shellRow()->detail().toStdString();
        EXPECT_EQ(tab->otherShellRow()->isVisible(), !c.otherTitle.isEmpty());
        if (!c.otherTitle.isEmpty()) {
            EXPECT_EQ(tab->otherShellRow()->title(), c.otherTitle);
        }
    }
}

TEST_F(EnvViewsTest, PageListsEditsDeletesAndAppliesInDryRun)
{
    EnvStore store(home(), true);
    EnvContent page(store, dialogs);
    page.resize(900, 700);
    page.show();
    EnvUserTab *tab = page.userTab();
    EXPECT_EQ(page.dryRunNotice(), QStringLiteral("Deneme kipi: ev klasörü ") + home() +
                                       QStringLiteral(" — systemctl ve yönetici komutları çalıştırılmaz."));
    EXPECT_EQ(tab->rowNames(), QStringList{QStringLiteral("PATH")});
    EXPECT_FALSE(tab->button(QStringLiteral("envEdit"))->isEnabled());
    EXPECT_FALSE(tab->button(QStringLiteral("envDelete"))->isEnabled());

    page.setSelection(page.pathRowID());
    EXPECT_TRUE(tab->button(QStringLiteral("envEdit"))->isEnabled());
    EXPECT_FALSE(tab->button(QStringLiteral("envDelete"))->isEnabled());

    // Add through the sheet.
    tab->button(QStringLiteral("envAdd"))->click();
    ASSERT_TRUE(page.varSheet());
    VarEditorSheet *sheet = page.varSheet();
    sheet->nameField()->setText(QStringLiteral("EDITOR"));
    sheet->valueEditor()->setPlainText(QStringLiteral("vim \"x\" it's $HOME  --\nnext"));
    sheet->save();
    QApplication::processEvents();
    ASSERT_EQ(store.config().vars.size(), 1);
    EXPECT_EQ(store.config().vars[0].value, QStringLiteral("vim \"x\" it's $HOME  --\nnext"));
    EXPECT_EQ(page.selection(), store.config().vars[0].id);
    EXPECT_EQ(tab->rowNames(), (QStringList{QStringLiteral("PATH"), QStringLiteral("EDITOR")}));
    EXPECT_EQ(tab->rowValues().last(), QStringLiteral("vim \"x\" it's $HOME  --⏎next"));
    EXPECT_EQ(page.statValues().first(), QStringLiteral("1"));

    page.setHideValues(true);
    EXPECT_EQ(tab->rowValues().last(), QString(16, QChar(0x2022)));
    page.setHideValues(false);

    // Delete: cancelled, then confirmed; the selection stays on the gone id.
    dialogs.queueAlertAnswer(EnvContent::DeleteAnswer::cancel);
    tab->button(QStringLiteral("envDelete"))->click();
    EXPECT_EQ(dialogs.alerts().last().messageText, QStringLiteral("“EDITOR” silinsin mi?"));
    EXPECT_EQ(store.config().vars.size(), 1);
    dialogs.queueAlertAnswer(EnvContent::DeleteAnswer::remove);
    tab->button(QStringLiteral("envDelete"))->click();
    EXPECT_TRUE(store.config().vars.isEmpty());
    EXPECT_TRUE(tab->button(QStringLiteral("envEdit"))->isEnabled());
    tab->button(QStringLiteral("envEdit"))->click(); // finds nothing
    EXPECT_FALSE(page.varSheet());

    // Editing a variable removed meanwhile saves nothing.
    store.update([](EnvConfig &c) { c.vars.append(EnvVar(QStringLiteral("A"), QStringLiteral("1"))); });
    const EnvVar a = store.config().vars.first();
    page.editVariable(a);
    ASSERT_TRUE(page.varSheet());
    store.update([](EnvConfig &c) { c.vars.clear(); });
    page.varSheet()->valueEditor()->setPlainText(QStringLiteral("2"));
    page.varSheet()->save();
    EXPECT_TRUE(store.config().vars.isEmpty());

    // Link and apply in dry-run: the status line shows the command that did not run.
    tab->button(QStringLiteral("envLink"))->click();
    EXPECT_TRUE(store.zshLinked());
    EXPECT_EQ(page.statValues().at(2), QStringLiteral("Bağlı"));
    tab->button(QStringLiteral("envApplyNow"))->click();
    EXPECT_EQ(tab->statusText(), QStringLiteral("Deneme kipi: systemctl çalıştırılmadı."));
    EXPECT_EQ(tab->statusCommand(), store.lastCommand().value_or(QString()));
}

TEST_F(EnvViewsTest, VariableSheetChecksLive)
{
    struct Case
    {
        QString name;
        QString value;
        QString shown; // under the name field
        bool ok;
    };
    const QList<Case> cases{
        {QString(), QString(), QString(), false},
        {QStringLiteral("1ABC"), QString(), QStringLiteral("Ad bir harf ya da _ ile başlamalı."), false},
        {QStringLiteral("PATH"), QString(), QStringLiteral("PATH için PATH düzenleyicisini kullan."), false},
        {QStringLiteral("GOPATH"), QString(), QStringLiteral("GOPATH zaten tanımlı."), false},
        {QStringLiteral("gopath"), QString(), QString(), true},
        {QStringLiteral("NAME "), QString(),
         QStringLiteral(
             "Yalnız İngilizce harf, rakam ve _ kullanılabilir (boşluk, tire, Türkçe harf olmaz)."),
         false},
        {QStringLiteral("NUL"), QStringLiteral("a") + QChar(0) + QStringLiteral("b"),
         QStringLiteral("Değer NUL karakteri içeremez."), false},
        {QString(), QStringLiteral("a") + QChar(0), QString(), false},
    };
    for (const Case &c : cases) {
        VarEditorSheet sheet(QStringLiteral("Yeni"), std::nullopt, {QStringLiteral("GOPATH")}, dialogs, {});
        sheet.nameField()->setText(c.name);
        sheet.valueEditor()->setPlainText(c.value);
        EXPECT_EQ(sheet.shownProblem(), c.shown) << c.name.toStdString();
        EXPECT_EQ(sheet.okButton()->isEnabled(), c.ok) << c.name.toStdString();
    }

    std::optional<EnvVar> saved;
    const EnvVar original(QStringLiteral("A"), QStringLiteral("1"));
    VarEditorSheet edit(QStringLiteral("Değişkeni düzenle"), original, {}, dialogs,
                        [&](const EnvVar &v) { saved = v; });
    EXPECT_EQ(edit.nameField()->text(), QStringLiteral("A"));
    dialogs.queuePanelAnswer(std::nullopt);
    edit.chooseFolder();
    EXPECT_EQ(edit.valueEditor()->text(), QStringLiteral("1"));
    dialogs.queuePanelAnswer(QStringList{QStringLiteral("/opt/my tools")});
    edit.chooseFolder();
    edit.save();
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->id, original.id);
    EXPECT_EQ(saved->value, QStringLiteral("/opt/my tools"));

    saved.reset();
    VarEditorSheet cancelled(QStringLiteral("Yeni"), std::nullopt, {}, dialogs,
                             [&](const EnvVar &v) { saved = v; });
    cancelled.nameField()->setText(QStringLiteral("B"));
    cancelled.cancel();
    EXPECT_FALSE(saved);
}

// Opening a value and pressing "Tamam" saves it as it was: the text document's own conversions
// (NBSP to a blank, CR and the Unicode separators to line feeds) must not reach the value.
TEST_F(EnvViewsTest, VariableSheetKeepsTheValueUntilItIsEdited)
{
    const QString value = QStringLiteral("a") + QChar(0xA0) + QStringLiteral("b\rc") + QChar(0x2028) +
                          QStringLiteral("d") + QChar(0x2029) + QStringLiteral("e\r\nf");
    const EnvVar original(QStringLiteral("ODD"), value);
    std::optional<EnvVar> saved;
    VarEditorSheet sheet(QStringLiteral("Değişkeni düzenle"), original, {}, dialogs,
                         [&](const EnvVar &v) { saved = v; });
    EXPECT_EQ(sheet.valueEditor()->text(), value);
    sheet.okButton()->click();
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->value, value);

    // Typing makes the shown text the value; undoing the typing brings the exact value back.
    saved.reset();
    VarEditorSheet edited(QStringLiteral("Değişkeni düzenle"), original, {}, dialogs,
                          [&](const EnvVar &v) { saved = v; });
    CodeValueEditor *editor = edited.valueEditor();
    editor->moveCursor(QTextCursor::End);
    editor->insertPlainText(QStringLiteral("!"));
    EXPECT_EQ(editor->text(), editor->toPlainText());
    EXPECT_TRUE(editor->text().endsWith(QStringLiteral("f!")));
    editor->undo();
    EXPECT_EQ(editor->text(), value);
    editor->insertPlainText(QStringLiteral("?"));
    edited.okButton()->click();
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->value, editor->toPlainText());
}

TEST_F(EnvViewsTest, PathSheetActionsPreviewAndSummary)
{
    const QString ada = QStringLiteral("/Users/ada");
    std::optional<QStringList> saved;
    PathEditorSheet sheet(QStringLiteral("PATH düzenle"), QString(), {}, {}, ada, QStringLiteral("Tamam"),
                          dialogs, [&](const QStringList &l) { saved = l; });
    EXPECT_EQ(sheet.previewText(), QStringLiteral("—"));
    EXPECT_EQ(sheet.summary(), QString());
    for (const QString &b : {QStringLiteral("Düzenle"), QStringLiteral("Sil"), QStringLiteral("Yukarı"),
                             QStringLiteral("Aşağı")})
        EXPECT_FALSE(sheet.button(b)->isEnabled()) << b.toStdString();

    sheet.addRow(QStringLiteral("/a"));
    sheet.addRow(QStringLiteral("/b"));
    sheet.addRow(QStringLiteral("/c"));
    sheet.select(sheet.entries()[1].id);
    sheet.addRow(QString()); // after the selected row, opened for typing
    ASSERT_EQ(sheet.entries().size(), 4);
    EXPECT_EQ(sheet.entries()[2].text, QString());
    EXPECT_EQ(sheet.selection(), sheet.entries()[2].id);
    EXPECT_EQ(sheet.editingID(), sheet.entries()[2].id);
    EXPECT_EQ(sheet.summary(), QStringLiteral("4 klasör yok"));
    sheet.setRowText(sheet.entries()[2].id, QStringLiteral("/b/"));
    sheet.endEditing();
    EXPECT_EQ(sheet.summary(), QStringLiteral("4 klasör yok · 1 yinelenen"));
    // Shown as an 11-point line after the drawn warning sign, with no sign typed into the text.
    const auto *summaryLine = sheet.findChild<QLabel *>(QStringLiteral("pathEditorSummary"));
    const auto *summaryIcon = sheet.findChild<QLabel *>(QStringLiteral("pathEditorSummaryIcon"));
    ASSERT_TRUE(summaryLine && summaryIcon);
    EXPECT_EQ(summaryLine->text(), QStringLiteral("4 klasör yok · 1 yinelenen"));
    EXPECT_NEAR(summaryLine->font().pointSizeF(), KitPaint::font(11).pointSizeF(), 0.01);
    EXPECT_FALSE(summaryIcon->isHidden());
    EXPECT_FALSE(summaryIcon->pixmap().isNull());
    EXPECT_EQ(sheet.previewText(), QStringLiteral("/a:/b:/c"));

    sheet.select(sheet.entries()[0].id);
    EXPECT_FALSE(sheet.canMove(-1));
    EXPECT_TRUE(sheet.canMove(+1));
    sheet.moveSelected(+1);
    EXPECT_EQ(sheet.entries()[1].text, QStringLiteral("/a"));
    EXPECT_EQ(sheet.selection(), sheet.entries()[1].id);
    sheet.select(sheet.entries().last().id);
    EXPECT_FALSE(sheet.button(QStringLiteral("Aşağı"))->isEnabled());
    sheet.removeSelected();
    EXPECT_EQ(sheet.entries().size(), 3);
    EXPECT_FALSE(sheet.selection());

    // Browsing adds the chosen folders after the selection, home folders in "~" form.
    sheet.select(sheet.entries()[0].id);
    dialogs.queuePanelAnswer(
        QStringList{QStringLiteral("/Users/ada/src/tool/bin"), QStringLiteral("/opt/x/bin")});
    sheet.browse();
    EXPECT_EQ(sheet.entries()[1].text, QStringLiteral("~/src/tool/bin"));
    EXPECT_EQ(sheet.entries()[2].text, QStringLiteral("/opt/x/bin"));
    EXPECT_EQ(sheet.selection(), sheet.entries()[2].id);
    EXPECT_EQ(dialogs.panels().last().prompt, QStringLiteral("Ekle"));

    sheet.addRow(QStringLiteral("  /opt/a  "));
    sheet.addRow(QString());
    sheet.save();
    ASSERT_TRUE(saved);
    EXPECT_EQ(*saved, (QStringList{QStringLiteral("/b"), QStringLiteral("~/src/tool/bin"),
                                   QStringLiteral("/opt/x/bin"), QStringLiteral("/opt/a"),
                                   QStringLiteral("/a"), QStringLiteral("/b/")}));

    PathEditorSheet merged(
        QString(), QString(),
        {QStringLiteral("~/go/bin"), QStringLiteral("/opt/homebrew/bin"), QStringLiteral("~")},
        {QStringLiteral("/usr/bin"), QStringLiteral("/opt/homebrew/bin")}, ada, QString(), dialogs, {});
    EXPECT_EQ(merged.preview(),
              (QList<PathEditorSheet::PreviewPart>{{QStringLiteral("~/go/bin"), true},
                                                   {QStringLiteral("/opt/homebrew/bin"), true},
                                                   {ada, true},
                                                   {QStringLiteral("/usr/bin"), false}}));
}

TEST_F(EnvViewsTest, PathSheetOpensWithNoRowChosen)
{
    PathEditorSheet sheet(QStringLiteral("PATH düzenle"), QString(),
                          {QStringLiteral("/a"), QStringLiteral("/b")}, {}, QStringLiteral("/Users/ada"),
                          QStringLiteral("Tamam"), dialogs, [](const QStringList &) {});
    sheet.show();
    sheet.activateWindow();
    for (QWidget *w : sheet.findChildren<QListWidget *>())
        w->setFocus(Qt::TabFocusReason);
    QApplication::processEvents();
    EXPECT_FALSE(sheet.selection());
    sheet.addRow(QStringLiteral("/z"));
    ASSERT_EQ(sheet.entries().size(), 3);
    EXPECT_EQ(sheet.entries().last().text, QStringLiteral("/z"));
    sheet.close();
}

// Return in a row's field ends that row's editing: the sheet stays open and saves nothing (on the
// system list saving asks for the administrator's password). A new row opens focused, ready for
// typing. Once no field is edited, Return is the save button's again.
TEST_F(EnvViewsTest, ReturnInAPathRowEndsTheRowNotTheSheet)
{
    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Enter}) {
        SCOPED_TRACE(key == Qt::Key_Return ? "Return" : "Enter");
        std::optional<QStringList> saved;
        PathEditorSheet sheet(QStringLiteral("PATH düzenle"), QString(),
                              {QStringLiteral("/a"), QStringLiteral("/b")}, {}, QStringLiteral("/Users/ada"),
                              QStringLiteral("Kaydet…"), dialogs, [&](const QStringList &l) { saved = l; });
        sheet.show();
        sheet.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&sheet));
        const auto editedField = [&]() -> QLineEdit * {
            for (QLineEdit *field : sheet.findChildren<QLineEdit *>(QStringLiteral("pathRowField")))
                if (field->isVisible())
                    return field;
            return nullptr;
        };

        const auto fieldTakesTheKeys = [&] {
            return TestWait::until([&] { return editedField() && editedField()->hasFocus(); });
        };
        const auto whereTheKeysGo = [&] {
            const QWidget *focus = QApplication::focusWidget();
            return std::string("editing ") + (sheet.editingID() ? "yes" : "no") + ", field " +
                   (editedField() ? "shown" : "none") + ", focus on " + (focus ? focus->metaObject()->className() : "nothing");
        };

        // A double-clicked row.
        auto *list = sheet.findChild<QListWidget *>(QStringLiteral("pathEditorList"));
        const QRect first = list->visualItemRect(list->item(0));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, first.center());
        EXPECT_EQ(sheet.selection(), sheet.entries().first().id) << "current " << list->currentRow();
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, first.center());
        ASSERT_TRUE(fieldTakesTheKeys()) << whereTheKeysGo();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_End);
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("/bin"));
        QTest::keyClick(QApplication::focusWidget(), key);
        QApplication::processEvents();
        EXPECT_TRUE(sheet.isVisible());
        EXPECT_FALSE(saved);
        EXPECT_FALSE(sheet.editingID());
        EXPECT_EQ(sheet.entries().first().text, QStringLiteral("/a/bin"));

        // A new row, after the chosen one: focused at once.
        QTest::mouseClick(sheet.button(QStringLiteral("Yeni")), Qt::LeftButton);
        ASSERT_TRUE(fieldTakesTheKeys()) << whereTheKeysGo();
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("/opt/x"));
        QTest::keyClick(QApplication::focusWidget(), key);
        QApplication::processEvents();
        EXPECT_TRUE(sheet.isVisible());
        EXPECT_FALSE(saved);
        EXPECT_FALSE(sheet.editingID());
        EXPECT_FALSE(editedField());
        ASSERT_EQ(sheet.entries().size(), 3);
        EXPECT_EQ(sheet.entries()[1].text, QStringLiteral("/opt/x"));

        // No field open: Return saves.
        ASSERT_TRUE(QApplication::focusWidget());
        QTest::keyClick(QApplication::focusWidget(), key);
        QApplication::processEvents();
        ASSERT_TRUE(saved);
        EXPECT_EQ(*saved, (QStringList{QStringLiteral("/a/bin"), QStringLiteral("/opt/x"), QStringLiteral("/b")}));
        EXPECT_FALSE(sheet.isVisible());
    }
}

// In the variable sheet Return is "Tamam", from the value as from the name (refused while the name
// is wrong), as in the PATH editor; Shift+Return puts a line break in the value, and Tab goes from
// the name to the value.
TEST_F(EnvViewsTest, ReturnInTheVariableSheet)
{
    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Enter}) {
        SCOPED_TRACE(key == Qt::Key_Return ? "Return" : "Enter");
        std::optional<EnvVar> saved;
        VarEditorSheet sheet(QStringLiteral("Yeni kullanıcı değişkeni"), std::nullopt, {}, dialogs,
                             [&](const EnvVar &v) { saved = v; });
        sheet.show();
        sheet.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&sheet));
        QTest::mouseClick(sheet.nameField(), Qt::LeftButton);
        QTest::keyClicks(sheet.nameField(), QStringLiteral("1X"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        ASSERT_EQ(QApplication::focusWidget(), sheet.valueEditor());
        QTest::keyClicks(sheet.valueEditor(), QStringLiteral("a"));
        QTest::keyClick(sheet.valueEditor(), key, Qt::ShiftModifier);
        QTest::keyClicks(sheet.valueEditor(), QStringLiteral("b"));
        QTest::keyClick(sheet.valueEditor(), key);
        EXPECT_FALSE(saved);
        EXPECT_TRUE(sheet.isVisible());
        EXPECT_EQ(sheet.valueEditor()->text(), QStringLiteral("a\nb"));
        QTest::mouseClick(sheet.nameField(), Qt::LeftButton);
        QTest::keyClick(sheet.nameField(), Qt::Key_Home);
        QTest::keyClick(sheet.nameField(), Qt::Key_Delete);
        QTest::mouseClick(sheet.valueEditor()->viewport(), Qt::LeftButton);
        QTest::keyClick(sheet.valueEditor(), key);
        ASSERT_TRUE(saved);
        EXPECT_EQ(saved->name, QStringLiteral("X"));
        EXPECT_EQ(saved->value, QStringLiteral("a\nb"));
        EXPECT_FALSE(sheet.isVisible());
    }
}

// The message under the name goes on as many lines as it takes inside the sheet, after its symbol.
TEST_F(EnvViewsTest, VariableSheetMessageWrapsAfterItsSymbol)
{
    VarEditorSheet sheet(QStringLiteral("Yeni kullanıcı değişkeni"), std::nullopt, {}, dialogs, {});
    sheet.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&sheet));
    QTest::mouseClick(sheet.nameField(), Qt::LeftButton);
    QTest::keyClicks(sheet.nameField(), QStringLiteral("COK UZUN AD"));
    const QString message =
        QStringLiteral("Yalnız İngilizce harf, rakam ve _ kullanılabilir (boşluk, tire, Türkçe harf olmaz).");
    ASSERT_EQ(sheet.shownProblem(), message);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    auto *text = sheet.findChild<QLabel *>(QStringLiteral("varProblem"));
    auto *symbol = sheet.findChild<QLabel *>(QStringLiteral("varProblemSymbol"));
    ASSERT_TRUE(text && symbol);
    EXPECT_TRUE(symbol->isVisible());
    EXPECT_FALSE(symbol->pixmap().isNull());
    EXPECT_LE(symbol->geometry().right(), text->geometry().left());
    // Whole: every line of it inside the label, the label inside the sheet.
    const QRect inSheet(text->mapTo(&sheet, QPoint(0, 0)), text->size());
    EXPECT_TRUE(sheet.rect().contains(inSheet));
    const QRect needed = text->fontMetrics().boundingRect(text->contentsRect(), Qt::TextWordWrap, message);
    EXPECT_LE(needed.height(), text->contentsRect().height());
    EXPECT_LE(needed.width(), text->contentsRect().width());
}

// The hint over the empty list: one line, whole, inside the list's visible area.
void expectHintWhole(const PathEditorSheet &sheet, const char *when)
{
    const auto *hint = sheet.findChild<QLabel *>(QStringLiteral("pathEditorEmpty"));
    const auto *list = sheet.findChild<QListWidget *>(QStringLiteral("pathEditorList"));
    ASSERT_TRUE(hint && list) << when;
    EXPECT_TRUE(hint->isVisible()) << when;
    EXPECT_EQ(hint->text(), QStringLiteral("Giriş yok — “Gözat…” ile klasör ekle")) << when;
    const QSize need = hint->sizeHint();
    EXPECT_GE(hint->width(), need.width()) << when << ": " << hint->width() << " < " << need.width();
    EXPECT_GE(hint->height(), need.height()) << when << ": " << hint->height() << " < " << need.height();
    EXPECT_GE(hint->contentsRect().width(), hint->fontMetrics().horizontalAdvance(hint->text())) << when;
    EXPECT_TRUE(list->viewport()->rect().contains(hint->geometry())) << when;
}

TEST_F(EnvViewsTest, PathSheetHintOverAnEmptyListIsWhole)
{
    // Run again by the X11 case below on the session's display: it must be there for real.
    const QString platform = qEnvironmentVariable("TESSARAN_EXPECT_PLATFORM");
    if (!platform.isEmpty()) {
        ASSERT_EQ(QGuiApplication::platformName(), platform);
    }
    PathEditorSheet sheet(QStringLiteral("PATH düzenle"), QStringLiteral("Not"), {}, {}, home(),
                          QStringLiteral("Tamam"), dialogs, [](const QStringList &) {});
    sheet.show();
    for (int i = 0; i < 3; ++i)
        QApplication::processEvents();
    expectHintWhole(sheet, "opened empty");
    const auto *hint = sheet.findChild<QLabel *>(QStringLiteral("pathEditorEmpty"));
    EXPECT_EQ(hint->palette().color(hint->foregroundRole()), SystemColor::secondaryLabel());

    sheet.addRow(QStringLiteral("/a"));
    QApplication::processEvents();
    EXPECT_FALSE(hint->isVisible());
    sheet.select(sheet.entries().first().id);
    sheet.removeSelected();
    QApplication::processEvents();
    expectHintWhole(sheet, "emptied");

    sheet.resize(sheet.width(), sheet.height() + 120);
    QApplication::processEvents();
    expectHintWhole(sheet, "taller");
    sheet.close();
}

// A row's folder is written in the primary style when it exists and in the secondary style when
// it does not, also inside the list, whose own text colour is the primary one.
TEST_F(EnvViewsTest, PathSheetWritesMissingFoldersQuietly)
{
    const QString missing = scratch() + QStringLiteral("/nope");
    PathEditorSheet sheet(QStringLiteral("PATH düzenle"), QString(), {home(), missing}, {}, home(),
                          QStringLiteral("Tamam"), dialogs, [](const QStringList &) {});
    sheet.show();
    QApplication::processEvents();
    QMap<QString, QColor> colours;
    for (const QLabel *label : sheet.findChildren<QLabel *>(QStringLiteral("pathRowText")))
        colours.insert(label->text(), label->palette().color(label->foregroundRole()));
    ASSERT_EQ(colours.size(), 2);
    EXPECT_EQ(colours.value(home()), SystemColor::label());
    EXPECT_EQ(colours.value(missing), SystemColor::secondaryLabel());
    sheet.close();
}

// The layout checks where users see the page: Qt's xcb platform on an X server with the
// system's fonts. The suite's process stays offscreen, so a child of it runs them there.
TEST_F(EnvViewsTest, LayoutChecksHoldOnX11)
{
    TESSARAN_REQUIRE_X11();
    qputenv("TESSARAN_EXPECT_PLATFORM", "xcb");
    int status = -1;
    const QByteArray out =
        XSession::run(QCoreApplication::applicationFilePath(),
                      {QStringLiteral("--gtest_filter=EnvViewsTest.PathSheetHintOverAnEmptyListIsWhole:"
                                      "EnvViewsTest.HeaderKeepsItsControlsApartAtEveryWidth"),
                       QStringLiteral("-platform"), QStringLiteral("xcb")},
                      &status, 90000);
    qunsetenv("TESSARAN_EXPECT_PLATFORM");
    EXPECT_TRUE(status == 0 && out.contains("[  PASSED  ] 2 tests")) << out.toStdString();
}

// Every control of the page and its sheets is one of the kit's: the tabs a segmented picker,
// the buttons the kit's styles with their symbols kept apart from the titles.
TEST_F(EnvViewsTest, PageAndSheetsUseTheKitsControls)
{
    EnvStore store(home(), true);
    EnvContent page(store, dialogs);
    page.resize(860, 720);
    page.show();
    const auto kitButtons = [](const QWidget &root, const char *what) {
        for (const QPushButton *b : root.findChildren<QPushButton *>()) {
            if (qobject_cast<const Segmented *>(b->parentWidget()))
                continue;
            EXPECT_TRUE(b->property("kitStyle").isValid())
                << what << ": \"" << b->text().toStdString() << "\" " << b->objectName().toStdString();
            // A symbol beside a title keeps the kit's gap.
            if (!b->icon().isNull() && !b->text().isEmpty()) {
                EXPECT_EQ(b->iconSize().width() - b->iconSize().height(), Buttons::symbolGap)
                    << what << ": " << b->text().toStdString();
            }
        }
        for (const QToolButton *b : root.findChildren<QToolButton *>())
            EXPECT_TRUE(qobject_cast<const QLineEdit *>(b->parentWidget())) << what; // a field's own symbol
    };
    kitButtons(page, "page");
    page.openPathEditor();
    ASSERT_TRUE(page.pathSheet());
    kitButtons(*page.pathSheet(), "PATH sheet");
    // A button that cannot act does not look like one that can.
    QPushButton *remove = page.pathSheet()->button(QStringLiteral("Sil"));
    ASSERT_FALSE(remove->isEnabled());
    const QImage disabled = remove->grab().toImage();
    page.pathSheet()->addRow(QStringLiteral("/a"));
    ASSERT_TRUE(remove->isEnabled());
    EXPECT_NE(remove->grab().toImage(), disabled);
    EXPECT_EQ(page.pathSheet()->button(QStringLiteral("Tamam"))->property("kitStyle"),
              QStringLiteral("prominent"));
    page.pathSheet()->cancel();
    QApplication::processEvents();
    page.addVariable();
    ASSERT_TRUE(page.varSheet());
    for (const QPushButton *b : page.varSheet()->findChildren<QPushButton *>()) {
        if (b->objectName() != QStringLiteral("varChooseFolder")) { // borderless, as a link
            EXPECT_TRUE(b->property("kitStyle").isValid()) << b->text().toStdString();
        }
    }
    page.varSheet()->cancel();
    QApplication::processEvents();

    EXPECT_TRUE(page.findChildren<QTabBar *>().isEmpty());
    auto *picker = page.findChild<Segmented *>(QStringLiteral("envTabs"));
    ASSERT_TRUE(picker);
    auto *system = picker->findChild<QAbstractButton *>(QStringLiteral("envTab-system"));
    ASSERT_TRUE(system);
    system->click();
    EXPECT_EQ(page.tab(), EnvTab::system);
    page.setTab(EnvTab::current);
    EXPECT_TRUE(picker->findChild<QAbstractButton *>(QStringLiteral("envTab-current"))->isChecked());
}

TEST_F(EnvViewsTest, SystemGroupsMarkWithinThemselves)
{
    SystemPathGroup group(
        QStringLiteral("/etc/paths"),
        {QStringLiteral("/usr/bin"), QStringLiteral("/usr/bin/"), scratch() + QStringLiteral("/nope")},
        home(), false);
    const auto labels = group.labels();
    ASSERT_EQ(labels.size(), 3);
    EXPECT_EQ(labels[0]->chips(), QStringList());
    EXPECT_EQ(labels[1]->chips(), QStringList{QStringLiteral("Yinelenen")});
    EXPECT_EQ(labels[2]->chips(), QStringList{QStringLiteral("Klasör yok")});

    // The login PATH, one group for each file's run of folders; the product's own file is marked.
    writeFile(root() + QStringLiteral("/etc/profile"),
              "PATH=/usr/bin:/bin\nfor i in /etc/profile.d/*.sh; do\n  . $i\ndone\n");
    writeFile(root() + QStringLiteral("/etc/profile.d/tessaran.sh"),
              "for __tessaran_p in '/usr/bin'; do\n  :\ndone\nPATH=$PATH:/opt/mine\n");
    writeFile(root() + QStringLiteral("/etc/paths"), "/usr/bin\n");
    writeFile(root() + QStringLiteral("/etc/paths.d/tessaran"), "/usr/bin\n");
    SystemInfo::setAccountShell(QStringLiteral("/bin/bash"));
    EnvStore store(home(), true);
    EnvContent page(store, dialogs);
    page.setTab(EnvTab::system);
    page.resize(900, 700);
    page.show();
    const auto groups = page.systemTab()->groups();
    ASSERT_EQ(groups.size(), 4);
    EXPECT_FALSE(groups[0]->showsMine()); // /etc/profile: /usr/bin, /bin
    EXPECT_TRUE(groups[1]->showsMine());  // tessaran.sh: /opt/mine
    EXPECT_FALSE(groups[2]->showsMine()); // /etc/paths, shown as it exists
    EXPECT_FALSE(groups[3]->showsMine()); // /etc/paths.d/tessaran is no longer ours
    EXPECT_TRUE(groups[2]->labels()[0]->chips().isEmpty()); // the same folder in another group is no repeat
    EXPECT_EQ(page.systemTab()->sessionText(), QStringLiteral("varsayılan"));
    // The session's PATH arrives later and redraws the groups; new ones show on a later turn.
    EXPECT_TRUE(XSession::waitUntil([&] {
        const auto shown = page.systemTab()->groups();
        return !shown.isEmpty() && shown[0]->isVisible() && shown[0]->height() > 10;
    }));
    EXPECT_GT(page.systemTab()->height(), 200);
}

// The header's tab picker, eye and menu stand side by side in the page's width: on a narrow page
// the menu gives up its title, never its place.
TEST_F(EnvViewsTest, HeaderKeepsItsControlsApartAtEveryWidth)
{
    const QString platform = qEnvironmentVariable("TESSARAN_EXPECT_PLATFORM");
    if (!platform.isEmpty()) {
        ASSERT_EQ(QGuiApplication::platformName(), platform);
    }
    EnvStore store(home(), true);
    // Inside the window, as the main window holds it: a page takes the width it is given.
    QWidget window;
    window.resize(900, 600);
    EnvContent page(store, dialogs, {}, &window);
    window.show();
    const auto *picker = page.findChild<QWidget *>(QStringLiteral("envTabs"));
    const auto *eye = page.findChild<QPushButton *>(QStringLiteral("envEye"));
    const auto *exchange = page.findChild<QPushButton *>(QStringLiteral("envExchange"));
    ASSERT_TRUE(picker && eye && exchange);
    // Just room for the menu's symbol, then the page's width in the smallest and the default window.
    for (const int width : {picker->width() + 140, 556, 796}) {
        page.setGeometry(0, 0, width, 600);
        for (int i = 0; i < 3; ++i)
            QApplication::processEvents();
        const int titled = picker->width() + eye->width() +
                           exchange->fontMetrics().horizontalAdvance(QStringLiteral("İçe/Dışa Aktar")) + 80;
        EXPECT_LT(picker->geometry().right(), eye->geometry().left()) << width;
        EXPECT_LT(eye->geometry().right(), exchange->geometry().left()) << width;
        EXPECT_LE(exchange->geometry().right(), page.width() - 1) << width;
        EXPECT_GE(exchange->width(), exchange->sizeHint().width()) << width;
        if (width >= titled) {
            EXPECT_EQ(exchange->text(), QStringLiteral("İçe/Dışa Aktar")) << width;
        }
    }
}

// The user's list keeps to a narrow page: long values give way in the middle instead of pushing
// the panels past the page's edge.
TEST_F(EnvViewsTest, UserListFitsANarrowPage)
{
    EnvStore store(home(), true);
    store.update([](EnvConfig &c) {
        c.vars = {EnvVar(QStringLiteral("JAVA_HOME"),
                         QStringLiteral("/Library/Java/JavaVirtualMachines/temurin-21.jdk/Contents/Home/"
                                        "and/then/some/more"))};
        c.path = {QStringLiteral("~/.nvm/versions/node/v20.11.0/bin"), QStringLiteral("~/.sdkman/bin")};
    });
    QWidget window;
    window.resize(900, 600);
    EnvContent page(store, dialogs, {}, &window);
    window.show();
    page.setGeometry(0, 0, 556, 600);
    for (int i = 0; i < 3; ++i)
        QApplication::processEvents();
    auto *scroll = qobject_cast<QScrollArea *>(page.userTab()->parentWidget()->parentWidget());
    ASSERT_TRUE(scroll);
    EXPECT_LE(page.userTab()->width(), scroll->viewport()->width());
    const auto *value = page.userTab()->findChildren<KitLabel *>(QStringLiteral("envRowValue")).value(1);
    ASSERT_TRUE(value);
    EXPECT_TRUE(value->shownText().contains(QStringLiteral("…")));
    EXPECT_EQ(page.userTab()->rowValues().value(1), store.config().vars[0].value);
}

// The current environment's list lies inside its panel: over the panel's own background and
// inside its border, which stays drawn round it.
TEST_F(EnvViewsTest, CurrentListStaysInsideItsPanel)
{
    EnvStore store(home(), true);
    LookShots::eachLook([&](Appearance::Mode) {
        CurrentEnvPanel panel(store, false);
        panel.resize(600, 400);
        panel.show();
        XSession::waitUntil([&] { return !store.loadingCurrent(); });
        for (int i = 0; i < 3; ++i)
            QApplication::processEvents();
        const QImage image = panel.grab().toImage();
        const auto *list = panel.findChild<QWidget *>(QStringLiteral("currentEnvList"));
        ASSERT_TRUE(list);
        const QPoint middle = list->mapTo(&panel, list->rect().center());
        const QColor background = image.pixelColor(300, 3); // above the header's controls
        const QColor border = image.pixelColor(300, 0);
        EXPECT_EQ(image.pixelColor(middle), background) << "list's own background";
        EXPECT_EQ(image.pixelColor(0, middle.y()), border) << "left border beside the list";
        EXPECT_EQ(image.pixelColor(599, middle.y()), border) << "right border beside the list";
        EXPECT_EQ(image.pixelColor(300, 399), border) << "bottom border under the list";
        // The capture's error (no shell here) is padded like the rest of the panel.
        const auto *error = panel.findChild<QLabel *>(QStringLiteral("currentEnvError"));
        ASSERT_TRUE(error && error->isVisible());
        const QRect band = error->geometry();
        int firstInk = image.width();
        for (int y = band.top(); y <= band.bottom(); ++y)
            for (int x = 1; x < image.width() - 1; ++x)
                if (image.pixelColor(x, y) != background) {
                    firstInk = std::min(firstInk, x);
                    break;
                }
        EXPECT_GE(firstInk, Layout::contentPadding);
        EXPECT_LT(firstInk, image.width() / 2);
    });
}

// A value longer than two lines gives way in the middle: its start and its end stay in view, the
// label never needs a third line.
TEST_F(EnvViewsTest, CurrentValueCutInTheMiddleOnTwoLines)
{
    QStringList folders{QStringLiteral("/alpha/start")};
    for (int i = 0; i < 14; ++i)
        folders.append(QStringLiteral("/opt/segment%1/bin").arg(i, 2, 10, QLatin1Char('0')));
    folders.append(QStringLiteral("/omega/end"));
    const QString value = folders.join(QLatin1Char(':'));
    writeFile(home() + QStringLiteral("/.bash_profile"),
              QString("export LONGVALUE='" + value + "'\n").toUtf8());
    SystemInfo::setAccountShell(QStringLiteral("/bin/bash"));
    EnvStore store(home(), true);
    store.loadCurrent();
    XSession::waitUntil([&] { return !store.loadingCurrent(); }, 30000);
    ASSERT_EQ(store.current().value(QStringLiteral("LONGVALUE")), value);
    for (const int width : {600, 900}) {
        CurrentEnvPanel panel(store, false);
        panel.resize(width, 500);
        panel.show();
        for (int i = 0; i < 3; ++i)
            QApplication::processEvents();
        const QLabel *label = nullptr;
        for (const QLabel *l : panel.findChildren<QLabel *>(QStringLiteral("currentEnvValue")))
            if (l->text().startsWith(QStringLiteral("/alpha")))
                label = l;
        ASSERT_TRUE(label) << width;
        EXPECT_TRUE(label->text().contains(QStringLiteral("…"))) << label->text().toStdString();
        EXPECT_TRUE(label->text().endsWith(QStringLiteral("/omega/end"))) << label->text().toStdString();
        EXPECT_LE(label->heightForWidth(label->width()), 2 * label->fontMetrics().lineSpacing() + 2) << width;
    }
}

// A PATH source that lists no folder shows its caption alone; a long entry gives way in its
// middle at the group's own width, not at a fixed one; the tab's own explanation is in the
// secondary style. (Before: a "Giriş yok" line under an empty group, and entries cut at 520 px
// whatever the room.)
TEST_F(EnvViewsTest, SystemTabShowsEmptySourcesAndQuietDetails)
{
    SystemPathGroup empty(QStringLiteral("/etc/paths.d/empty"), {}, home(), false);
    const QList<QLabel *> emptyLabels = empty.findChildren<QLabel *>();
    ASSERT_EQ(emptyLabels.size(), 1);
    EXPECT_EQ(emptyLabels.first()->objectName(), QStringLiteral("pathGroupTitle"));

    const QString longEntry = QStringLiteral("/opt/") + QString(300, QLatin1Char('x')) + QStringLiteral("/bin");
    for (const int width : {400, 1000}) {
        SystemPathGroup wide(QStringLiteral("/etc/paths"), {longEntry}, home(), false);
        wide.resize(width, 60);
        wide.show();
        QApplication::processEvents();
        const auto *text = wide.findChild<KitLabel *>(QStringLiteral("pathEntryText"));
        ASSERT_TRUE(text);
        const int used = text->fontMetrics().horizontalAdvance(text->shownText());
        EXPECT_LE(used, text->width()) << width;
        EXPECT_GT(used, text->width() - 2 * text->fontMetrics().averageCharWidth() - 4) << width;
        EXPECT_TRUE(text->shownText().endsWith(QStringLiteral("/bin"))) << width;
    }
    {
        // No file gives the login shell a PATH: the panel says so.
        EnvStore bare(home(), true);
        EnvContent page(bare, dialogs);
        page.setTab(EnvTab::system);
        page.show();
        EXPECT_TRUE(page.systemTab()->groups().isEmpty());
        EXPECT_TRUE(XSession::waitUntil([&] {
            const auto *none = page.systemTab()->findChild<QLabel *>(QStringLiteral("envSystemEmpty"));
            return none && none->isVisible();
        }));
    }

    writeFile(root() + QStringLiteral("/etc/paths"), "/usr/bin\n");
    writeFile(root() + QStringLiteral("/etc/paths.d/empty"), "# nothing\n");
    EnvStore store(home(), true);
    EnvContent page(store, dialogs);
    page.setTab(EnvTab::system);
    page.resize(860, 720);
    page.show();
    EXPECT_TRUE(XSession::waitUntil([&] { return page.systemTab()->groups().size() == 2; }));
    const auto *detail = page.systemTab()->findChild<QLabel *>(QStringLiteral("envSystemDetail"));
    ASSERT_TRUE(detail);
    EXPECT_EQ(detail->palette().color(QPalette::WindowText), SystemColor::secondaryLabel());
    EXPECT_EQ(detail->font().pointSizeF(), KitPaint::font(11).pointSizeF());
}

// An env.json that cannot be read says so over the empty list, with its reason and what happens
// to the file; a readable one shows no such line.
TEST_F(EnvViewsTest, UnreadableDocumentSaysSoOverTheList)
{
    writeFile(EnvPaths(home()).configFile(), "{ bu json değil");
    EnvStore store(home(), true);
    EnvContent page(store, dialogs);
    page.setTab(EnvTab::user);
    page.resize(860, 720);
    page.show();
    const auto *problem = page.userTab()->findChild<QWidget *>(QStringLiteral("envLoadProblem"));
    const auto *text = page.userTab()->findChild<QLabel *>(QStringLiteral("envLoadProblemText"));
    ASSERT_TRUE(problem && text);
    EXPECT_TRUE(problem->isVisible());
    EXPECT_TRUE(text->text().startsWith(QStringLiteral("env.json okunamadı: "))) << text->text().toStdString();
    EXPECT_TRUE(text->text().contains(QStringLiteral("env.json.bozuk-"))) << text->text().toStdString();

    writeFile(EnvPaths(home()).configFile(), "{}");
    EnvStore readable(home(), true);
    EnvContent fine(readable, dialogs);
    fine.setTab(EnvTab::user);
    fine.show();
    EXPECT_FALSE(fine.userTab()->findChild<QWidget *>(QStringLiteral("envLoadProblem"))->isVisible());
}

// The system editor joins its rows to the rest of the login PATH, which here comes from
// /etc/environment and the profile files rather than from /etc/paths.
TEST_F(EnvViewsTest, SystemPathSheetJoinsTheLoginPath)
{
    writeFile(root() + QStringLiteral("/etc/environment"), "PATH=\"/usr/local/bin:/usr/bin:/bin\"\n");
    writeFile(root() + QStringLiteral("/etc/profile.d/tessaran.sh"), "PATH=\"/opt/araclar/bin:$PATH\"\n");
    EnvStore store(home(), true);
    EnvContent page(store, dialogs);
    page.setTab(EnvTab::system);
    page.show(); // reads the system's files
    page.openSystemEditor();
    ASSERT_TRUE(page.pathSheet());
    EXPECT_EQ(page.pathSheet()->previewText(), QStringLiteral("/opt/araclar/bin:/usr/local/bin:/usr/bin:/bin"));
    const QStringList texts = [&] {
        QStringList all;
        for (const QLabel *label : page.pathSheet()->findChildren<QLabel *>())
            all << label->text();
        return all;
    }();
    EXPECT_TRUE(texts.filter(QStringLiteral("macOS")).isEmpty()) << texts.join('|').toStdString();
}

// Each tab at the page's width in the default and the smallest window, the sheets and a short
// current-values panel, light and dark: the pages fit, and every picture saved for a person to
// look at shows more than one flat colour.
TEST_F(EnvViewsTest, PageRendersLightAndDark)
{
    writeFile(root() + QStringLiteral("/etc/paths"), "/usr/local/bin\n/usr/bin\n/bin\n");
    writeFile(root() + QStringLiteral("/etc/paths.d/tessaran"), "/opt/tools\n");
    writeFile(root() + QStringLiteral("/etc/paths.d/empty"), "");
    writeFile(root() + QStringLiteral("/etc/profile"), "PATH=/usr/local/bin:/usr/bin:/bin\n");
    QDir().mkpath(home() + QStringLiteral("/bin"));
    EnvStore store(home(), true);
    store.update([](EnvConfig &c) {
        c.vars = {EnvVar(QStringLiteral("EDITOR"), QStringLiteral("vim")),
                  EnvVar(QStringLiteral("JAVA_HOME"),
                         QStringLiteral("/Library/Java/JavaVirtualMachines/jdk-21/Contents/Home")),
                  EnvVar(QStringLiteral("MSG"), QStringLiteral("iki\nsatır"))};
        c.path = {QStringLiteral("~/bin"), QStringLiteral("/opt/missing")};
    });
    store.applyToSession();
    // The current tab with what a real login shell gives.
    SystemInfo::setAccountShell(QStringLiteral("/bin/bash"));
    store.loadCurrent();
    XSession::waitUntil([&] { return !store.loadingCurrent(); }, 30000);
    const auto save = [&](QWidget &w, const QString &name, Appearance::Mode mode) {
        for (int i = 0; i < 3; ++i)
            QApplication::processEvents();
        const QString shot = name + (LookShots::suffix(mode));
        const QImage image = w.grab().toImage();
        WindowShots::expectDrawn(image, w.size(), shot);
        image.save(WindowShots::path(shot + QStringLiteral(".png")));
    };
    LookShots::eachLook([&](Appearance::Mode mode) {
        // The page's area in a 1100 × 720 and an 860 × 560 window (the sidebar takes 240).
        for (const QSize size : {QSize(860, 720), QSize(620, 560)}) {
            for (EnvTab tab : {EnvTab::user, EnvTab::system, EnvTab::current}) {
                EnvContent page(store, dialogs);
                page.setTab(tab);
                page.setAutoFillBackground(true);
                page.resize(size);
                page.show();
                const QString name = QStringLiteral("env-%1-%2").arg(EnvTabs::rawValue(tab)).arg(size.width() + 240);
                save(page, name, mode);
                PageAudit::expectFits(page, name);
            }
        }
        for (const QStringList &entries :
             {QStringList(), QStringList{QStringLiteral("~/bin"), QStringLiteral("/opt/missing"),
                                         QStringLiteral("~/bin")}}) {
            PathEditorSheet sheet(
                QStringLiteral("PATH düzenle"),
                QStringLiteral("Kullanıcı girişleri sistem PATH'inin önüne eklenir; listedeki "
                               "sıra arama sırasıdır."),
                entries, {QStringLiteral("/usr/bin"), QStringLiteral("/bin")}, home(),
                QStringLiteral("Tamam"), dialogs, [](const QStringList &) {});
            sheet.setAutoFillBackground(true);
            sheet.show();
            if (!entries.isEmpty())
                sheet.select(sheet.entries()[1].id);
            save(sheet,
                 entries.isEmpty() ? QStringLiteral("env-path-sheet-empty")
                                   : QStringLiteral("env-path-sheet"),
                 mode);
            sheet.close();
        }
        {
            // A short panel: its list scrolls inside it.
            CurrentEnvPanel panel(store, false);
            panel.setAutoFillBackground(true);
            panel.resize(620, 200);
            panel.show();
            save(panel, QStringLiteral("env-current-short"), mode);
        }
        VarEditorSheet variable(QStringLiteral("Yeni kullanıcı değişkeni"), std::nullopt, {}, dialogs,
                                [](const EnvVar &) {});
        variable.setAutoFillBackground(true);
        variable.show();
        save(variable, QStringLiteral("env-variable-sheet"), mode);
        // With its longest message, over two lines after its symbol, and a value of two lines.
        variable.nameField()->setText(QStringLiteral("COK UZUN AD"));
        variable.valueEditor()->setPlainText(QStringLiteral("birinci satır\nikinci satır"));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        save(variable, QStringLiteral("env-variable-sheet-message"), mode);
        variable.close();
    });
}

} // namespace
