#include "shared/NewFileDetection.h"

#include <QHash>

namespace NewFileDetection {

QList<DetectedType> detect(const QList<NewFileType> &types, const std::function<bool(const QString &)> &isInstalled)
{
    QHash<QString, bool> answers;
    QList<DetectedType> result;
    result.reserve(types.size());
    for (const NewFileType &type : types) {
        DetectedType detected{type, std::nullopt, type.apps.isEmpty()};
        for (const AppRef &app : type.apps) {
            auto it = answers.find(app.bundleID);
            if (it == answers.end())
                it = answers.insert(app.bundleID, isInstalled(app.bundleID));
            if (*it) {
                detected.app = app.name;
                detected.available = true;
                break;
            }
        }
        result.append(detected);
    }
    return result;
}

} // namespace NewFileDetection
