#pragma once

#include "app/ModuleDescriptor.h"

#include <QMap>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

class ShortcutStore;

// The application's central state: the module switches (stored in AppPrefs::enabledModules), the
// page shown in the main window, and apply(), the one place that starts and stops the module
// services and registers the global hot keys. The services themselves belong to whoever wires
// the modules, which hands in the modules' descriptors with their calls. Main thread only.
class AppState : public QObject
{
    Q_OBJECT

public:
    // Asks `shortcuts` for the hot keys and answers its questions (which module is on, the
    // re-apply after a change). Reads the switches and the launch flags.
    explicit AppState(ShortcutStore &shortcuts, QObject *parent = nullptr);
    ~AppState() override;

    ShortcutStore &shortcuts() const { return m_shortcuts; }

    const QMap<QString, bool> &enabled() const { return m_enabled; }
    // Stores the whole dictionary under "enabledModules", then applies.
    void setEnabled(const QMap<QString, bool> &enabled);
    // One switch: a copy of `enabled` with the id set, written back through setEnabled().
    void setModuleEnabled(const QString &id, bool on);

    const QString &selected() const { return m_selected; }
    void setSelected(const QString &page);

    // The user's switch, else the module's default.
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

    // The modules this state switches and drives, in the order apply() drives their services;
    // the shell hands in its list (ModuleList::inServiceOrder()), tests their own. Without them
    // no module is on by default and apply() does nothing.
    const QList<ModuleDescriptor> &modules() const { return m_modules; }
    void setModules(QList<ModuleDescriptor> modules);
    const ModuleDescriptor *module(const QString &id) const;

    // The "--print-shortcuts" lines: status word, glyphs and id of each active shortcut, by id.
    QStringList shortcutListing() const;

Q_SIGNALS:
    void enabledChanged();
    void selectedChanged(const QString &page);

private:
    void readSwitches();

    ShortcutStore &m_shortcuts;
    QMap<QString, bool> m_enabled;
    QString m_selected;
    QList<ModuleDescriptor> m_modules;
};
