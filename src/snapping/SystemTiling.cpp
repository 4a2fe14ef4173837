#include "snapping/SystemTiling.h"

#include "shared/ProductName.h"
#include "snapping/SnapTexts.h"

namespace SystemTiling {

namespace {

std::function<std::optional<Competitor>()> &stForTests()
{
    static std::function<std::optional<Competitor>()> answer;
    return answer;
}

// How each warning ends: the other way out, switching off our own drag to the edge.
QString stOrTurnOffOurs()
{
    return QStringLiteral("ya da ") + ProductName::genitive() + QStringLiteral(" “") +
           SnapTexts::dragToEdge() + QStringLiteral("” seçeneğini kapatın.");
}

} // namespace

std::optional<Competitor> competitor(const KnownWindowManager::Places &places)
{
    const KnownWindowManager *known = KnownWindowManager::named(places.name);
    std::optional<Competitor> found = known ? known->edgeTiling(places) : std::nullopt;
    if (found)
        found->explanation += u' ' + stOrTurnOffOurs();
    return found;
}

std::optional<Competitor> competitor()
{
    if (stForTests())
        return stForTests()();
    const std::optional<KnownWindowManager::Places> places = KnownWindowManager::running();
    return places ? competitor(*places) : std::nullopt;
}

void setForTests(std::function<std::optional<Competitor>()> answer)
{
    stForTests() = std::move(answer);
}

} // namespace SystemTiling
