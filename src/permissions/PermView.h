#pragma once

#include <QString>
#include <array>
#include <optional>

// The two ways the permissions page groups its list.
enum class PermView
{
    app,
    service
};

namespace PermViewInfo {
inline constexpr std::array<PermView, 2> allCases{PermView::app, PermView::service};
QString toString(PermView view);                        // "app", "service"
std::optional<PermView> fromString(const QString &raw); // exact, case-sensitive
QString title(PermView view);                           // "Uygulamaya göre", "İzne göre"
} // namespace PermViewInfo
