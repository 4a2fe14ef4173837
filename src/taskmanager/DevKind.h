#pragma once

#include <QList>
#include <QString>
#include <array>
#include <optional>

class QColor;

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
// The badge's colour, as red, green and blue from 0 to 1; as a colour in views/DevKindColor.cpp.
std::array<double, 3> rgb(DevKind kind);
QColor color(DevKind kind);
// The kind of an executable name: "python3.11", "node-18", "gradle" and "Ruby" are tools;
// "go1.22" and "nodemon" are not.
std::optional<DevKind> detect(const QString &name);

} // namespace DevKinds
