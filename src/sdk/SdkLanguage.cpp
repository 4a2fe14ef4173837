#include "sdk/SdkLanguage.h"

#include "platform/EnumText.h"

namespace {

struct SdkLanguageRow
{
    const char *raw;
    const char *title;
    const char *command;
    const char *symbol;
    const char *versionFile;
    bool supportsDefault;
    std::initializer_list<const char *> hints;
};

const SdkLanguageRow &sdkLanguageRow(SdkLanguage lang)
{
    static const SdkLanguageRow rows[] = {
        {"java",
         "Java (JDK)",
         "java",
         "cup.and.saucer.fill",
         ".java-version",
         true,
         {"brew install openjdk@21", "brew install openjdk@17", "brew install openjdk",
          "brew install --cask temurin@21"}},
        {"node",
         "Node.js",
         "node",
         "hexagon.fill",
         ".nvmrc",
         true,
         {"brew install node@22", "brew install node", "nvm install --lts", "fnm install --lts"}},
        {"python",
         "Python",
         "python3",
         "chevron.left.forwardslash.chevron.right",
         ".python-version",
         true,
         {"brew install python@3.13", "brew install python@3.12", "pyenv install 3.13",
          "uv python install 3.13"}},
        {"go", "Go", "go", "hare.fill", ".go-version", true, {"brew install go", "brew install go@1.23"}},
        {"ruby",
         "Ruby",
         "ruby",
         "diamond.fill",
         ".ruby-version",
         true,
         {"brew install ruby", "rbenv install 3.4.1"}},
        {"dotnet",
         ".NET SDK",
         "dotnet",
         "square.stack.3d.up.fill",
         "global.json",
         false,
         {"brew install --cask dotnet-sdk", "brew install dotnet"}},
    };
    return rows[int(lang)];
}

constexpr auto kSdkToolNames = std::to_array<EnumText<SdkTool>>({
    {SdkTool::homebrew, u"Homebrew"},
    {SdkTool::jvm, u"JVM klasörü"},
    {SdkTool::sdkman, u"SDKMAN!"},
    {SdkTool::nvm, u"nvm"},
    {SdkTool::fnm, u"fnm"},
    {SdkTool::volta, u"Volta"},
    {SdkTool::mise, u"mise"},
    {SdkTool::asdf, u"asdf"},
    {SdkTool::pyenv, u"pyenv"},
    {SdkTool::uv, u"uv"},
    {SdkTool::rbenv, u"rbenv"},
    {SdkTool::rvm, u"RVM"},
    {SdkTool::framework, u"python.org"},
    {SdkTool::official, u"Resmi paket"},
    {SdkTool::goSdk, u"~/sdk"},
    {SdkTool::package, u"Dağıtım paketi"},
    {SdkTool::path, u"PATH"},
});

} // namespace

namespace SdkLanguages {

QString rawValue(SdkLanguage lang)
{
    return QString::fromUtf8(sdkLanguageRow(lang).raw);
}

std::optional<SdkLanguage> fromRawValue(const QString &raw)
{
    for (SdkLanguage lang : allCases)
        if (rawValue(lang) == raw)
            return lang;
    return std::nullopt;
}

std::optional<SdkLanguage> fromCommand(const QString &text)
{
    for (SdkLanguage lang : allCases)
        if (command(lang) == text)
            return lang;
    return std::nullopt;
}

QString title(SdkLanguage lang)
{
    return QString::fromUtf8(sdkLanguageRow(lang).title);
}
QString command(SdkLanguage lang)
{
    return QString::fromUtf8(sdkLanguageRow(lang).command);
}
QString symbol(SdkLanguage lang)
{
    return QString::fromUtf8(sdkLanguageRow(lang).symbol);
}
QString versionFile(SdkLanguage lang)
{
    return QString::fromUtf8(sdkLanguageRow(lang).versionFile);
}
bool supportsDefault(SdkLanguage lang)
{
    return sdkLanguageRow(lang).supportsDefault;
}

QStringList installHints(SdkLanguage lang, SdkPackageManager manager)
{
    // The distribution's own packages first, then the version managers that work everywhere. Only
    // packages the distribution has: Debian packages no .NET SDK, so there is no hint to give.
    static const std::initializer_list<const char *> apt[] = {
        {"sudo apt install default-jdk", "sudo apt install openjdk-17-jdk"},
        {"sudo apt install nodejs", "nvm install --lts", "fnm install --lts"},
        {"sudo apt install python3", "sudo apt install python3-venv", "pyenv install 3.13",
         "uv python install 3.13"},
        {"sudo apt install golang-go"},
        {"sudo apt install ruby-full", "rbenv install 3.4.1"},
        {},
    };
    static const std::initializer_list<const char *> dnf[] = {
        {"sudo dnf install java-21-openjdk-devel", "sudo dnf install java-17-openjdk-devel"},
        {"sudo dnf install nodejs", "nvm install --lts", "fnm install --lts"},
        {"sudo dnf install python3", "pyenv install 3.13", "uv python install 3.13"},
        {"sudo dnf install golang"},
        {"sudo dnf install ruby", "rbenv install 3.4.1"},
        {"sudo dnf install dotnet-sdk-8.0"},
    };
    static const std::initializer_list<const char *> pacman[] = {
        {"sudo pacman -S jdk21-openjdk", "sudo pacman -S jdk17-openjdk"},
        {"sudo pacman -S nodejs npm", "nvm install --lts", "fnm install --lts"},
        {"sudo pacman -S python", "pyenv install 3.13", "uv python install 3.13"},
        {"sudo pacman -S go"},
        {"sudo pacman -S ruby", "rbenv install 3.4.1"},
        {"sudo pacman -S dotnet-sdk"},
    };
    std::initializer_list<const char *> chosen;
    QStringList hints;
    switch (manager) {
    case SdkPackageManager::homebrew:
        chosen = sdkLanguageRow(lang).hints;
        break;
    case SdkPackageManager::apt:
        chosen = apt[int(lang)];
        break;
    case SdkPackageManager::dnf:
        chosen = dnf[int(lang)];
        break;
    case SdkPackageManager::pacman:
        chosen = pacman[int(lang)];
        break;
    case SdkPackageManager::none:
        // No package manager's command would be true: only the version managers'.
        for (const char *hint : sdkLanguageRow(lang).hints)
            if (!QLatin1String(hint).startsWith(QLatin1String("brew ")))
                hints << QString::fromUtf8(hint);
        return hints;
    }
    for (const char *hint : chosen)
        hints << QString::fromUtf8(hint);
    return hints;
}

} // namespace SdkLanguages

namespace SdkTools {

QString rawValue(SdkTool tool)
{
    return EnumTexts::toText(kSdkToolNames, tool);
}

std::optional<SdkTool> fromRawValue(const QString &raw)
{
    return EnumTexts::fromText(kSdkToolNames, raw);
}

} // namespace SdkTools
