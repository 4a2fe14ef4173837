#pragma once

#include "platform/InputSourceSystem.h"
#include "platform/XkbRules.h"

#include <QHash>
#include <QPointer>
#include <deque>
#include <future>
#include <memory>
#include <optional>
#include <xcb/xcb.h>

struct xkb_keymap;
class LoopDescriptor;
class QTimer;
namespace x11input {
class XkbConnection;
}

// The input sources of an X11 session: the groups of the server's keymap, named by the rules
// names on the root window (_XKB_RULES_NAMES) and the XKB registries (evdev.xml). Adding a
// layout builds the session's keymap again with one group more, keeping the other groups and the
// options; selecting locks the layout's group. Keymaps changed by other programs (setxkbmap) are
// read again. One xcb connection of its own; main thread only.
class X11KeyboardSources : public InputSourceSystem
{
    Q_OBJECT

public:
    // nullptr when no X display answers or it lacks XKB. `display` empty: $DISPLAY.
    // `configHome`: the folder whose xkb/ holds the user's layouts; empty: AppPaths::configHome().
    static X11KeyboardSources *open(const QByteArray &display = {}, const QString &configHome = {},
                                    QObject *parent = nullptr);
    ~X11KeyboardSources() override;

    QList<InputSource> sources(bool includeAllInstalled) const override;
    std::optional<InputSource> lookUp(const QString &id) const override;
    std::optional<InputSource> current() const override;
    bool enable(const QString &id) override;
    bool disable(const QString &id) override;
    bool select(const QString &id) override;
    bool rebuild() override;
    std::optional<QHash<int, std::array<QString, 4>>> keyOutputs(const QString &id) const override;
    void readNamesAhead() override;
    // The system's layout names begun on another thread before any keyboard connection opens:
    // the first sources that read names ahead take them over.
    static void readSystemNamesAhead();

    const XkbRulesNames &rulesNames() const { return m_names; }
    int currentGroup() const { return m_group; }
    // Whether a keymap change of ours is still under way.
    bool busy() const { return m_running || !m_jobs.empty(); }
    // The text of the last failed keymap change; empty after a success.
    const QString &lastFailure() const { return m_lastFailure; }
    // How often the user's evdev.xml was read.
    int userRegistryReads() const { return m_user.reads(); }
    // Whether the root's property changes are heard: only after a keymap change, until its rules
    // names are written.
    bool watchingRootProperties() const { return m_watchingRoot; }

    // XKB allows four groups.
    static constexpr int maxGroups = 4;
    // How long after a keymap change its rules names are waited for.
    static constexpr int namesWatchMs = 5000;

Q_SIGNALS:
    // A keymap change of ours ended (ok or not); changed() has already been sent.
    void jobFinished(bool ok);

private:
    struct Job
    {
        bool add = true;
        QString id; // empty with add: the same groups built again
    };
    struct Outcome
    {
        bool ok = false;
        QString failure;
    };

    X11KeyboardSources(std::unique_ptr<x11input::XkbConnection> xkb, QObject *parent);
    bool setUp();
    void dispatchPending(xcb_generic_event_t *queued);
    void reload();
    void readNames();
    void readGroup();
    void watchRootProperties(bool on);
    InputSource sourceOf(const QString &id, bool enabled, const QHash<QString, XkbLayoutInfo> &user) const;
    const QHash<QString, XkbLayoutInfo> &systemRegistry() const;
    const QHash<QString, XkbLayoutInfo> &userRegistry() const;
    void startNextJob();
    void finishJob(const XkbRulesNames &names, const QString &keepCurrent, const Outcome &outcome);
    static Outcome compileAndSend(const XkbRulesNames &names, const QString &configHome,
                                  const QByteArray &display, const QString &xkbcomp);
    bool lockGroup(int group);

    std::unique_ptr<x11input::XkbConnection> m_xkb;
    xcb_atom_t m_namesAtom = XCB_ATOM_NONE;
    QByteArray m_display;
    QString m_configHome;
    xkb_keymap *m_keymap = nullptr;
    LoopDescriptor *m_notifier = nullptr;
    QTimer *m_namesWatch = nullptr;
    bool m_watchingRoot = false;
    XkbRulesNames m_names;
    int m_group = 0;
    // The system's layout names (a large file), read when a name is first asked for, or on another
    // thread from readNamesAhead() on.
    mutable std::optional<QHash<QString, XkbLayoutInfo>> m_system;
    mutable std::future<QHash<QString, XkbLayoutInfo>> m_systemAhead;
    // The user's own names, read again only when the file changed (it may be large).
    mutable XkbRegistryFile m_user;
    std::deque<Job> m_jobs;
    bool m_running = false;
    bool m_runningAdd = false; // the change under way adds a group
    QString m_lastFailure;
};
