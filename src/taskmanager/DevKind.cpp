#include "taskmanager/DevKind.h"

#include <array>

namespace {

struct DevKindRow
{
    DevKind kind;
    const char *raw;
    const char *badge;
    double r, g, b;
};

constexpr std::array<DevKindRow, 11> devKindRows{{
    {DevKind::java, "java", "Jv", 0.91, 0.45, 0.13},
    {DevKind::node, "node", "JS", 0.27, 0.62, 0.27},
    {DevKind::python, "python", "Py", 0.22, 0.46, 0.75},
    {DevKind::ruby, "ruby", "Rb", 0.80, 0.15, 0.16},
    {DevKind::go, "go", "Go", 0.00, 0.64, 0.80},
    {DevKind::deno, "deno", "Dn", 0.20, 0.20, 0.22},
    {DevKind::bun, "bun", "Bn", 0.85, 0.62, 0.40},
    {DevKind::docker, "docker", "Dk", 0.11, 0.56, 0.93},
    {DevKind::php, "php", "Php", 0.47, 0.48, 0.70},
    {DevKind::dotnet, "dotnet", ".N", 0.36, 0.18, 0.57},
    {DevKind::rust, "rust", "Rs", 0.62, 0.32, 0.20},
}};

const DevKindRow &devKindRow(DevKind kind)
{
    return devKindRows[size_t(kind)];
}

struct ToolName
{
    const char *name;
    DevKind kind;
};

// Searched in this order; the first entry that matches wins.
constexpr std::array<ToolName, 25> devToolNames{{
    {"java", DevKind::java},         {"gradle", DevKind::java},    {"mvn", DevKind::java},
    {"kotlin", DevKind::java},       {"node", DevKind::node},      {"npm", DevKind::node},
    {"npx", DevKind::node},          {"yarn", DevKind::node},      {"pnpm", DevKind::node},
    {"python", DevKind::python},     {"uvicorn", DevKind::python}, {"gunicorn", DevKind::python},
    {"pip", DevKind::python},        {"ruby", DevKind::ruby},      {"rails", DevKind::ruby},
    {"bundle", DevKind::ruby},       {"puma", DevKind::ruby},      {"go", DevKind::go},
    {"deno", DevKind::deno},         {"bun", DevKind::bun},        {"docker", DevKind::docker},
    {"com.docker", DevKind::docker}, {"php", DevKind::php},        {"dotnet", DevKind::dotnet},
    {"cargo", DevKind::rust},
}};

// Runs for every process of every sample: compares in place, without building strings.
bool matchesTool(QStringView lower, QLatin1StringView tool)
{
    if (!lower.startsWith(tool))
        return false;
    if (lower.size() == tool.size())
        return true;
    const QChar next = lower.at(tool.size());
    if (next == u'.' || next == u'-')
        return true;
    if (tool.size() < 3)
        return false;
    for (qsizetype i = tool.size(); i < lower.size(); ++i)
        if (!lower.at(i).isNumber() && lower.at(i) != u'.')
            return false;
    return true;
}

} // namespace

namespace DevKinds {

const QList<DevKind> &allCases()
{
    static const QList<DevKind> cases = [] {
        QList<DevKind> all;
        for (const DevKindRow &row : devKindRows)
            all.append(row.kind);
        return all;
    }();
    return cases;
}

QString rawValue(DevKind kind)
{
    return QString::fromLatin1(devKindRow(kind).raw);
}

std::optional<DevKind> fromRawValue(const QString &raw)
{
    for (const DevKindRow &row : devKindRows)
        if (raw == QLatin1String(row.raw))
            return row.kind;
    return std::nullopt;
}

QString badge(DevKind kind)
{
    return QString::fromLatin1(devKindRow(kind).badge);
}

std::array<double, 3> rgb(DevKind kind)
{
    const DevKindRow &row = devKindRow(kind);
    return {row.r, row.g, row.b};
}

std::optional<DevKind> detect(const QString &name)
{
    const QString lower = name.toLower();
    for (const ToolName &tool : devToolNames)
        if (matchesTool(lower, QLatin1StringView(tool.name)))
            return tool.kind;
    return std::nullopt;
}

} // namespace DevKinds
