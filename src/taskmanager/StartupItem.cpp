#include "taskmanager/StartupItem.h"

#include <array>

namespace {

template <typename E, size_t N>
std::optional<E> startupCaseFor(const QString &raw,
                                const std::array<std::pair<E, const char16_t *>, N> &table)
{
    for (const auto &[value, text] : table)
        if (raw == QStringView(text))
            return value;
    return std::nullopt;
}

template <typename E, size_t N>
QString startupTextFor(E value, const std::array<std::pair<E, const char16_t *>, N> &table)
{
    for (const auto &[v, text] : table)
        if (v == value)
            return QString::fromUtf16(text);
    return {};
}

template <typename E, size_t N>
QList<E> startupCases(const std::array<std::pair<E, const char16_t *>, N> &table)
{
    QList<E> out;
    for (const auto &entry : table)
        out.append(entry.first);
    return out;
}

const std::array<std::pair<StartupKind, const char16_t *>, 3> startupKindTexts{{
    {StartupKind::loginItem, u"Oturum öğesi"},
    {StartupKind::agent, u"Arka plan ajanı"},
    {StartupKind::daemon, u"Sistem servisi"},
}};

const std::array<std::pair<StartupScope, const char16_t *>, 5> startupScopeRaw{{
    {StartupScope::userAgent, u"userAgent"},
    {StartupScope::systemAgent, u"systemAgent"},
    {StartupScope::systemDaemon, u"systemDaemon"},
    {StartupScope::appBundled, u"appBundled"},
    {StartupScope::legacyLoginItem, u"legacyLoginItem"},
}};

const std::array<std::pair<StartupScope, const char16_t *>, 5> startupScopeTitles{{
    {StartupScope::userAgent, u"Kullanıcı ajanı (~/.config/autostart, ~/.config/systemd/user)"},
    {StartupScope::systemAgent, u"Bütün kullanıcılar için ajan (/etc/xdg/autostart, /etc/systemd/user)"},
    {StartupScope::systemDaemon, u"Sistem servisi (/etc/systemd/system, yönetici)"},
    {StartupScope::appBundled, u"Uygulama paketinde, sistem tarafından kayıtlı (SMAppService)"},
    {StartupScope::legacyLoginItem, u"Oturum açılınca açılan uygulama"},
}};

const std::array<std::pair<StartupState, const char16_t *>, 4> startupStateTexts{{
    {StartupState::running, u"Çalışıyor"},
    {StartupState::loaded, u"Yüklü"},
    {StartupState::off, u"Kapalı"},
    {StartupState::disabled, u"Devre dışı"},
}};

const std::array<std::pair<StartupImpact, const char16_t *>, 4> startupImpactTitles{{
    {StartupImpact::none, u"Yok"},
    {StartupImpact::low, u"Düşük"},
    {StartupImpact::medium, u"Orta"},
    {StartupImpact::high, u"Yüksek"},
}};

} // namespace

const QList<StartupKind> &StartupKinds::allCases()
{
    static const QList<StartupKind> cases = startupCases(startupKindTexts);
    return cases;
}

QString StartupKinds::rawValue(StartupKind kind)
{
    return startupTextFor(kind, startupKindTexts);
}

std::optional<StartupKind> StartupKinds::fromRawValue(const QString &raw)
{
    return startupCaseFor(raw, startupKindTexts);
}

const QList<StartupScope> &StartupScopes::allCases()
{
    static const QList<StartupScope> cases = startupCases(startupScopeRaw);
    return cases;
}

QString StartupScopes::rawValue(StartupScope scope)
{
    return startupTextFor(scope, startupScopeRaw);
}

std::optional<StartupScope> StartupScopes::fromRawValue(const QString &raw)
{
    return startupCaseFor(raw, startupScopeRaw);
}

QString StartupScopes::title(StartupScope scope)
{
    return startupTextFor(scope, startupScopeTitles);
}

const QList<StartupState> &StartupStates::allCases()
{
    static const QList<StartupState> cases = startupCases(startupStateTexts);
    return cases;
}

QString StartupStates::rawValue(StartupState state)
{
    return startupTextFor(state, startupStateTexts);
}

std::optional<StartupState> StartupStates::fromRawValue(const QString &raw)
{
    return startupCaseFor(raw, startupStateTexts);
}

const QList<StartupImpact> &StartupImpacts::allCases()
{
    static const QList<StartupImpact> cases = startupCases(startupImpactTitles);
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
    return startupTextFor(impact, startupImpactTitles);
}

QString StartupItem::id() const
{
    return StartupScopes::rawValue(scope) + u':' + label + u':' +
           plistPath.value_or(helperPath.value_or(QString()));
}
