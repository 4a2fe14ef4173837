// The one place that wires the engines to the widgets.
#include "platform/Defaults.h"
#include "platform/Log.h"
#include "platform/QuitSignals.h"
#include "shared/AppIdentity.h"
#include "shared/PrefsMigration.h"

#include <QApplication>
#include <QIcon>
#include <QLabel>
#include <QMenu>
#include <QSystemTrayIcon>
#include <QTimer>

#include <cstdio>

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")
        && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        std::fprintf(stderr,
                     "Tessaran: ekran bulunamadı (DISPLAY yok). Pencereler için bir X sunucusu gerekir;\n"
                     "ekransız çalışmak için QT_QPA_PLATFORM=offscreen ile başlatın (yazdırma ve öz-sınama "
                     "bayrakları ekransız çalışır).\n");
        return 1;
    }
    QApplication app(argc, argv);
    QApplication::setApplicationName(AppIdentity::productName);
    QApplication::setQuitOnLastWindowClosed(false);
    QuitSignals::install();
    Log::setSubsystem(AppIdentity::logSubsystem);

    // Before anything reads a preference.
    Defaults::setStandardDomain(AppIdentity::bundleID());
    PrefsMigration::migrate();

    QLabel placeholder(QStringLiteral("Tessaran"));
    placeholder.setObjectName(QStringLiteral("main"));
    placeholder.setAlignment(Qt::AlignCenter);
    placeholder.resize(640, 400);
    placeholder.show();

    QMenu trayMenu;
    trayMenu.addAction(QStringLiteral("Tessaran'dan Çık"), &app, &QApplication::quit);
    QSystemTrayIcon tray(QIcon::fromTheme(QStringLiteral("preferences-system")));
    tray.setContextMenu(&trayMenu);
    if (QSystemTrayIcon::isSystemTrayAvailable())
        tray.show();
    return app.exec();
}
