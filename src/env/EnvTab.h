#pragma once

#include <QList>
#include <QString>
#include <optional>

// The tabs of the environment page.
enum class EnvTab
{
    user,
    system,
    current,
    sdk
};

namespace EnvTabs {

QList<EnvTab> all();
QString rawValue(EnvTab tab);
QString title(EnvTab tab);
std::optional<EnvTab> fromRawValue(const QString &raw);
// The tab after the first "--env-tab"; `user` when absent, last or unrecognised.
EnvTab fromArguments();

} // namespace EnvTabs

// What another component asks the page to open on, taken once by the next page created.
namespace EnvTabRequest {

void setPending(std::optional<EnvTab> tab);
std::optional<EnvTab> pending();
std::optional<EnvTab> take();
// The request when there is one, else the launch arguments.
EnvTab initialTab();
// "--env-path-editor" anywhere on the command line.
bool openPathEditor();

} // namespace EnvTabRequest
