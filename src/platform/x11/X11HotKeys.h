#pragma once

#include "platform/HotKeyRegistrar.h"

#include <map>
#include <memory>
#include <optional>
#include <set>
#include <vector>

#include <QMetaObject>
#include <xcb/xcb.h>

class X11Desktop;
class X11Input;

// Global hot keys of an X11 session: a passive grab on the root window for each registered
// combination, repeated with Caps Lock and Num Lock held so that a lock never silences a
// shortcut. A combination another client already grabs (BadAccess) is a refused registration.
// Presses reach the handler on the main thread; a keymap change grabs every key again by name.
// A new window manager, or one that restarted or read its configuration again, is told to the
// holders-changed handler: the keys it held may be free now. The desktop's window-list reader
// hears of it on its own connection and thread; this connection never listens to the root.
class X11HotKeys final : public HotKeyRegistrar
{
public:
    explicit X11HotKeys(X11Input &input);
    ~X11HotKeys() override;

    void installHandler(std::function<int(HotKeyID)> handler) override;
    int registerHotKey(quint32 keyCode, quint32 modifiers, HotKeyID id, Ref *ref) override;
    int unregisterHotKey(Ref ref) override;
    QList<std::pair<int, Ref>> registerHotKeys(const QList<Wanted> &wanted) override;
    void registerHotKeysThen(const QList<Wanted> &wanted, Answered done) override;
    bool refusalsMayEnd() const override { return true; }
    void setHoldersChangedHandler(std::function<void()> holdersChanged) override;
    // The desktop whose window manager holds keys (not owned; it outlives this object).
    void followWindowManager(X11Desktop &desktop);

    // Registrations whose grab is held now.
    int liveGrabs() const;
    // Presses of a held hot key that were the server's repeats, not acted on.
    int repeatsIgnored() const { return m_repeatsIgnored; }

private:
    struct Registration
    {
        quint32 keyCode = 0;
        quint32 modifiers = 0;
        HotKeyID id;
        std::optional<quint8> xKeyCode; // nullopt while the grab is not held
        quint16 numLock = 0;            // the Num Lock modifier its grab was taken under
    };

    bool grab(Registration &registration);
    // The grab's requests, sent without waiting; finishGrab judges their answers.
    QList<xcb_void_cookie_t> sendGrab(const Registration &registration, quint8 code);
    bool finishGrab(Registration &registration, quint8 code, const QList<xcb_void_cookie_t> &cookies);
    // Whether a new registration of these keys may be tried: the status to give otherwise.
    int refusalBeforeAsking(quint32 keyCode, quint32 modifiers) const;
    void ungrab(Registration &registration);
    void regrabAll();
    struct Asked
    {
        qsizetype index;
        Registration registration;
        quint8 code;
        QList<xcb_void_cookie_t> cookies;
    };
    // Sends the grabs of those that may be tried, and the request whose answer comes after all of
    // theirs; the refusals known without asking go into `results`.
    std::vector<Asked> askFor(const QList<Wanted> &wanted, QList<std::pair<int, Ref>> &results,
                              xcb_get_input_focus_cookie_t &last);
    void judge(std::vector<Asked> &asked, QList<std::pair<int, Ref>> &results);
    void handleEvent(const xcb_generic_event_t *event);

    X11Input &m_input;
    int m_listener = 0;
    std::function<int(HotKeyID)> m_handler;
    std::function<void()> m_holdersChanged;
    QMetaObject::Connection m_windowManagerChanged;
    std::map<Ref, Registration> m_registrations;
    Ref m_nextRef = 1;
    std::set<quint8> m_held; // hot keys pressed and not yet released
    int m_repeatsIgnored = 0;
    // How long the server is given to answer a batch of grabs before they are read at once.
    static constexpr double answersSettleSeconds = 0.05;
    int m_batchesOut = 0;
    // Tells answers that come after this object went (see registerHotKeysThen).
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};
