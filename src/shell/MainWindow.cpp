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
#include <xcb/xcb.h>

MainWindow::MainWindow(AppState *state, QWidget *parent) : MainWindow(state, Content::now, parent) {}

MainWindow::MainWindow(AppState *state, Content content, QWidget *parent)
    : QWidget(parent, Qt::Window), m_state(state)
{
    setObjectName(QStringLiteral("main"));
    setWindowTitle(QStringLiteral("Tessaran"));
    setAttribute(Qt::WA_DeleteOnClose);
    setAutoFillBackground(true);
    setMinimumSize(minimumWindowSize());
    auto *h = new QHBoxLayout(this);
    h->setContentsMargins(0, 0, 0, 0);
    if (content == Content::now)
        buildContent();
}

void MainWindow::buildContent()
{
    m_content = new ContentView(m_state);
    layout()->addWidget(m_content);
    if (!isVisible())
        return;
    // Shown and laid out now: a layout would show it at the next turn, which may come after the
    // window's first paint.
    m_content->show();
    layout()->activate();
    if (m_shown)
        m_content->appear();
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
    auto *window = new MainWindow(state, Content::afterShow, nullptr);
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
    // The window is asked for before its pages are built: the window manager frames and maps it
    // while they are (their fonts alone take longer than the whole window), and they are built,
    // laid out and shown before the event loop's next turn, so before the window's first paint.
    auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (xcb_connection_t *connection = x11 ? x11->connection() : nullptr)
        xcb_flush(connection);
    window->buildContent();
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
    if (m_content)
        m_content->appear();
}

void MainWindow::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    // A minimised window is still there; only a real hide or close is a disappearance.
    if (!m_shown || isMinimized())
        return;
    m_shown = false;
    if (m_content)
        m_content->disappear();
}
