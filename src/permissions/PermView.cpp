#include "permissions/PermView.h"

#include "platform/EnumText.h"

namespace {

constexpr auto kPermViewNames = std::to_array<EnumText<PermView>>({
    {PermView::app, u"app"},
    {PermView::service, u"service"},
});

constexpr auto kPermViewTitles = std::to_array<EnumText<PermView>>({
    {PermView::app, u"Uygulamaya göre"},
    {PermView::service, u"İzne göre"},
});

} // namespace

namespace PermViewInfo {

QString toString(PermView view)
{
    return EnumTexts::toText(kPermViewNames, view);
}

std::optional<PermView> fromString(const QString &raw)
{
    return EnumTexts::fromText(kPermViewNames, raw);
}

QString title(PermView view)
{
    return EnumTexts::toText(kPermViewTitles, view);
}

} // namespace PermViewInfo
