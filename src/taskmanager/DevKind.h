#pragma once

#include <QColor>
#include <QList>
#include <QString>
#include <optional>

// Runtimes of developer tools; the process table badges such processes.
enum class DevKind
{
    java,
    node,
    python,
    ruby,
    go,
    deno,
    bun,
    docker,
    php,
    dotnet,
    rust
};

namespace DevKinds {

const QList<DevKind> &allCases();
QString rawValue(DevKind kind);
std::optional<DevKind> fromRawValue(const QString &raw);
QString badge(DevKind kind);
QColor color(DevKind kind);
// The kind of an executable name: "python3.11", "node-18", "gradle" and "Ruby" are tools;
// "go1.22" and "nodemon" are not.
std::optional<DevKind> detect(const QString &name);

} // namespace DevKinds
