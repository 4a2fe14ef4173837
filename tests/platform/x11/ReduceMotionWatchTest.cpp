// The desktop's reduce-motion setting followed on a private Xvfb: a stand-in settings daemon owns
// the XSETTINGS selection and writes its property, as GNOME's, Xfce's or KDE's daemon does.
#include "TempHome.h"
#include "X11TestDisplay.h"
#include "XSettingsBlob.h"
#include "platform/ReduceMotion.h"

#include <QSignalSpy>
#include <cstdlib>
#include <gtest/gtest.h>
#include <memory>
#include <xcb/xcb.h>

namespace {

// A settings daemon: a window of its own that owns _XSETTINGS_S0 and carries the settings.
class StandInManager
{
public:
    explicit StandInManager(const QByteArray &display)
    {
        m_conn = xcb_connect(display.constData(), nullptr);
        xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(m_conn)).data;
        m_root = screen->root;
        m_selection = atom("_XSETTINGS_S0");
        m_property = atom("_XSETTINGS_SETTINGS");
        m_window = xcb_generate_id(m_conn);
        xcb_create_window(m_conn, XCB_COPY_FROM_PARENT, m_window, m_root, -1, -1, 1, 1, 0,
                          XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
    }
    ~StandInManager()
    {
        leave();
        xcb_disconnect(m_conn);
    }

    void write(const QByteArray &bytes)
    {
        xcb_change_property(m_conn, XCB_PROP_MODE_REPLACE, m_window, m_property, m_property, 8,
                            quint32(bytes.size()), bytes.constData());
        sync();
    }
    // Takes the selection and tells the root's listeners, as the format asks of a new manager.
    void announce()
    {
        xcb_set_selection_owner(m_conn, m_window, m_selection, XCB_CURRENT_TIME);
        xcb_client_message_event_t message{};
        message.response_type = XCB_CLIENT_MESSAGE;
        message.format = 32;
        message.window = m_root;
        message.type = atom("MANAGER");
        message.data.data32[0] = XCB_CURRENT_TIME;
        message.data.data32[1] = m_selection;
        message.data.data32[2] = m_window;
        xcb_send_event(m_conn, 0, m_root, XCB_EVENT_MASK_STRUCTURE_NOTIFY,
                       reinterpret_cast<const char *>(&message));
        sync();
    }
    // The daemon ends: its window goes, and the selection with it.
    void leave()
    {
        if (!m_window)
            return;
        xcb_destroy_window(m_conn, m_window);
        m_window = 0;
        sync();
    }

private:
    xcb_atom_t atom(const char *name)
    {
        auto *reply =
            xcb_intern_atom_reply(m_conn, xcb_intern_atom(m_conn, 0, quint16(qstrlen(name)), name), nullptr);
        const xcb_atom_t value = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
        std::free(reply);
        return value;
    }
    void sync() { std::free(xcb_get_input_focus_reply(m_conn, xcb_get_input_focus(m_conn), nullptr)); }

    xcb_connection_t *m_conn = nullptr;
    xcb_window_t m_root = 0;
    xcb_window_t m_window = 0;
    xcb_atom_t m_selection = XCB_ATOM_NONE;
    xcb_atom_t m_property = XCB_ATOM_NONE;
};

class ReduceMotionWatchTest : public TempHomeTest
{
protected:
    void SetUp() override
    {
        TempHomeTest::SetUp();
        if (!m_display.start())
            GTEST_SKIP() << "Xvfb başlatılamadı; X11 sınamaları atlandı";
    }

    QByteArray display() const { return m_display.nameBytes(); }
    static bool waitFor(const std::function<bool()> &done) { return XSession::waitUntil(done, 10000); }
    QString configHome() const { return home() + QStringLiteral("/.config"); }

    std::unique_ptr<ReduceMotionWatch> startWatch()
    {
        auto watch = std::make_unique<ReduceMotionWatch>(display(), configHome());
        EXPECT_TRUE(waitFor([&] { return watch->isReady(); }));
        return watch;
    }

    static QByteArray animations(qint32 value)
    {
        return XSettingsBlob()
            .string("Net/ThemeName", "Adwaita")
            .integer("Gtk/EnableAnimations", value)
            .bytes();
    }

private:
    X11TestDisplay m_display;
};

} // namespace

TEST_F(ReduceMotionWatchTest, FollowsTheManagersSettingLive)
{
    StandInManager manager(display());
    manager.write(animations(0));
    manager.announce();
    auto watch = startWatch();
    EXPECT_TRUE(watch->reduce());
    EXPECT_EQ(watch->source(), QStringLiteral("XSETTINGS"));

    // The user turns animations back on in the desktop's settings.
    QSignalSpy spy(watch.get(), &ReduceMotionWatch::reduceChanged);
    manager.write(animations(1));
    ASSERT_TRUE(waitFor([&] { return !watch->reduce(); }));
    EXPECT_EQ(spy.count(), 1);
    manager.write(animations(0));
    EXPECT_TRUE(waitFor([&] { return watch->reduce(); }));

    // Bytes that are not a whole list ask for nothing, and break nothing: a good list after them
    // is read again.
    const QByteArray good = animations(0);
    manager.write(good.left(good.size() - 2));
    ASSERT_TRUE(waitFor([&] { return !watch->reduce(); }));
    manager.write(good);
    EXPECT_TRUE(waitFor([&] { return watch->reduce(); }));
}

TEST_F(ReduceMotionWatchTest, WithoutAManagerKdeGlobalsSpeaksAndANewManagerIsHeard)
{
    {
        auto watch = startWatch();
        EXPECT_FALSE(watch->reduce()); // no manager, no file
        EXPECT_EQ(watch->source(), QStringLiteral("yok"));
    }

    writeFile(configHome() + QStringLiteral("/kdeglobals"), "[KDE]\nAnimationDurationFactor=0\n");
    auto watch = startWatch();
    EXPECT_TRUE(watch->reduce());
    EXPECT_EQ(watch->source(), QStringLiteral("kdeglobals"));

    // A settings daemon starts after the program: its word counts over the file.
    auto manager = std::make_unique<StandInManager>(display());
    manager->write(animations(1));
    manager->announce();
    ASSERT_TRUE(waitFor([&] { return !watch->reduce(); }));
    EXPECT_EQ(watch->source(), QStringLiteral("XSETTINGS"));

    // It ends: the file speaks again.
    manager.reset();
    EXPECT_TRUE(waitFor([&] { return watch->reduce(); }));
    EXPECT_EQ(watch->source(), QStringLiteral("kdeglobals"));
}

TEST_F(ReduceMotionWatchTest, AMalformedPropertyAtStartAsksForNothing)
{
    // The manager's word counts even when it cannot be read: the file does not stand in for it.
    writeFile(configHome() + QStringLiteral("/kdeglobals"), "[KDE]\nAnimationDurationFactor=0\n");
    StandInManager manager(display());
    QByteArray bytes = animations(0);
    bytes[0] = 7; // no byte order
    manager.write(bytes);
    manager.announce();
    auto watch = startWatch();
    EXPECT_FALSE(watch->reduce());
    EXPECT_EQ(watch->source(), QStringLiteral("XSETTINGS"));
}
