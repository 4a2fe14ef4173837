#include "ui/QtTurkish.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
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
