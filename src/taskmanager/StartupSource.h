#pragma once

#include "app/CommandRunner.h"
#include "platform/Autostart.h"
#include "taskmanager/StartupItem.h"
#include "taskmanager/StartupRules.h"
#include "taskmanager/StartupScan.h"

#include <QList>
#include <QSet>
#include <QString>
#include <functional>
#include <optional>

class ProcessTable;
class StartupSource;

// What a source may ask the system on the store's queue: whose session it is, the process table,
// and how long a tool may take to answer a question or to make a switch.
struct StartupQueries
{
    quint32 uid = 0;
    ProcessTable *processes = nullptr;
    double printTimeout = 5;
    double switchTimeout = 8;
};

// What one scan hands each source: the folders, the file test, the details it collects, and
// what it may ask the system; and the items found so far, each key once.
class StartupSourceScan
{
public:
    StartupSourceScan(const StartupRoots &roots, const LaunchdDomain &gui, const LaunchdDomain &system,
                      StartupScan::Exists exists, StartupScan::Details *details,
                      const StartupQueries *queries = nullptr)
        : roots(roots), gui(gui), system(system), exists(std::move(exists)), details(details), queries(queries)
    {
    }

    const StartupRoots &roots;
    // launchd's two domains as given to a scan of files alone; a scan that may ask reads them anew.
    const LaunchdDomain &gui;
    const LaunchdDomain &system;
    const StartupScan::Exists exists;
    StartupScan::Details *const details;
    // The store's scan: what its sources may ask the system. Null: files alone are read.
    const StartupQueries *const queries;

    // Keeps the first item of each key, marked with the source now scanning.
    void append(const QString &key, StartupItem item);
    void setSource(const StartupSource *source) { m_source = source; }
    const QList<StartupItem> &items() const { return m_items; }

private:
    const StartupSource *m_source = nullptr;
    QList<StartupItem> m_items;
    QSet<QString> m_keys;
};

// One place things that start on their own come from: how its items are found and found
// running, whether and how one is switched, and how the page speaks of it. Sources keep no
// state; one instance of each serves every thread.
class StartupSource
{
public:
    virtual ~StartupSource() = default;

    // A short name of its own ("launchd", "autostart", "unit").
    virtual QString name() const = 0;

    // Adds what it finds, in discovery order.
    virtual void scan(StartupSourceScan &scan) const = 0;
    // Tells which of its items run, asking on the store's queue what it must; `items` are those of
    // this source that are neither switched off nor running already. Nothing by default: the scan
    // said it.
    virtual void findRunning(const QList<StartupItem *> &items, const StartupQueries &queries) const;

    // Whether its place lets the user switch it (the label and safe mode aside).
    virtual bool canSwitch(const StartupItem &item) const = 0;
    // The command lines a switch runs, in order; none where a file is written instead.
    virtual QList<StartupCommands::CommandLine> commands(const StartupItem &item, bool enable,
                                                         quint32 uid) const = 0;
    // Runs one of its command lines on the store's queue: the error, or nothing when the line did
    // what it asked. By default its first word runs as it stands, and only status 0 succeeds.
    virtual std::optional<QString> runCommand(const StartupItem &item, const StartupCommands::CommandLine &line,
                                              const StartupQueries &queries) const;
    // The file a switch writes, on the store's queue: the error, or nothing (also where none is
    // written).
    virtual std::optional<QString> writeSwitch(const StartupItem &item, bool enable,
                                               const Autostart::Folders &folders) const;
    // What the written file says now when it is not what the switch asked for (read back by the
    // rules that start it); nothing when it is, and where nothing is written.
    virtual std::optional<QString> readBack(const StartupItem &, bool, const Autostart::Folders &,
                                            const QStringList &) const
    {
        return std::nullopt;
    }
    // Whether a switch is made by a file of the user's rather than by commands.
    virtual bool switchesByFile() const { return false; }
    // Whether its programs carry a signature that names who made them. Nothing here signs a unit's
    // or a session entry's program, so an "unsigned" there would tell nothing.
    virtual bool signaturesNameDevelopers() const { return true; }
    // Whether switching off stops a running item now, not only its next start.
    virtual bool switchOffStops() const { return true; }
    // Whether a switch made now waits for the next login (nothing runs that could apply it).
    virtual bool switchWaitsForLogin() const { return false; }

    // Where the item lies and who registered it.
    virtual QString placeTitle(const StartupItem &item) const;
    // How it is switched when the session settings do not: nothing when they do.
    virtual std::optional<QString> switchedElsewhere() const { return std::nullopt; }
    // The detail line's word for an item whose run state is not known; nothing for none.
    virtual QString unknownText(const StartupItem &) const { return {}; }
    // The detail line's word for a file that could not be read.
    virtual QString unreadText() const = 0;
    // The confirmation's word for the file a switch keeps.
    virtual QString keptText() const = 0;

protected:
    // One run of a command line with `program` in its first word's place: the error (the line's
    // first words and what the tool said, else its status), or nothing when `succeeded` takes its
    // status.
    static std::optional<QString> runLine(const StartupCommands::CommandLine &line, const QString &program,
                                          const std::optional<CommandRunner::Environment> &environment,
                                          double timeout, const std::function<bool(int status)> &succeeded);
};

namespace StartupSources {

// Every source, in the order a scan reads them.
const QList<const StartupSource *> &all();
// The item's own source; launchd's for an item made without one (an old login item).
const StartupSource &of(const StartupItem &item);
// By name; launchd's for a name no source has.
const StartupSource &named(const QString &name);

} // namespace StartupSources
