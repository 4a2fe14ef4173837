#pragma once

#include "platform/XSettings.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <memory>
#include <optional>

class X11XSettings;

// Whether the desktop asks programs to reduce motion. The desktop-neutral source on X11 is the
// XSETTINGS manager's Gtk/EnableAnimations (0: no animations), which the settings daemons of
// GNOME, Xfce, MATE, Cinnamon and KDE publish; without a manager, KDE's own kdeglobals
// ([KDE] AnimationDurationFactor=0). Nothing else is consulted.
namespace ReduceMotion {

// A manager's settings: reduced when Gtk/EnableAnimations is 0. Settings that could not be read
// ask for nothing.
bool fromXSettings(const std::optional<XSettings::Settings> &settings);

// kdeglobals' text: reduced when the [KDE] group's AnimationDurationFactor is 0.
bool fromKdeGlobals(const QByteArray &text);
// $configHome/kdeglobals through the bounded reader; false when it is missing or unreadable.
bool readKdeGlobals(const QString &configHome);

} // namespace ReduceMotion

// The setting followed live: the first look at the display and the file runs in the background
// (it costs round trips), then the manager's changes arrive on this object's (the main) thread.
// Until the first answer, motion is not reduced.
class ReduceMotionWatch final : public QObject
{
    Q_OBJECT

public:
    // `display` empty: $DISPLAY; `configHome` empty: the configuration home in force.
    explicit ReduceMotionWatch(const QByteArray &display = {}, const QString &configHome = {},
                               QObject *parent = nullptr);
    ~ReduceMotionWatch() override;

    bool isReady() const { return m_ready; }
    bool reduce() const { return m_reduce; }
    // Where the answer came from, for the log: "XSETTINGS", "kdeglobals" or "yok".
    QString source() const;

Q_SIGNALS:
    // The first answer, whatever it is.
    void ready();
    // reduce() changed.
    void reduceChanged(bool reduce);

private:
    void took(std::shared_ptr<X11XSettings> settings, bool kdeReduce);
    void managerChanged();
    void set(bool reduce);

    QString m_configHome;
    std::shared_ptr<X11XSettings> m_settings;
    bool m_ready = false;
    bool m_reduce = false;
    bool m_kdeReduce = false;
    quint64 m_kdeReads = 0; // the latest background read of the file wins
};
