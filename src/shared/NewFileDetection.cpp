#include "shared/NewFileDetection.h"

#include <QHash>

namespace NewFileDetection {

QList<DetectedType> detect(const QList<NewFileType> &types, const std::function<bool(const QString &)> &isInstalled,
                           const Opener &opener)
{
    QHash<QString, bool> answers;
    QList<DetectedType> result;
    result.reserve(types.size());
    for (const NewFileType &type : types) {
        DetectedType detected{type, std::nullopt, type.apps.isEmpty()};
        const auto installed = [&](const AppRef &app) {
            for (const QString &id : app.ids()) {
                auto it = answers.find(id);
                if (it == answers.end())
                    it = answers.insert(id, isInstalled(id));
                if (*it)
                    return true;
            }
            return false;
        };
        for (const AppRef &app : type.apps) {
            if (installed(app)) {
                detected.app = app.name;
                detected.available = true;
                break;
            }
        }
        if (!detected.available && opener && type.ext &&
            (type.group == NewFileGroup::office || type.group == NewFileGroup::code)) {
            if (std::optional<QString> name = opener(*type.ext, type.group)) {
                detected.app = std::move(name);
                detected.available = true;
            }
        }
        if (!detected.available && type.content.kind == NewFileContent::Kind::iwork)
            continue;
        result.append(detected);
    }
    return result;
}

} // namespace NewFileDetection
