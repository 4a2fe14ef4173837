#pragma once

#include "sdk/SdkInstall.h"

#include <QMap>
#include <functional>
#include <optional>

// What a login shell really runs: the probe script, its "@@" line parser, and the matching of an
// active command to a scanned install.
namespace SdkProbe {

inline const QString marker = QStringLiteral("@@");

struct Result
{
    QMap<SdkLanguage, SdkActive> active;
    std::optional<QString> javaHome;
    std::optional<QString> javaHomeDefault;

    friend bool operator==(const Result &, const Result &) = default;
};

const QString &script(); // 924 bytes, eleven lines
Result parse(const QString &output);
std::optional<SdkInstall> activeInstall(SdkLanguage lang, const Result &result,
                                        const QList<SdkInstall> &installs,
                                        const std::function<QString(const QString &)> &resolve);

} // namespace SdkProbe
