#include "ui/QtTurkish.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QKeySequence>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <gtest/gtest.h>

TEST(QtTurkish, OpenPanelsAndMessageBoxesSpeakTurkish)
{
    ASSERT_TRUE(QtTurkish::install(*qApp)) << "qtbase_tr.qm from qt6-translations-l10n";
    {
        QFileDialog panel;
        panel.setOption(QFileDialog::DontUseNativeDialog);
        auto *buttons = panel.findChild<QDialogButtonBox *>();
        ASSERT_NE(buttons, nullptr);
        ASSERT_NE(buttons->button(QDialogButtonBox::Cancel), nullptr);
        EXPECT_EQ(buttons->button(QDialogButtonBox::Cancel)->text(), QStringLiteral("İptal"));
        auto *lookIn = panel.findChild<QLabel *>(QStringLiteral("lookInLabel"));
        ASSERT_NE(lookIn, nullptr);
        EXPECT_EQ(lookIn->text(), QStringLiteral("Arama konumu:"));

        QMessageBox box(QMessageBox::Question, QStringLiteral("Başlık"), QStringLiteral("Metin"),
                        QMessageBox::Ok | QMessageBox::Cancel);
        EXPECT_EQ(box.button(QMessageBox::Cancel)->text(), QStringLiteral("İptal"));
    }
    QtTurkish::remove(*qApp);
    QDialogButtonBox english(QDialogButtonBox::Cancel);
    EXPECT_EQ(english.button(QDialogButtonBox::Cancel)->text(), QStringLiteral("Cancel"));
}

// Menus and tooltips name keys through Qt's key words; the Turkish file would call Return "Dönüş"
// and Delete "Sil". They read as the keyboard labels them, the same words as the key caps.
TEST(QtTurkish, KeysInMenusAreNamedAsTheKeyboardLabelsThem)
{
    ASSERT_TRUE(QtTurkish::install(*qApp));
    const QList<std::pair<QKeySequence, const char *>> cases = {
        {QKeySequence(Qt::Key_Return), "Enter"},
        {QKeySequence(Qt::Key_Delete), "Delete"},
        {QKeySequence(Qt::Key_Backspace), "Backspace"},
        {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_N), "Ctrl+Shift+N"},
        {QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_C), "Ctrl+Alt+C"},
        {QKeySequence(Qt::ALT | Qt::Key_Left), "Alt+←"},
        {QKeySequence(Qt::META | Qt::Key_E), "Super+E"},
        {QKeySequence(Qt::Key_F5), "F5"},
    };
    for (const auto &[keys, text] : cases)
        EXPECT_EQ(keys.toString(QKeySequence::NativeText), QString::fromUtf8(text)) << text;
    QtTurkish::remove(*qApp);
}
