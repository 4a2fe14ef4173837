#pragma once

#include "taskmanager/DevKind.h"

#include <QList>
#include <QString>
#include <optional>

// One node of the process tree: a process with its whole subtree, CPU and memory summed over it.
struct ProcNode
{
    // What a node stands for.
    struct Kind
    {
        enum class Type
        {
            dev,
            bundle,
            app,
            process
        };
        Type type = Type::process;
        DevKind dev = DevKind::java; // for `dev`
        QString bundlePath;          // for `bundle`: the enclosing ".app"

        static Kind makeDev(DevKind kind) { return {Type::dev, kind, {}}; }
        static Kind makeBundle(const QString &path) { return {Type::bundle, DevKind::java, path}; }
        static Kind makeApp() { return {Type::app, DevKind::java, {}}; }
        static Kind makeProcess() { return {}; }

        bool operator==(const Kind &other) const;
        // "app", "bundle", "process", "dev:" + the tool's raw value.
        QString debugName() const;
    };

    qint32 id = 0;
    QString name;
    std::optional<QString> project;
    std::optional<QString> command;
    std::optional<QString> cwd;
    Kind kind;
    double cpu = 0;     // percent of one core, node and descendants
    quint64 memory = 0; // own resident bytes (files and shared memory left out), node and descendants
    QList<quint16> ports;
    bool isProtected = false;
    QList<ProcNode> children;
    // Start of the process in µs since 1970 (0 when unknown): with the id it names exactly one
    // process, so an end request never reaches a later process that took the id.
    quint64 start = 0;

    int descendantCount() const;
    ProcNode rounded() const;
    // As rounded(), in place: a freshly made tree is not copied once more.
    void round();

    bool operator==(const ProcNode &other) const;
    bool operator!=(const ProcNode &other) const { return !(*this == other); }
};

// One published sample.
struct ProcSnapshot
{
    QList<ProcNode> apps;
    QList<ProcNode> background;
    int processCount = 0;
    double totalCPU = 0;

    bool operator==(const ProcSnapshot &other) const;
};
