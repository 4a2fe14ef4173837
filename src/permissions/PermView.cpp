#include "permissions/PermView.h"

namespace PermViewInfo {

QString toString(PermView view)
{
    return view == PermView::service ? QStringLiteral("service") : QStringLiteral("app");
}

std::optional<PermView> fromString(const QString &raw)
{
    if (raw == QLatin1String("app"))
        return PermView::app;
    if (raw == QLatin1String("service"))
        return PermView::service;
    return std::nullopt;
}

QString title(PermView view)
{
    return view == PermView::service ? QStringLiteral("İzne göre") : QStringLiteral("Uygulamaya göre");
}

} // namespace PermViewInfo
