#pragma once

#include <QMap>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

class ShortcutStore;

// The application's central state: the module switches (stored under "enabledModules"), the
// page shown in the main window, and apply(), the one place that starts and stops the module
// services and registers the global hot keys. The services themselves belong to whoever wires
// the modules, which hands their calls in. Main thread only.
class AppState : public QObject
{
    Q_OBJECT

public:
    static inline const QString enabledKey = QStringLiteral("enabledModules");

    // The calls apply() makes into the module services; one left empty is not made. Tests
    // install recorders.
    struct ServiceCalls
    {
        std::function<void(bool)> redQuitSetEnabled;
        std::function<void(bool)> mouseSetWanted;
        std::function<void(bool)> winKeysSetWanted;
        std::function<void(bool)> contextMenuSetMenuEnabled;
        std::function<void(bool)> contextMenuSetFilesAvailable;
        std::function<void()> filesCloseAll;
        std::function<void()> filesOpenNew;
        // With the snapping shortcut's id, e.g. "snap.leftHalf".
        std::function<void(const QString &)> snapPerform;
        std::function<void(bool, QSet<QString> &)> altTabApply;
        std::function<void(bool)> snapSetRunning;
        std::function<void()> snapShowPreviewDemo;
    };

    // `shortcuts` nullptr: ShortcutStore::shared(). Reads the switches and the launch flags.
    explicit AppState(ShortcutStore *shortcuts = nullptr, QObject *parent = nullptr);
    ~AppState() override;

    static AppState &shared();

    // Modules on unless switched off.
    static const QSet<QString> &defaultOnModules();

    const QMap<QString, bool> &enabled() const { return m_enabled; }
    // Stores the whole dictionary under "enabledModules", then applies.
    void setEnabled(const QMap<QString, bool> &enabled);
    // One switch: a copy of `enabled` with the id set, written back through setEnabled().
    void setModuleEnabled(const QString &id, bool on);

    const QString &selected() const { return m_selected; }
    void setSelected(const QString &page);

    bool isSwitchedOn(const QString &id) const;
    bool isEnabled(const QString &id) const;

    // Opens a new main window; installed by the main window's content when it is shown.
    std::function<void()> openMain;
    // Brings the main window forward (activation policy, a visible main window to the front,
    // else openMain); installed by the widget layer. Without it showMain() calls openMain.
    std::function<void()> presentMain;

    // Shows the main window, on `page` when given.
    void showMain(const std::optional<QString> &page = std::nullopt);

    void apply();

    const ServiceCalls &serviceCalls() const { return m_calls; }
    void setServiceCalls(ServiceCalls calls);

    // The "--print-shortcuts" lines: status word, glyphs and id of each active shortcut, by id.
    QStringList shortcutListing() const;

Q_SIGNALS:
    void enabledChanged();
    void selectedChanged(const QString &page);

private:
    ShortcutStore &shortcuts() const;
    void readSwitches();

    ShortcutStore *m_shortcuts;
    QMap<QString, bool> m_enabled;
    QString m_selected;
    ServiceCalls m_calls;
};
