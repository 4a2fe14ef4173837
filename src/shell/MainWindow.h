#pragma once

#include <QPointer>
#include <QSizeF>
#include <QWidget>
#include <optional>

class AppState;
class ContentView;

// The main window (identifier "main", title "Tessaran"): the sidebar of modules and the page of
// the selected one. Closing it destroys it; the menu or a hot key opens a new one.
class MainWindow : public QWidget
{
    Q_OBJECT

public:
    // `state` nullptr: the application's (AppCore).
    explicit MainWindow(AppState *state = nullptr, QWidget *parent = nullptr);

    ContentView *content() const { return m_content; }

    // Default size for a screen's visible frame: 90 % of it, at most 1100 × 720 and at least
    // 860 × 560; without a screen, from the ideal size (giving 990 × 648).
    static QSize defaultSize(const std::optional<QSizeF> &visibleFrame);
    static QSize minimumWindowSize() { return {860, 560}; }

    // A new main window at the default size, shown and made active.
    static MainWindow *open(AppState *state = nullptr);
    // The first main window that is visible, else nullptr.
    static QWidget *visibleMainWindow();
    // Installs the window-opening closures into the state.
    static void install(AppState &state);

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    enum class Content { now, afterShow };
    MainWindow(AppState *state, Content content, QWidget *parent);
    // The sidebar and the page, built into a window that may already be shown.
    void buildContent();

    AppState *m_state;
    ContentView *m_content = nullptr;
    bool m_shown = false;
};
