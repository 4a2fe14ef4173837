#include "doctor/DoctorCheck.h"

#include "platform/EnumText.h"

namespace DoctorStatuses {

std::optional<DoctorStatus> fromRaw(int raw)
{
    if (raw < 0 || raw > 4)
        return std::nullopt;
    return static_cast<DoctorStatus>(raw);
}

QString title(DoctorStatus status)
{
    switch (status) {
    case DoctorStatus::problem:
        return QStringLiteral("Sorun");
    case DoctorStatus::warning:
        return QStringLiteral("Uyarı");
    case DoctorStatus::ok:
        return QStringLiteral("İyi");
    case DoctorStatus::info:
        return QStringLiteral("Bilgi");
    case DoctorStatus::pending:
        return QStringLiteral("Bakılıyor");
    }
    return {};
}

QString glyph(DoctorStatus status)
{
    switch (status) {
    case DoctorStatus::problem:
        return QStringLiteral("\u274C");
    case DoctorStatus::warning:
        return QStringLiteral("\u26A0\uFE0F");
    case DoctorStatus::ok:
        return QStringLiteral("\u2705");
    case DoctorStatus::info:
        return QStringLiteral("\u2796");
    case DoctorStatus::pending:
        return QStringLiteral("\u2026");
    }
    return {};
}

} // namespace DoctorStatuses

namespace {

constexpr auto kDoctorLinkNames = std::to_array<EnumText<DoctorLink>>({
    {DoctorLink::envvars, u"envvars"},
    {DoctorLink::sdk, u"sdk"},
    {DoctorLink::programs, u"programs"},
});

constexpr auto kDoctorLinkTitles = std::to_array<EnumText<DoctorLink>>({
    {DoctorLink::envvars, u"Ortam Değişkenleri"},
    {DoctorLink::sdk, u"SDK Sürümleri"},
    {DoctorLink::programs, u"Programlar"},
});

} // namespace

namespace DoctorLinks {

std::optional<DoctorLink> fromRaw(const QString &raw)
{
    return EnumTexts::fromText(kDoctorLinkNames, raw);
}

QString raw(DoctorLink link)
{
    return EnumTexts::toText(kDoctorLinkNames, link);
}

QString title(DoctorLink link)
{
    return EnumTexts::toText(kDoctorLinkTitles, link);
}

} // namespace DoctorLinks

DoctorCheck::DoctorCheck(QString id, QString title, QString symbol)
    : id(std::move(id)), title(std::move(title)), symbol(std::move(symbol)),
      summary(QStringLiteral("Bakılıyor\u2026"))
{
}

DoctorCheck::DoctorCheck(QString id, QString title, QString symbol, DoctorStatus status, QString summary,
                         QString why, QStringList details, QStringList fixes, std::optional<DoctorLink> link)
    : id(std::move(id)), title(std::move(title)), symbol(std::move(symbol)), status(status),
      summary(std::move(summary)), why(std::move(why)), details(std::move(details)), fixes(std::move(fixes)),
      link(link)
{
}

namespace DoctorCatalog {

const QList<Row> &all()
{
    static const QList<Row> rows{
        {QStringLiteral("xcode"), QStringLiteral("Xcode Komut Satırı Araçları"), QStringLiteral("hammer"),
         Where::macOnly},
        {QStringLiteral("toolchain"), QStringLiteral("Derleme araçları"), QStringLiteral("hammer"), Where::otherOnly},
        {QStringLiteral("license"), QStringLiteral("Xcode lisansı"), QStringLiteral("doc.text"), Where::macOnly},
        {QStringLiteral("brew"), QStringLiteral("Homebrew"), QStringLiteral("mug")},
        {QStringLiteral("rosetta"), QStringLiteral("Rosetta 2"), QStringLiteral("cpu"), Where::macOnly},
        {QStringLiteral("shell"), QStringLiteral("Kabuk"), QStringLiteral("terminal")},
        {QStringLiteral("path"), QStringLiteral("PATH"),
         QStringLiteral("point.topleft.down.to.point.bottomright.curvepath")},
        {QStringLiteral("git"), QStringLiteral("Git"), QStringLiteral("arrow.triangle.branch")},
        {QStringLiteral("ssh"), QStringLiteral("SSH anahtarları"), QStringLiteral("key")},
        {QStringLiteral("gpg"), QStringLiteral("GPG (imzalı commit)"), QStringLiteral("signature")},
        {QStringLiteral("containers"), QStringLiteral("Docker / Colima / OrbStack"), QStringLiteral("shippingbox"),
         Where::macOnly},
        {QStringLiteral("containers"), QStringLiteral("Docker / Podman"), QStringLiteral("shippingbox"),
         Where::otherOnly},
        {QStringLiteral("languages"), QStringLiteral("Dil sürümleri"),
         QStringLiteral("chevron.left.forwardslash.chevron.right")},
        {QStringLiteral("fd"), QStringLiteral("Dosya tanımlayıcı limiti"), QStringLiteral("doc.on.doc")},
        {QStringLiteral("disk"), QStringLiteral("Disk boş alanı"), QStringLiteral("internaldrive")},
        {QStringLiteral("case"), QStringLiteral("Büyük/küçük harf duyarlılığı"),
         QStringLiteral("textformat")},
        {QStringLiteral("gatekeeper"), QStringLiteral("Gatekeeper"), QStringLiteral("checkmark.shield"),
         Where::macOnly},
    };
    return rows;
}

QList<DoctorCheck> pendingChecks(bool macSystem)
{
    QList<DoctorCheck> checks;
    for (const Row &row : all())
        if (row.where == Where::everywhere || (row.where == Where::macOnly) == macSystem)
            checks.append(DoctorCheck(row.id, row.title, row.symbol));
    return checks;
}

} // namespace DoctorCatalog

namespace DoctorSummary {

Counts counts(const QList<DoctorCheck> &checks)
{
    Counts c;
    for (const DoctorCheck &check : checks) {
        switch (check.status) {
        case DoctorStatus::ok:
            ++c.ok;
            break;
        case DoctorStatus::warning:
            ++c.warning;
            break;
        case DoctorStatus::problem:
            ++c.problem;
            break;
        case DoctorStatus::info:
            ++c.info;
            break;
        case DoctorStatus::pending:
            ++c.pending;
            break;
        }
    }
    return c;
}

QString text(const QList<DoctorCheck> &checks)
{
    const Counts c = counts(checks);
    QStringList parts{QString::number(c.ok) + QStringLiteral(" iyi")};
    if (c.warning >= 1)
        parts << QString::number(c.warning) + QStringLiteral(" uyarı");
    if (c.problem >= 1)
        parts << QString::number(c.problem) + QStringLiteral(" sorun");
    if (c.info >= 1)
        parts << QString::number(c.info) + QStringLiteral(" bilgi");
    QString line =
        QString::number(checks.size()) + QStringLiteral(" kontrol: ") + parts.join(QStringLiteral(", "));
    if (c.pending >= 1)
        line += QStringLiteral(" (") + QString::number(c.pending) + QStringLiteral(" bakılıyor)");
    return line;
}

} // namespace DoctorSummary
