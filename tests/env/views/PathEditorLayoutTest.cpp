// The PATH editor, offscreen and as users see it on the X11 run (PageAudit.h): nothing cut when the
// list is empty.
#include "../../support/LookShots.h"
#include "../../support/PageAudit.h"
#include "../../support/WindowShots.h"
#include "TempHome.h"
#include "env/views/PathEditorSheet.h"
#include "platform/Dialogs.h"
#include "ui/Appearance.h"

#include <QApplication>
#include <QLabel>

namespace {

class PathEditorLayout : public TempHomeTest
{
protected:
    ScriptedDialogs dialogs;
};

TEST_F(PathEditorLayout, EmptyListHintShowsWhole)
{
    TESSARAN_PAGE_PLATFORM();
    LookShots::eachLook([&](Appearance::Mode mode) {
        PathEditorSheet sheet(QStringLiteral("PATH düzenle"), QString(), {}, {}, home(),
                              QStringLiteral("Tamam"), dialogs, [](const QStringList &) {});
        sheet.show();
        for (int pass = 0; pass < 3; ++pass)
            QApplication::processEvents();
        auto *hint = sheet.findChild<QLabel *>(QStringLiteral("pathEditorEmpty"));
        ASSERT_TRUE(hint);
        ASSERT_TRUE(hint->isVisible());
        const QString dark = LookShots::suffix(mode);
        PageAudit::expectFits(sheet, QStringLiteral("PATH editor, empty") + dark);
        sheet.grab().save(WindowShots::path(QStringLiteral("path-editor-empty%1.png").arg(dark)));
        sheet.close();
    });
}

} // namespace
