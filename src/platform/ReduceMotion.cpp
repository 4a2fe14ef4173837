#include "platform/ReduceMotion.h"

#include "platform/AppPaths.h"
#include "platform/Dispatch.h"
#include "platform/IniText.h"
#include "platform/SettingsFile.h"
#include "platform/x11/X11XSettings.h"

#include <QCoreApplication>
#include <QPointer>
#include <QThread>

namespace {

// kdeglobals is a few kilobytes; a file far larger is not KDE's.
constexpr qint64 kKdeGlobalsLimit = 1024 * 1024;

} // namespace

namespace ReduceMotion {

bool fromXSettings(const std::optional<XSettings::Settings> &settings)
{
    return settings && XSettings::integer(*settings, QByteArrayLiteral("Gtk/EnableAnimations")) == 0;
}

bool fromKdeGlobals(const QByteArray &text)
{
    const std::optional<QString> factor =
        IniText::lastValue(text, QStringLiteral("KDE"), QStringLiteral("AnimationDurationFactor"));
    if (!factor)
        return false;
    bool ok = false;
    const double value = factor->toDouble(&ok);
    return ok && value == 0.0;
}

bool readKdeGlobals(const QString &configHome)
{
    if (configHome.isEmpty())
        return false;
    const SettingsFile::ReadResult file = SettingsFile::readBounded(
        configHome + QStringLiteral("/kdeglobals"), kKdeGlobalsLimit, SettingsFile::Links::follow);
    return file.state == SettingsFile::State::read && fromKdeGlobals(file.bytes);
}

} // namespace ReduceMotion

ReduceMotionWatch::ReduceMotionWatch(const QByteArray &display, const QString &configHome, QObject *parent)
    : QObject(parent), m_configHome(configHome.isEmpty() ? AppPaths::configHome() : configHome)
{
    const QPointer<QObject> guard(this);
    QThread *home = thread();
    const QString kdeHome = m_configHome;
    Dispatch::globalAsync([guard, home, display, kdeHome] {
        std::shared_ptr<X11XSettings> settings(X11XSettings::open(display));
        if (settings)
            settings->moveToThread(home);
        const bool kdeReduce =
            (!settings || !settings->hasManager()) && ReduceMotion::readKdeGlobals(kdeHome);
        Dispatch::mainAsync(guard, [guard, settings, kdeReduce] {
            if (auto *watch = qobject_cast<ReduceMotionWatch *>(guard.data()))
                watch->took(settings, kdeReduce);
        });
    });
}

ReduceMotionWatch::~ReduceMotionWatch() = default;

QString ReduceMotionWatch::source() const
{
    if (m_settings && m_settings->hasManager())
        return QStringLiteral("XSETTINGS");
    return m_kdeReduce ? QStringLiteral("kdeglobals") : QStringLiteral("yok");
}

void ReduceMotionWatch::took(std::shared_ptr<X11XSettings> settings, bool kdeReduce)
{
    m_settings = std::move(settings);
    m_kdeReduce = kdeReduce;
    if (m_settings) {
        connect(m_settings.get(), &X11XSettings::changed, this, &ReduceMotionWatch::managerChanged);
        m_settings->watch();
    }
    const bool manager = m_settings && m_settings->hasManager();
    const bool reduce = manager ? ReduceMotion::fromXSettings(m_settings->settings()) : m_kdeReduce;
    m_ready = true;
    set(reduce);
    Q_EMIT ready();
}

void ReduceMotionWatch::managerChanged()
{
    if (m_settings->hasManager()) {
        set(ReduceMotion::fromXSettings(m_settings->settings()));
        return;
    }
    // The manager went away: the file speaks again, read in the background.
    const quint64 read = ++m_kdeReads;
    const QPointer<QObject> guard(this);
    const QString kdeHome = m_configHome;
    Dispatch::globalAsync([guard, read, kdeHome] {
        const bool kdeReduce = ReduceMotion::readKdeGlobals(kdeHome);
        Dispatch::mainAsync(guard, [guard, read, kdeReduce] {
            auto *watch = qobject_cast<ReduceMotionWatch *>(guard.data());
            if (!watch || read != watch->m_kdeReads || watch->m_settings->hasManager())
                return;
            watch->m_kdeReduce = kdeReduce;
            watch->set(kdeReduce);
        });
    });
}

void ReduceMotionWatch::set(bool reduce)
{
    if (reduce == m_reduce)
        return;
    m_reduce = reduce;
    Q_EMIT reduceChanged(reduce);
}
