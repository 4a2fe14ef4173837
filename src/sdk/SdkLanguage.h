#pragma once

#include <QString>
#include <QStringList>
#include <array>
#include <optional>

// The six languages whose installed versions are listed.
enum class SdkLanguage
{
    java,
    node,
    python,
    go,
    ruby,
    dotnet
};

namespace SdkLanguages {
inline constexpr std::array<SdkLanguage, 6> allCases{SdkLanguage::java,   SdkLanguage::node,
                                                     SdkLanguage::python, SdkLanguage::go,
                                                     SdkLanguage::ruby,   SdkLanguage::dotnet};
QString rawValue(SdkLanguage lang);
std::optional<SdkLanguage> fromRawValue(const QString &raw);
// "python3" gives python; "python" gives none.
std::optional<SdkLanguage> fromCommand(const QString &command);
QString title(SdkLanguage lang);
QString command(SdkLanguage lang);
QString symbol(SdkLanguage lang);
QString versionFile(SdkLanguage lang);
bool supportsDefault(SdkLanguage lang);
} // namespace SdkLanguages

// The package manager whose commands the install hints name; none when no known one is here.
enum class SdkPackageManager
{
    homebrew,
    apt,
    dnf,
    pacman,
    none
};

namespace SdkLanguages {
QStringList installHints(SdkLanguage lang, SdkPackageManager manager = SdkPackageManager::homebrew);
} // namespace SdkLanguages

// Where an installed version came from; the raw value is also its title.
enum class SdkTool
{
    homebrew,
    jvm,
    sdkman,
    nvm,
    fnm,
    volta,
    mise,
    asdf,
    pyenv,
    uv,
    rbenv,
    rvm,
    framework,
    official,
    goSdk,
    package, // the distribution's package manager; shown under the distribution's name
    path     // a command on the shell's PATH that no other source accounts for
};

namespace SdkTools {
QString rawValue(SdkTool tool);
std::optional<SdkTool> fromRawValue(const QString &raw);
} // namespace SdkTools
