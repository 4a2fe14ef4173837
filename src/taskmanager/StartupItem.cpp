#include "taskmanager/StartupItem.h"

#include "platform/EnumText.h"

namespace {

constexpr auto startupKindTexts = std::to_array<EnumText<StartupKind>>({
    {StartupKind::loginItem, u"Oturum öğesi"},
    {StartupKind::agent, u"Kullanıcı servisi"},
    {StartupKind::daemon, u"Sistem servisi"},
});

constexpr auto startupScopeRaw = std::to_array<EnumText<StartupScope>>({
    {StartupScope::userAgent, u"userAgent"},
    {StartupScope::systemAgent, u"systemAgent"},
    {StartupScope::systemDaemon, u"systemDaemon"},
    {StartupScope::appBundled, u"appBundled"},
    {StartupScope::legacyLoginItem, u"legacyLoginItem"},
});

constexpr auto startupScopeTitles = std::to_array<EnumText<StartupScope>>({
    {StartupScope::userAgent, u"Kullanıcı ajanı (~/.config/autostart, ~/.config/systemd/user)"},
    {StartupScope::systemAgent, u"Bütün kullanıcılar için ajan (/etc/xdg/autostart, /etc/systemd/user)"},
    {StartupScope::systemDaemon, u"Sistem servisi (/etc/systemd/system, yönetici)"},
    {StartupScope::appBundled, u"Uygulama paketinde, sistem tarafından kayıtlı (SMAppService)"},
    {StartupScope::legacyLoginItem, u"Oturum açılınca açılan uygulama"},
});

constexpr auto startupStateTexts = std::to_array<EnumText<StartupState>>({
    {StartupState::running, u"Çalışıyor"},
    {StartupState::loaded, u"Yüklü"},
    {StartupState::off, u"Kapalı"},
    {StartupState::disabled, u"Devre dışı"},
    {StartupState::unknown, u"Bilinmiyor"},
    {StartupState::notLoaded, u"Yüklenemedi"},
});

constexpr auto startupImpactTitles = std::to_array<EnumText<StartupImpact>>({
    {StartupImpact::none, u"Yok"},
    {StartupImpact::low, u"Düşük"},
    {StartupImpact::medium, u"Orta"},
    {StartupImpact::high, u"Yüksek"},
});

} // namespace

const QList<StartupKind> &StartupKinds::allCases()
{
    static const QList<StartupKind> cases = EnumTexts::values(startupKindTexts);
    return cases;
}

QString StartupKinds::rawValue(StartupKind kind)
{
    return EnumTexts::toText(startupKindTexts, kind);
}

std::optional<StartupKind> StartupKinds::fromRawValue(const QString &raw)
{
    return EnumTexts::fromText(startupKindTexts, raw);
}

const QList<StartupScope> &StartupScopes::allCases()
{
    static const QList<StartupScope> cases = EnumTexts::values(startupScopeRaw);
    return cases;
}

QString StartupScopes::rawValue(StartupScope scope)
{
    return EnumTexts::toText(startupScopeRaw, scope);
}

std::optional<StartupScope> StartupScopes::fromRawValue(const QString &raw)
{
    return EnumTexts::fromText(startupScopeRaw, raw);
}

QString StartupScopes::title(StartupScope scope)
{
    return EnumTexts::toText(startupScopeTitles, scope);
}

const QList<StartupState> &StartupStates::allCases()
{
    static const QList<StartupState> cases = EnumTexts::values(startupStateTexts);
    return cases;
}

QString StartupStates::rawValue(StartupState state)
{
    return EnumTexts::toText(startupStateTexts, state);
}

std::optional<StartupState> StartupStates::fromRawValue(const QString &raw)
{
    return EnumTexts::fromText(startupStateTexts, raw);
}

const QList<StartupImpact> &StartupImpacts::allCases()
{
    static const QList<StartupImpact> cases = EnumTexts::values(startupImpactTitles);
    return cases;
}

std::optional<StartupImpact> StartupImpacts::fromRawValue(int raw)
{
    if (raw < 0 || raw > 3)
        return std::nullopt;
    return StartupImpact(raw);
}

QString StartupImpacts::title(StartupImpact impact)
{
    return EnumTexts::toText(startupImpactTitles, impact);
}

QString StartupItem::id() const
{
    return StartupScopes::rawValue(scope) + u':' + label + u':' +
           plistPath.value_or(helperPath.value_or(QString()));
}
