#include "ui/AppIconView.h"
#include "ui/Appearance.h"
#include "ui/Chip.h"
#include "ui/ConflictNotice.h"
#include "ui/KeyCaps.h"
#include "ui/Meter.h"
#include "ui/ModuleBadge.h"
#include "ui/ModuleIcon.h"
#include "ui/PermissionCard.h"
#include "ui/SettingRow.h"
#include "ui/StatRow.h"
#include "ui/StatTile.h"
#include "ui/Switch.h"
#include "ui/SystemColor.h"

#include "../support/LookShots.h"
#include "../support/PageAudit.h"
#include "../support/WindowShots.h"

#include <QApplication>
#include <QDir>
#include <QHBoxLayout>
#include <QVBoxLayout>
#include <gtest/gtest.h>

// Every kit control on one page, light and dark: it fits, and the picture saved for a person to
// look at shows more than one flat colour.
TEST(Screenshots, KitGallery)
{
    LookShots::eachLook([&](Appearance::Mode mode) {
        QWidget page;
        page.setAutoFillBackground(true);
        auto *v = new QVBoxLayout(&page);
        v->setContentsMargins(24, 24, 24, 24);
        v->setSpacing(16);
        auto *row = new QHBoxLayout;
        row->setSpacing(12);
        row->addWidget(new ModuleIcon(QStringLiteral("folder"), SystemColor::blue(), 34));
        row->addWidget(new ModuleIcon(QStringLiteral("chart.bar.xaxis"), SystemColor::green(), 34));
        row->addWidget(new ModuleBadge(QStringLiteral("keyboard")));
        row->addWidget(new AppIconView(42));
        row->addWidget(new Switch(true));
        row->addWidget(new Switch(false));
        row->addWidget(new Switch(true, false));
        row->addWidget(new KeyCaps({QStringLiteral("Ctrl"), QStringLiteral("Shift"), QStringLiteral("Esc")}));
        row->addWidget(new KeyCaps({QStringLiteral("Alt"), QStringLiteral("Super"), QStringLiteral("E")}, true));
        row->addWidget(Chip::pill(QStringLiteral("YENİ"), SystemColor::purple()));
        row->addWidget(new Chip(QStringLiteral("Yakında"), SystemColor::orange(), QStringLiteral("clock")));
        row->addWidget(
            new Chip(QStringLiteral("Verildi"), SystemColor::green(), QStringLiteral("checkmark")));
        row->addStretch();
        v->addLayout(row);
        auto *stats = new StatRow;
        stats->addTile(new StatTile(QStringLiteral("Açık modül"), QStringLiteral("8 / 12"),
                                    QStringLiteral("2 modül yolda")));
        stats->addTile(new StatTile(QStringLiteral("İşlemci"), QStringLiteral("%23"), std::nullopt, 0.23));
        stats->addTile(new StatTile(QStringLiteral("Etkin kısayol"), QStringLiteral("25"),
                                    QStringLiteral("Her uygulamada çalışır")));
        v->addWidget(stats);
        auto *meters = new QHBoxLayout;
        meters->addWidget(new Meter(QStringLiteral("Bellek"), QStringLiteral("11.2 GB"), 0.7,
                                    QStringLiteral("memorychip")));
        meters->addWidget(
            new Meter(QStringLiteral("İşlemci"), QStringLiteral("%4"), 0.04, QStringLiteral("cpu")));
        v->addLayout(meters);
        v->addWidget(new PermissionCard(
            QStringLiteral("Erişilebilirlik izni gerekli"),
            QStringLiteral("Pencereleri taşımak için Tessaran'a Erişilebilirlik izni verin.")));
        v->addWidget(new PermissionCard(QStringLiteral("Ekran Kaydı"),
                                        QStringLiteral("Küçük resimler için gerekir."),
                                        QStringLiteral("Ayarları Aç"), true));
        v->addWidget(new ConflictNotice({QStringLiteral("AltTab")}, QStringLiteral("Pencere geçişi")));
        v->addWidget(new SettingRow(QStringLiteral("Kenara sürükleyince yasla"),
                                    QStringLiteral("Pencereyi ekran kenarına sürükleyin."),
                                    new Switch(true)));
        page.resize(900, 720);
        page.show();
        const QString name = mode == Appearance::Mode::dark ? QStringLiteral("kit-dark") : QStringLiteral("kit");
        const QImage img = page.grab().toImage();
        WindowShots::expectDrawn(img, page.size(), name); // as tall as the controls need
        PageAudit::expectFits(page, name);
        img.save(WindowShots::path(name + QStringLiteral(".png")));
    });
}

#include "../ui/UiFixture.h"
#include "shell/ContentView.h"
#include "shell/DetailView.h"
#include "shell/MainWindow.h"

namespace {

class MainScreenshots : public UiTest
{
};

TEST_F(MainScreenshots, MainWindowPages)
{
    AppState &s = makeState();
    LookShots::eachLook([&](Appearance::Mode mode) {
        const QString suffix = LookShots::suffix(mode);
        for (const QString &page :
             {QStringLiteral("overview"), QStringLiteral("snap"), QStringLiteral("alttab"),
              QStringLiteral("mixer"), QStringLiteral("permissions")}) {
            s.setSelected(page);
            MainWindow window(&s);
            window.resize(1100, 720);
            window.show();
            QApplication::processEvents();
            const QString name = QStringLiteral("main-") + page + suffix;
            const QImage img = window.grab().toImage();
            WindowShots::expectDrawn(img, QSize(1100, 720), name);
            PageAudit::expectFits(window, name);
            img.save(WindowShots::path(name + QStringLiteral(".png")));
            window.close();
        }
    });
    // The overview's whole length, as one scrolls through it.
    s.setSelected(QStringLiteral("overview"));
    MainWindow tall(&s);
    tall.resize(1100, 1500);
    tall.show();
    QApplication::processEvents();
    const QImage full = tall.grab().toImage();
    WindowShots::expectDrawn(full, QSize(1100, 1500), QStringLiteral("overview-full"));
    full.save(WindowShots::path(QStringLiteral("overview-full.png")));
}

} // namespace
