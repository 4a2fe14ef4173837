#pragma once

#include <QString>

namespace AppDisplayName {

// An application's name as the user reads it: the file manager's display name of its bundle
// with only a trailing ".app" taken off, so "My.apps Tool.app" reads "My.apps Tool". The one
// rule for every place that names an application (permissions, switcher, open-with, pinning).
QString fromBundleName(const QString &displayName);

} // namespace AppDisplayName
