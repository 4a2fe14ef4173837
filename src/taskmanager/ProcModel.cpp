#include "taskmanager/ProcModel.h"

#include "platform/AppActivation.h"
#include "platform/Dispatch.h"
#include "platform/FileSystem.h"
#include "platform/LaunchArgs.h"
#include "platform/ProcessTable.h"
#include "taskmanager/TaskManagerFlags.h"

#include <QCoreApplication>
#include <QDir>
#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace {

QString lastPathComponent(const QString &path)
{
    QString p = path;
    while (p.size() > 1 && p.endsWith(u'/'))
        p.chop(1);
    if (p == QStringLiteral("/"))
        return p;
    const qsizetype slash = p.lastIndexOf(u'/');
    return slash < 0 ? p : p.mid(slash + 1);
}

// The name of an executable file; the kernel's name of a program that runs from an anonymous
// memory file ("/memfd:x (deleted)") or from a file since removed.
QString executableName(const QString &path, const QString &kernelName)
{
    const QLatin1String deleted(" (deleted)");
    if (path.startsWith(QLatin1String("/memfd:")) || (path.endsWith(deleted) && !kernelName.isEmpty()))
        return kernelName;
    return lastPathComponent(path);
}

// An argument shortened to its last path component when it is an absolute path.
QString shortArgument(const QString &arg)
{
    return arg.startsWith(u'/') ? lastPathComponent(arg) : arg;
}

void placeTree(const ProcNode &node, QSet<qint32> &placed)
{
    placed.insert(node.id);
    for (const ProcNode &child : node.children)
        placeTree(child, placed);
}

QString printable(const QString &text)
{
    QString out = text;
    for (QChar &c : out)
        if (c.category() == QChar::Other_Control)
            c = u'?';
    return out;
}

} // namespace

// The tables of one sample, dropped when it ends.
struct ProcModel::Sample
{
    quint64 now = 0;
    std::vector<Raw> records;
    QHash<qint32, qsizetype> byPid; // index into `records`
    QHash<qint32, QList<qint32>> childrenOf;
    QHash<qint32, double> cpuPercent;
    QSet<qint32> placed;

    const Raw *raw(qint32 pid) const
    {
        const auto it = byPid.constFind(pid);
        return it == byPid.constEnd() ? nullptr : &records[size_t(*it)];
    }
};

const QStringList &ProcModel::systemPrefixes()
{
    static const QStringList prefixes{
        QStringLiteral("/System/"),        QStringLiteral("/usr/libexec/"),
        QStringLiteral("/usr/sbin/"),      QStringLiteral("/sbin/"),
        QStringLiteral("/Library/Apple/"), QStringLiteral("/Library/Developer/PrivateFrameworks/")};
    return prefixes;
}

ProcModel::ProcModel(ProcessTable &table, QObject *parent) : QObject(parent), m_table(&table)
{
    m_totalMemory = m_table->physicalMemory();
    m_me = m_table->currentUid();
    m_selfPID = m_table->currentPid();
    m_home = FileSystem::homeFolder();
    connect(m_table, &ProcessTable::lowPowerModeChanged, this, [this] {
        if (m_running)
            schedule();
    });
}

ProcModel::~ProcModel() = default;

int ProcModel::onlineCPUs() const
{
    return m_table->onlineCPUs();
}

double ProcModel::interval(bool foreground, bool lowPower)
{
    if (foreground)
        return lowPower ? 4 : 2;
    return lowPower ? 8 : 5;
}

quint64 ProcModel::roundMemory(quint64 bytes)
{
    const quint64 step = bytes < (1ULL << 30) ? 1048576ULL : 107374182ULL;
    return (bytes + step / 2) / step * step;
}

const ProcNode *ProcModel::find(qint32 pid, const QList<ProcNode> &trees)
{
    for (const ProcNode &tree : trees) {
        if (tree.id == pid)
            return &tree;
        if (const ProcNode *hit = find(pid, tree.children))
            return hit;
    }
    return nullptr;
}

QList<ProcNode> ProcModel::flatten(const ProcNode &node)
{
    QList<ProcNode> out;
    for (const ProcNode &child : node.children)
        out.append(flatten(child));
    out.append(node);
    return out;
}

QString ProcModel::label(const QStringList &args, const QString &name, DevKind kind)
{
    const QString lower = name.toLower();
    const QStringList rest = args.mid(1);
    auto firstPlain = [&rest]() -> std::optional<QString> {
        for (const QString &arg : rest)
            if (!arg.startsWith(u'-'))
                return arg;
        return std::nullopt;
    };
    if (kind == DevKind::python) {
        if (rest.isEmpty())
            return lower;
        const qsizetype m = rest.indexOf(QStringLiteral("-m"));
        if (m >= 0 && m + 1 < rest.size())
            return lower + QStringLiteral(" -m ") + rest.at(m + 1);
        const auto plain = firstPlain();
        return plain ? lower + u' ' + shortArgument(*plain) : lower;
    }
    if (kind == DevKind::java) {
        const qsizetype jar = rest.indexOf(QStringLiteral("-jar"));
        if (jar >= 0 && jar + 1 < rest.size())
            return QStringLiteral("java -jar ") + shortArgument(rest.at(jar + 1));
        static const QStringList withValue{QStringLiteral("-cp"),           QStringLiteral("-classpath"),
                                           QStringLiteral("--class-path"),  QStringLiteral("-p"),
                                           QStringLiteral("--module-path"), QStringLiteral("--add-opens"),
                                           QStringLiteral("--add-exports"), QStringLiteral("-m"),
                                           QStringLiteral("--module")};
        static const QHash<QString, QString> known{
            {QStringLiteral("org.gradle.launcher.daemon.bootstrap.GradleDaemon"),
             QStringLiteral("Gradle Daemon")},
            {QStringLiteral("org.gradle.wrapper.GradleWrapperMain"), QStringLiteral("Gradle")},
            {QStringLiteral("org.codehaus.plexus.classworlds.launcher.Launcher"), QStringLiteral("Maven")},
            {QStringLiteral("org.jetbrains.kotlin.daemon.KotlinCompileDaemon"),
             QStringLiteral("Kotlin Daemon")}};
        for (qsizetype i = 0; i < rest.size(); ++i) {
            const QString &arg = rest.at(i);
            if ((arg == QStringLiteral("-m") || arg == QStringLiteral("--module")) && i + 1 < rest.size())
                return QStringLiteral("java ") + rest.at(i + 1);
            if (withValue.contains(arg)) {
                ++i;
                continue;
            }
            if (arg.startsWith(u'-'))
                continue;
            if (const auto it = known.constFind(arg); it != known.constEnd())
                return *it;
            const qsizetype dot = arg.lastIndexOf(u'.');
            return QStringLiteral("java ") + (dot < 0 ? arg : arg.mid(dot + 1));
        }
        return QStringLiteral("java");
    }
    const auto plain = firstPlain();
    return plain ? lower + u' ' + shortArgument(*plain) : lower;
}

std::optional<QString> ProcModel::project(const std::optional<QString> &cwd, const QString &home)
{
    if (!cwd || *cwd == QStringLiteral("/") || *cwd == home)
        return std::nullopt;
    return lastPathComponent(*cwd);
}

// --- lifecycle ---

void ProcModel::setRunning(bool running)
{
    if (running == m_running)
        return;
    m_running = running;
    Q_EMIT runningChanged(running);
    if (running) {
        m_lastCPU.clear();
        m_apps.reset();
        observeApplications(true);
        sample();
        schedule();
    } else {
        m_timer.stop();
        observeApplications(false);
        m_apps.reset();
    }
}

void ProcModel::invalidateApps()
{
    m_apps.reset();
}

void ProcModel::setForeground(bool front)
{
    if (front == m_foreground)
        return;
    m_foreground = front;
    if (!m_running)
        return;
    if (front)
        sample();
    schedule();
}

void ProcModel::schedule()
{
    const double seconds = interval(m_foreground, m_table->lowPowerMode());
    if (seconds != m_interval) {
        m_interval = seconds;
        Q_EMIT intervalChanged(seconds);
    }
    // Replaces the running timer: a timer left behind would wake the program only to find it
    // had nothing to do.
    m_timer.start(seconds, [this] { tick(); });
}

void ProcModel::tick()
{
    sample();
    m_timer.start(m_interval, [this] { tick(); });
}

void ProcModel::refreshSoon()
{
    Dispatch::mainAfter(this, 0.8, [this] {
        if (m_running)
            sample();
    });
}

// --- details ---

std::shared_ptr<ProcModel::Meta> ProcModel::meta(qint32 pid, const Sample &sample)
{
    const Raw *raw = sample.raw(pid);
    if (!raw)
        return nullptr;
    if (auto existing = m_meta.value(pid))
        return existing;
    auto entry = std::make_shared<Meta>();
    entry->start = raw->start;
    entry->path = m_table->executablePath(pid);
    m_meta.insert(pid, entry);
    return entry;
}

void ProcModel::loadDetails(qint32 pid, Meta &meta)
{
    if (meta.argsLoaded)
        return;
    meta.argsLoaded = true;
    meta.args = m_table->arguments(pid);
    meta.cwd = m_table->workingDirectory(pid);
}

// Every process of every sample asks: the answer stays while its names do.
std::optional<DevKind> ProcModel::devKind(Meta &meta, const QString &name, const QString &kernelName)
{
    if (!meta.devChecked || meta.devName != name || meta.devKernelName != kernelName) {
        meta.devChecked = true;
        meta.devName = name;
        meta.devKernelName = kernelName;
        meta.dev = DevKinds::detect(name);
        if (!meta.dev)
            meta.dev = DevKinds::detect(kernelName);
    }
    return meta.dev;
}

// --- sampling ---

void ProcModel::rebuildApps()
{
    std::map<qint32, QString> apps = regularApplications();
    // This program counts as an application while it shows itself as one.
    if (AppActivation::current() == AppActivation::Policy::regular && !apps.count(m_selfPID)) {
        const QString name = QCoreApplication::applicationName();
        apps[m_selfPID] = name.isEmpty() ? QStringLiteral("Tessaran") : name;
    }
    m_apps = std::move(apps);
    m_appsPolicy = AppActivation::current();
}

void ProcModel::sample()
{
    Sample s;
    s.now = quint64(Dispatch::now() * 1e9);
    const quint64 elapsed = m_lastTime != 0 && s.now > m_lastTime ? s.now - m_lastTime : 0;
    m_lastTime = s.now;

    // This program turns into a regular application when a window opens, which the desktop does
    // not report as a launch: the list follows it at the next sample.
    if (!m_apps || m_appsPolicy != AppActivation::current())
        rebuildApps();
    m_table->beginSample();

    const QList<qint32> pids = m_table->allPids();
    s.records.reserve(size_t(pids.size()));
    for (qint32 pid : pids) {
        if (pid <= 0)
            continue;
        Raw raw;
        raw.pid = pid;
        std::optional<ProcessTable::FullInfo> full;
        if (!m_foreign.contains(pid))
            full = m_table->fullInfo(pid);
        if (full) {
            raw.ppid = full->ppid;
            raw.uid = full->uid;
            raw.start = full->startMicros;
            raw.name = full->name;
            raw.cpuNanos = full->cpuNanos;
            // Its own pages: a library or file many processes map is in memory once, and the
            // machine's "in use" leaves file pages to the cache.
            raw.memory = full->residentBytes - std::min(full->sharedBytes, full->residentBytes);
            raw.hasTask = true;
        } else {
            const auto brief = m_table->shortInfo(pid);
            if (!brief)
                continue;
            if (brief->uid != m_me)
                m_foreign.insert(pid);
            raw.ppid = brief->ppid;
            raw.uid = brief->uid;
            raw.name = brief->name;
        }
        s.records.push_back(std::move(raw));
    }

    QHash<qint32, quint64> cpuTimes;
    for (size_t i = 0; i < s.records.size(); ++i) {
        const Raw &r = s.records[i];
        s.byPid.insert(r.pid, qsizetype(i));
        s.childrenOf[r.ppid].append(r.pid);
        if (!r.hasTask)
            continue;
        cpuTimes.insert(r.pid, r.cpuNanos);
        const auto last = m_lastCPU.constFind(r.pid);
        if (last != m_lastCPU.constEnd() && elapsed > 0 && r.cpuNanos >= *last)
            s.cpuPercent.insert(r.pid, double(r.cpuNanos - *last) / double(elapsed) * 100.0);
    }
    m_lastCPU = std::move(cpuTimes);
    m_foreign.removeIf([&s](qint32 pid) { return !s.byPid.contains(pid); });
    m_meta.removeIf([&s](const QHash<qint32, std::shared_ptr<Meta>>::iterator &it) {
        const Raw *r = s.raw(it.key());
        return !r || r->start != it.value()->start;
    });

    ProcSnapshot next;
    for (const auto &[pid, name] : *m_apps) {
        Q_UNUSED(name);
        if (auto node = makeNode(s, pid, 0)) {
            placeTree(*node, s.placed);
            next.apps.append(std::move(*node));
        }
    }

    auto isSystemPath = [](const QString &path) {
        for (const QString &prefix : systemPrefixes())
            if (path.startsWith(prefix))
                return true;
        return false;
    };
    auto keptAsRoot = [&](const Raw &r) {
        if (r.uid != m_me || r.pid < 2 || s.placed.contains(r.pid))
            return false;
        const auto entry = meta(r.pid, s);
        return entry && entry->path && !isSystemPath(*entry->path);
    };
    for (const Raw &r : s.records) {
        if (!keptAsRoot(r))
            continue;
        // Shown inside its parent's tree when the parent is itself a root.
        if (const Raw *parent = s.raw(r.ppid); parent && parent != &r && keptAsRoot(*parent))
            continue;
        if (auto node = makeNode(s, r.pid, 0))
            next.background.append(std::move(*node));
    }

    for (ProcNode &tree : next.apps)
        tree.round();
    for (ProcNode &tree : next.background)
        tree.round();
    for (const Raw &r : s.records)
        if (r.uid == m_me)
            ++next.processCount;
    for (double percent : std::as_const(s.cpuPercent))
        next.totalCPU += percent;

    m_lastRecords = std::move(s.records);
    if (!(next == m_snapshot)) {
        m_snapshot = std::move(next);
        Q_EMIT snapshotChanged();
    }

    const quint64 used = m_table->usedMemory();
    if (used / 10'000'000 != m_usedMemory / 10'000'000) {
        m_usedMemory = used;
        Q_EMIT usedMemoryChanged(used);
    }
}

std::optional<ProcNode> ProcModel::makeNode(Sample &s, qint32 pid, int depth)
{
    const Raw *found = s.raw(pid);
    if (!found || depth > 39)
        return std::nullopt;
    const Raw r = *found;
    const std::shared_ptr<Meta> m = meta(pid, s);

    ProcNode node;
    node.id = pid;
    node.start = r.start;
    node.name = m && m->path ? executableName(*m->path, r.name) : r.name;
    // Executables named after a version ("2.1.3") say little, nor does the name the kernel gives
    // a program started from an anonymous memory file ("memfd:sealed-91"): their first argument
    // says more.
    const bool memfdName = m && m->path && m->path->startsWith(QLatin1String("/memfd:")) &&
                           node.name.startsWith(QLatin1String("memfd:"));
    if (!node.name.isEmpty() && (node.name.at(0).isNumber() || memfdName) && m) {
        loadDetails(pid, *m);
        if (m->args && !m->args->isEmpty()) {
            if (const QString program = lastPathComponent(m->args->first()); !program.isEmpty())
                node.name = program;
        }
    }

    if (const auto app = m_apps->find(pid); app != m_apps->end()) {
        node.kind = ProcNode::Kind::makeApp();
        node.name = app->second;
    } else if (m && m->path && m->path->contains(QStringLiteral(".app/"))) {
        const qsizetype at = m->path->lastIndexOf(QStringLiteral(".app/"));
        node.kind = ProcNode::Kind::makeBundle(m->path->left(at) + QStringLiteral(".app"));
    }

    const bool mine = r.uid == m_me;
    if (m && mine && node.kind.type != ProcNode::Kind::Type::app) {
        if (const auto tool = devKind(*m, node.name, r.name)) {
            node.kind = ProcNode::Kind::makeDev(*tool);
            loadDetails(pid, *m);
            if (m->args)
                node.name = label(*m->args, node.name, *tool);
            node.project = project(m->cwd, m_home);
        }
    }

    const bool isDev = node.kind.type == ProcNode::Kind::Type::dev;
    if (m && mine && (isDev || depth == 0) && (m->portsAt == 0 || s.now - m->portsAt > portsTTL)) {
        m->ports = m_table->listeningPorts(pid);
        m->portsAt = s.now;
    }

    for (qint32 child : s.childrenOf.value(pid)) {
        if (child == pid)
            continue;
        if (auto made = makeNode(s, child, depth + 1))
            node.children.append(std::move(*made));
    }

    node.cpu = s.cpuPercent.value(pid, 0);
    node.memory = r.memory;
    for (const ProcNode &child : std::as_const(node.children)) {
        node.cpu += child.cpu;
        node.memory += child.memory;
    }
    if (m && m->argsLoaded) {
        if (m->args)
            node.command = m->args->join(u' ');
        node.cwd = m->cwd;
    }
    if (m && mine)
        node.ports = m->ports;
    node.isProtected = pid < 2 || pid == m_selfPID || !mine;
    return node;
}

// --- lookups and ending ---

std::optional<ProcNode> ProcModel::node(qint32 pid) const
{
    if (const ProcNode *hit = find(pid, m_snapshot.apps))
        return *hit;
    if (const ProcNode *hit = find(pid, m_snapshot.background))
        return *hit;
    return std::nullopt;
}

bool ProcModel::canEnd(qint32 pid) const
{
    const auto n = node(pid);
    return n && !n->isProtected;
}

void ProcModel::signalProcess(const ProcNode &node)
{
    // Only the process this entry was made for: the detail entry carries its start time.
    const auto entry = m_meta.value(node.id);
    if (!entry || entry->start != node.start)
        return;
    m_table->terminate(node.id, node.start);
}

// --- "--taskmgr-print" ---

QStringList ProcModel::printLines() const
{
    QStringList lines;
    const QChar tab = u'\t';
    // A program from an anonymous memory file goes by the name the window gives it, not the
    // kernel's "memfd:…".
    QHash<qint32, QString> shownNames;
    std::function<void(const ProcNode &)> collect = [&](const ProcNode &n) {
        shownNames.insert(n.id, n.name);
        for (const ProcNode &child : n.children)
            collect(child);
    };
    for (const ProcNode &tree : m_snapshot.apps)
        collect(tree);
    for (const ProcNode &tree : m_snapshot.background)
        collect(tree);
    for (const Raw &r : m_lastRecords) {
        const QString name =
            r.name.startsWith(QLatin1String("memfd:")) ? shownNames.value(r.pid, r.name) : r.name;
        lines << QStringLiteral("proc") + tab + QString::number(r.pid) + tab + QString::number(r.ppid) + tab +
                     QString::number(r.uid) + tab + printable(name);
    }
    std::function<void(const ProcNode &, const QString &, int)> walk = [&](const ProcNode &n,
                                                                           const QString &group, int depth) {
        QStringList ports;
        for (quint16 port : n.ports)
            ports << QString::number(port);
        lines << QStringLiteral("node") + tab + group + tab + QString::number(depth) + tab +
                     QString::number(n.id) + tab + n.kind.debugName() + tab + QString::number(n.cpu, 'f', 1) +
                     tab + QString::number(n.memory) + tab +
                     (ports.isEmpty() ? QStringLiteral("-") : ports.join(u',')) + tab +
                     printable(n.project.value_or(QStringLiteral("-"))) + tab + printable(n.name);
        for (const ProcNode &child : n.children)
            walk(child, group, depth + 1);
    };
    for (const ProcNode &tree : m_snapshot.apps)
        walk(tree, QStringLiteral("apps"), 1);
    for (const ProcNode &tree : m_snapshot.background)
        walk(tree, QStringLiteral("bg"), 1);
    lines << QStringLiteral("total") + tab + QString::number(m_snapshot.processCount) + tab +
                 QString::number(m_snapshot.totalCPU, 'f', 1) + tab + QString::number(m_usedMemory) + tab +
                 QString::number(m_totalMemory);
    return lines;
}

void ProcModel::runPrintIfRequested()
{
    if (!LaunchArgs::has(TaskManagerFlags::print))
        return;
    sample();
    Dispatch::mainAfter(this, 1.0, [this] {
        sample();
        const QByteArray out = printLines().join(u'\n').toUtf8() + '\n';
        std::fwrite(out.constData(), 1, size_t(out.size()), stdout);
        std::fflush(stdout);
        std::exit(0);
    });
}
