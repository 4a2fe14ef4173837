#include "shell/MainWindow.h"

#include "app/AppState.h"
#include "app/MenuBarIcon.h"
#include "platform/AppActivation.h"
#include "shell/ContentView.h"
#include "snapping/WindowFit.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QScreen>
#include <cmath>

MainWindow::MainWindow(AppState *state, QWidget *parent) : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("main"));
    setWindowTitle(QStringLiteral("Tessaran"));
    setAttribute(Qt::WA_DeleteOnClose);
    setAutoFillBackground(true);
    setMinimumSize(minimumWindowSize());
    auto *h = new QHBoxLayout(this);
    h->setContentsMargins(0, 0, 0, 0);
    m_content = new ContentView(state);
    h->addWidget(m_content);
}

QSize MainWindow::defaultSize(const std::optional<QSizeF> &visibleFrame)
{
    const QSizeF visible = visibleFrame.value_or(WindowFit::idealSize);
    const int w = std::max(860, std::min(1100, int(std::floor(0.9 * visible.width()))));
    const int h = std::max(560, std::min(720, int(std::floor(0.9 * visible.height()))));
    return {w, h};
}

MainWindow *MainWindow::open(AppState *state)
{
    auto *window = new MainWindow(state);
    std::optional<QSizeF> visible;
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        visible = QSizeF(screen->availableGeometry().size());
    const QSize size = defaultSize(visible);
    window->resize(size);
    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        window->move(area.center() - QPoint(size.width() / 2, size.height() / 2));
    }
    window->show();
    window->raise();
    window->activateWindow();
    return window;
}

QWidget *MainWindow::visibleMainWindow()
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->objectName().startsWith(QLatin1String("main")) && w->isVisible())
            return w;
    return nullptr;
}

void MainWindow::install(AppState &state)
{
    AppState *s = &state;
    state.openMain = [s] { MainWindow::open(s); };
    state.presentMain = [s] {
        AppActivation::set(AppActivation::Policy::regular);
        if (QWidget *w = visibleMainWindow()) {
            w->raise();
            w->activateWindow();
            return;
        }
        if (s->openMain)
            s->openMain();
    };
    AppActivation::setMainWindowVisibleQuery([] { return visibleMainWindow() != nullptr; });
}

void MainWindow::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (m_shown)
        return;
    m_shown = true;
    m_content->appear();
}

void MainWindow::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    // A minimised window is still there; only a real hide or close is a disappearance.
    if (!m_shown || isMinimized())
        return;
    m_shown = false;
    m_content->disappear();
}
