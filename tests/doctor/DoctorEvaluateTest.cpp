#include "doctor/DoctorEvaluate.h"

#include <gtest/gtest.h>
#include <limits>

namespace {

using S = DoctorStatus;

struct Outcome
{
    S status;
    QString summary;
    QStringList details;
    QStringList fixes;
};

template <typename Fn> void expectOutcome(const Outcome &want, Fn evaluate, const char *label)
{
    DoctorCheck check(QStringLiteral("id"), QStringLiteral("T"), QStringLiteral("key"));
    evaluate(check);
    SCOPED_TRACE(label);
    EXPECT_FALSE(check.why.isEmpty());
    EXPECT_EQ(check.status, want.status);
    EXPECT_EQ(check.summary, want.summary);
    EXPECT_EQ(check.details, want.details);
    EXPECT_EQ(check.fixes, want.fixes);
}

const QString kXcodeFolder = QStringLiteral("/Applications/Xcode.app/Contents/Developer");
const QString kCltFolder = QStringLiteral("/Library/Developer/CommandLineTools");

TEST(DoctorEvaluateTest, XcodeAndLicense)
{
    const struct
    {
        std::optional<QString> folder;
        bool present;
        std::optional<QString> xcrun;
        Outcome want;
    } xcode[] = {
        {"", true, "70", {S::problem, "Kurulu değil", {}, {"xcode-select --install"}}},
        {kXcodeFolder, false, "70", {S::problem, "Kurulu değil", {}, {"xcode-select --install"}}},
        {kXcodeFolder, true, "70", {S::ok, "Xcode · xcrun 70", {"Etkin klasör: " + kXcodeFolder}, {}}},
        {kCltFolder,
         true,
         std::nullopt,
         {S::ok, "Komut Satırı Araçları", {"Etkin klasör: " + kCltFolder}, {}}},
        {"/opt/dev", true, "", {S::ok, "Geliştirici araçları · xcrun ", {"Etkin klasör: /opt/dev"}, {}}},
    };
    for (const auto &c : xcode)
        expectOutcome(
            c.want, [&](DoctorCheck &k) { DoctorEvaluate::xcode(k, c.folder, c.present, c.xcrun); },
            qPrintable(c.folder.value_or("-")));

    const Outcome refused{
        S::warning, "Kabul edilmemiş ya da denetlenemedi", {}, {"sudo xcodebuild -license accept"}};
    const struct
    {
        std::optional<QString> folder;
        std::optional<int> status;
        Outcome want;
    } license[] = {
        {std::nullopt, std::nullopt, {S::info, "Xcode yok", {}, {}}},
        {kCltFolder, 69, {S::info, "Gerekmez (yalnız Komut Satırı Araçları)", {}, {}}},
        {kXcodeFolder, 0, {S::ok, "Kabul edilmiş", {}, {}}},
        {kXcodeFolder, 69, refused},
        {kXcodeFolder, std::nullopt, refused},
    };
    for (const auto &c : license)
        expectOutcome(
            c.want, [&](DoctorCheck &k) { DoctorEvaluate::license(k, c.folder, c.status); },
            qPrintable(c.folder.value_or("-")));
}

TEST(DoctorEvaluateTest, Brew)
{
    const QString arm = "/opt/homebrew/bin/brew";
    const QString intel = "/usr/local/bin/brew";
    const QString shellenv = "echo 'eval \"$(/usr/local/bin/brew shellenv)\"' >> ~/.zprofile";
    QStringList eight;
    for (int i = 1; i <= 8; ++i)
        eight << QString("w%1").arg(i);
    const struct
    {
        const char *label;
        std::optional<QString> path;
        bool arm64;
        std::optional<QString> prefix;
        std::optional<qint64> outdated;
        bool onPath;
        std::optional<QStringList> warnings;
        Outcome want;
    } cases[] = {
        {"none",
         std::nullopt,
         true,
         std::nullopt,
         std::nullopt,
         true,
         std::nullopt,
         {S::info,
          "Kurulu değil",
          {},
          {"/bin/bash -c \"$(curl -fsSL "
           "https://raw.githubusercontent.com/Homebrew/install/HEAD/install.sh)\""}}},
        {"29",
         arm,
         true,
         "/opt/homebrew",
         29,
         true,
         std::nullopt,
         {S::ok,
          "Kurulu · 29 güncelleme",
          {"Konum: /opt/homebrew", "29 paket güncellenebilir"},
          {"brew upgrade"}}},
        {"30",
         arm,
         true,
         std::nullopt,
         30,
         true,
         std::nullopt,
         {S::warning,
          "30 eski paket",
          {"Konum: /opt/homebrew", "30 paket güncellenebilir"},
          {"brew upgrade"}}},
        {"0",
         arm,
         true,
         "/p",
         0,
         true,
         std::nullopt,
         {S::ok, "Kurulu · güncel", {"Konum: /p", "Bütün paketler güncel"}, {}}},
        {"unknown", arm, true, "/p", std::nullopt, true, std::nullopt, {S::ok, "Kurulu", {"Konum: /p"}, {}}},
        {"doctor clean",
         arm,
         true,
         "/p",
         std::nullopt,
         true,
         QStringList(),
         {S::ok, "Kurulu", {"Konum: /p", "brew doctor: sorun yok"}, {}}},
        {"everything",
         intel,
         true,
         std::nullopt,
         40,
         false,
         eight,
         {S::warning,
          "Intel (Rosetta) kurulumu · PATH'te değil · 40 eski paket · brew doctor: 8 uyarı",
          {"Konum: /usr/local",
           "Apple Silicon'da Homebrew /opt/homebrew'de olmalı; /usr/local kurulumu Rosetta ile çalışır.",
           "40 paket güncellenebilir", "brew doctor: w1", "brew doctor: w2", "brew doctor: w3",
           "brew doctor: w4", "brew doctor: w5", "brew doctor: w6"},
          {shellenv, "brew upgrade"}}},
        {"intel mac",
         intel,
         false,
         "/usr/local",
         std::nullopt,
         true,
         std::nullopt,
         {S::ok, "Kurulu", {"Konum: /usr/local"}, {}}},
    };
    for (const auto &c : cases)
        expectOutcome(
            c.want,
            [&](DoctorCheck &k) {
                DoctorEvaluate::brew(k, c.path, c.arm64, c.prefix, c.outdated, c.onPath, c.warnings);
            },
            c.label);
}

TEST(DoctorEvaluateTest, RosettaShellAndPath)
{
    expectOutcome(
        {S::info, "Intel Mac — gerekmez", {}, {}},
        [](DoctorCheck &k) { DoctorEvaluate::rosetta(k, false, true); }, "intel");
    expectOutcome(
        {S::ok, "Kurulu", {}, {}}, [](DoctorCheck &k) { DoctorEvaluate::rosetta(k, true, true); }, "on");
    expectOutcome(
        {S::info,
         "Kurulu değil (Intel aracı kullanmıyorsan gerekmez)",
         {},
         {"softwareupdate --install-rosetta --agree-to-license"}},
        [](DoctorCheck &k) { DoctorEvaluate::rosetta(k, true, false); }, "missing");

    const struct
    {
        const char *label;
        std::optional<QString> login;
        std::optional<QString> probe;
        QStringList frameworks;
        std::optional<double> time;
        Outcome want;
    } shells[] = {
        {"fast zsh",
         "/bin/zsh",
         "/bin/zsh",
         {"oh-my-zsh", "Powerlevel10k", "zinit"},
         0.42,
         {S::ok,
          "zsh · oh-my-zsh · Powerlevel10k · 0,4 sn açılış",
          {"Varsayılan kabuk: /bin/zsh", "Eklentiler: oh-my-zsh, Powerlevel10k, zinit",
           "Giriş kabuğu açılışı: 0,4 sn"},
          {}}},
        {"exactly a second",
         "/bin/zsh",
         "/opt/homebrew/bin/zsh",
         {},
         1.0,
         {S::ok,
          "zsh · 1,0 sn açılış",
          {"Varsayılan kabuk: /bin/zsh", "$SHELL: /opt/homebrew/bin/zsh", "Giriş kabuğu açılışı: 1,0 sn"},
          {}}},
        {"old bash, slow",
         "/bin/bash",
         std::nullopt,
         {},
         12.6,
         {S::warning,
          "macOS'un bash'i 3.2 (2007) · açılış 13 sn",
          {"Varsayılan kabuk: /bin/bash", "Giriş kabuğu açılışı: 13 sn"},
          {"chsh -s /bin/zsh", "time bash -l -i -c exit"}}},
        {"just slow",
         "/bin/zsh",
         std::nullopt,
         {},
         1.04,
         {S::warning,
          "açılış 1,0 sn",
          {"Varsayılan kabuk: /bin/zsh", "Giriş kabuğu açılışı: 1,0 sn"},
          {"time zsh -l -i -c exit"}}},
        {"timed out",
         "/bin/zsh",
         std::nullopt,
         {},
         10.0,
         {S::warning,
          "açılış 10 sn",
          {"Varsayılan kabuk: /bin/zsh", "Giriş kabuğu açılışı: 10 sn"},
          {"time zsh -l -i -c exit"}}},
        {"unknown", std::nullopt, std::nullopt, {}, std::nullopt, {S::ok, "?", {"Varsayılan kabuk: ?"}, {}}},
    };
    for (const auto &c : shells)
        expectOutcome(
            c.want, [&](DoctorCheck &k) { DoctorEvaluate::shell(k, c.login, c.probe, c.frameworks, c.time); },
            c.label);

    const auto only = [](QStringList existing) {
        return [existing](const QString &p) { return existing.contains(p); };
    };
    const struct
    {
        QStringList entries;
        QStringList existing;
        Outcome want;
    } paths[] = {
        {{}, {}, {S::warning, "Okunamadı", {}, {}}},
        {{"/a", "/a", "/b"},
         {"/a"},
         {S::warning, "1 yinelenen · 1 olmayan klasör", {"Yinelenen: /a", "Olmayan: /b"}, {}}},
        {{"/a", "/b", "/c"}, {"/a", "/b", "/c"}, {S::ok, "3 klasör, sorun yok", {}, {}}},
        {{"/x", "/x/"},
         {},
         {S::warning, "1 yinelenen · 1 olmayan klasör", {"Yinelenen: /x/", "Olmayan: /x"}, {}}},
        {{"/a", "~/bin"}, {"/a"}, {S::warning, "1 olmayan klasör", {"Olmayan: ~/bin"}, {}}},
    };
    for (const auto &c : paths) {
        DoctorCheck check;
        expectOutcome(
            c.want, [&](DoctorCheck &k) { DoctorEvaluate::path(k, c.entries, "/h", only(c.existing)); },
            qPrintable(c.entries.join(':')));
        DoctorEvaluate::path(check, c.entries, "/h", only(c.existing));
        EXPECT_EQ(check.link, DoctorLink::envvars);
    }
}

TEST(DoctorEvaluateTest, GitAndSsh)
{
    const QString nameFix = "git config --global user.name \"Ad Soyad\"";
    const QString mailFix = "git config --global user.email \"sen@ornek.com\"";
    const QString helperFix = "git config --global credential.helper osxkeychain";
    const struct
    {
        std::optional<QString> version, name, email, helper;
        Outcome want;
    } gits[] = {
        {std::nullopt, "Ada", "a@b", "h", {S::problem, "Kurulu değil", {}, {"xcode-select --install"}}},
        {"2.39.3 (Apple Git-146)",
         "Ada",
         "a@b",
         "osxkeychain",
         {S::ok,
          "2.39.3 · Ada",
          {"Sürüm: 2.39.3 (Apple Git-146)", "user.name: Ada", "user.email: a@b",
           "credential.helper: osxkeychain"},
          {}}},
        {"2.43.0",
         "",
         std::nullopt,
         std::nullopt,
         {S::warning,
          "user.name yok · user.email yok · kimlik yardımcısı yok",
          {"Sürüm: 2.43.0", "user.name: —", "user.email: —", "credential.helper: —"},
          {nameFix, mailFix, helperFix}}},
    };
    for (const auto &c : gits)
        expectOutcome(
            c.want, [&](DoctorCheck &k) { DoctorEvaluate::git(k, c.version, c.name, c.email, c.helper); },
            qPrintable(c.version.value_or("-")));

    const QList<DoctorSshKey> two{{"id_ed25519", "Ed25519"}, {"id_rsa", "RSA"}};
    const QList<DoctorSshKey> rsaFirst{{"a b", "RSA"}, {"c", "RSA"}};
    const QList<DoctorSshKey> withDsa{{"id_dsa", "DSA"}, {"id_rsa", "RSA"}};
    const QStringList twoDetails{"id_ed25519: Ed25519", "id_rsa: RSA"};
    const struct
    {
        const char *label;
        QList<DoctorSshKey> keys;
        std::optional<int> agent;
        Outcome want;
    } sshs[] = {
        {"none", {}, 1, {S::warning, "Anahtar yok", {}, {"ssh-keygen -t ed25519 -C \"sen@ornek.com\""}}},
        {"agent 2", two, 2, {S::ok, "2 anahtar (Ed25519, RSA) · ajanda 2", twoDetails, {}}},
        {"agent empty",
         two,
         0,
         {S::ok,
          "2 anahtar (Ed25519, RSA) · ajanda yüklü değil",
          twoDetails + QStringList{"Ajanda yüklü anahtar yok; ilk kullanımda parola sorulabilir."},
          {"ssh-add --apple-use-keychain ~/.ssh/id_ed25519"}}},
        {"quoted name",
         rsaFirst,
         0,
         {S::ok,
          "2 anahtar (RSA) · ajanda yüklü değil",
          {"a b: RSA", "c: RSA", "Ajanda yüklü anahtar yok; ilk kullanımda parola sorulabilir."},
          {"ssh-add --apple-use-keychain ~/.ssh/'a b'"}}},
        {"no agent",
         two,
         std::nullopt,
         {S::warning, "2 anahtar (Ed25519, RSA) · ssh-agent'a ulaşılamadı", twoDetails, {}}},
        {"dsa",
         withDsa,
         1,
         {S::warning,
          "2 anahtar (DSA, RSA) · ajanda 1 · DSA desteklenmiyor",
          {"id_dsa: DSA", "id_rsa: RSA"},
          {}}},
    };
    for (const auto &c : sshs)
        expectOutcome(
            c.want, [&](DoctorCheck &k) { DoctorEvaluate::ssh(k, c.keys, c.agent); }, c.label);
}

TEST(DoctorEvaluateTest, GpgContainersAndLanguages)
{
    const struct
    {
        std::optional<QString> gpg;
        bool folder, signing;
        std::optional<QString> format;
        Outcome want;
    } gpgs[] = {
        {"/opt/homebrew/bin/gpg",
         true,
         true,
         std::nullopt,
         {S::ok, "Kurulu · commit imzalama açık", {"Konum: /opt/homebrew/bin/gpg", "~/.gnupg var"}, {}}},
        {"/g",
         false,
         false,
         std::nullopt,
         {S::ok, "Kurulu", {"Konum: /g", "~/.gnupg yok (anahtar oluşturulmamış)"}, {}}},
        {std::nullopt,
         false,
         true,
         "x509",
         {S::problem, "commit.gpgsign açık ama gpg yok", {}, {"brew install gnupg"}}},
        {std::nullopt,
         false,
         true,
         std::nullopt,
         {S::problem, "commit.gpgsign açık ama gpg yok", {}, {"brew install gnupg"}}},
        {std::nullopt, false, true, "ssh", {S::info, "Gerekmez (commit'ler SSH ile imzalanıyor)", {}, {}}},
        {std::nullopt, true, false, "ssh", {S::info, "Kurulu değil (gerekli değil)", {}, {}}},
    };
    for (const auto &c : gpgs)
        expectOutcome(
            c.want, [&](DoctorCheck &k) { DoctorEvaluate::gpg(k, c.gpg, c.folder, c.signing, c.format); },
            qPrintable(c.format.value_or("-")));

    const struct
    {
        QStringList installed, running;
        Outcome want;
    } boxes[] = {
        {{"Docker Desktop", "Colima"},
         {"Colima"},
         {S::ok, "Colima çalışıyor", {"Kurulu: Docker Desktop", "Kurulu: Colima", "Çalışıyor: Colima"}, {}}},
        {{}, {"Docker"}, {S::ok, "Docker çalışıyor", {"Çalışıyor: Docker"}, {}}},
        {{"OrbStack", "Colima"},
         {},
         {S::info, "OrbStack, Colima · çalışmıyor", {"Kurulu: OrbStack", "Kurulu: Colima"}, {}}},
        {{}, {}, {S::info, "Kurulu değil", {}, {"brew install colima docker"}}},
    };
    for (const auto &c : boxes)
        expectOutcome(
            c.want, [&](DoctorCheck &k) { DoctorEvaluate::containers(k, c.installed, c.running); },
            qPrintable(c.installed.join(',')));
    // Elsewhere the fixes are the distributions' packages, and the reason does not speak of a Mac.
    expectOutcome({S::info, "Kurulu değil", {},
                   {"sudo apt install docker.io", "sudo dnf install podman", "sudo pacman -S docker"}},
                  [&](DoctorCheck &k) { DoctorEvaluate::containers(k, {}, {}, false); }, "linux");
    DoctorCheck linux(QStringLiteral("containers"), QStringLiteral("T"), QStringLiteral("key"));
    DoctorEvaluate::containers(linux, {}, {}, false);
    EXPECT_FALSE(linux.why.contains(QStringLiteral("Mac")));

    const auto lang = [](QString name, std::optional<QString> version, std::optional<QString> path) {
        return DoctorLanguage{std::move(name), std::move(version), std::move(path)};
    };
    const QString pyWarning = "python3 macOS'un Komut Satırı Araçları ile gelen sürümü; projeler için "
                              "Homebrew, pyenv ya da uv önerilir.";
    const struct
    {
        const char *label;
        QList<DoctorLanguage> entries;
        Outcome want;
    } langs[] = {
        {"none",
         {lang("Node", std::nullopt, std::nullopt), lang("Python", std::nullopt, std::nullopt),
          lang("Java", std::nullopt, "/usr/bin/java")},
         {S::info, "Node, Python, Java bulunamadı", {"Node: yok", "Python: yok", "Java: yok"}, {}}},
        {"system python",
         {lang("Node", "22.3.0", "/opt/homebrew/bin/node"), lang("Python", "3.9.6", "/usr/bin/python3"),
          lang("Java", "21.0.2", "/usr/bin/java")},
         {S::warning,
          "Node 22.3.0 · Python 3.9.6 (macOS'un) · Java 21.0.2",
          {"Node: 22.3.0 — /opt/homebrew/bin/node", "Python: 3.9.6 — /usr/bin/python3",
           "Java: 21.0.2 — /usr/bin/java", pyWarning},
          {"brew install python"}}},
        {"python only",
         {lang("Node", std::nullopt, std::nullopt), lang("Python", std::nullopt, "/x/python3"),
          lang("Java", std::nullopt, std::nullopt)},
         {S::ok, "Python ?", {"Node: yok", "Python: ? — /x/python3", "Java: yok"}, {}}},
    };
    for (const auto &c : langs) {
        expectOutcome(
            c.want, [&](DoctorCheck &k) { DoctorEvaluate::languages(k, c.entries); }, c.label);
        DoctorCheck check;
        DoctorEvaluate::languages(check, c.entries);
        EXPECT_EQ(check.link, DoctorLink::sdk);
    }
}

TEST(DoctorEvaluateTest, LimitsDiskCaseAndGatekeeper)
{
    constexpr qint64 unlimited = std::numeric_limits<qint64>::max();
    const QString lowFix = "echo 'ulimit -n 10240' >> ~/.zshrc";
    const QString lowNote =
        "macOS 13.5+ sistem genelinde artırmayı engelleyebilir; kabuk başına ulimit güvenilir yoldur.";
    const struct
    {
        std::optional<qint64> u;
        std::optional<DoctorMaxfiles> max;
        Outcome want;
    } fds[] = {
        {256,
         DoctorMaxfiles{256, std::nullopt, true},
         {S::warning,
          "Terminal'de 256 (düşük)",
          {"Terminal (ulimit -n): 256", "launchctl maxfiles: 256 / sınırsız", lowNote},
          {lowFix}}},
        {1023,
         std::nullopt,
         // No launchd here: its system-wide limit goes unmentioned.
         {S::warning, "Terminal'de 1023 (düşük)", {"Terminal (ulimit -n): 1023"}, {lowFix}}},
        {1024, std::nullopt, {S::ok, "Terminal'de 1024", {"Terminal (ulimit -n): 1024"}, {}}},
        {unlimited,
         DoctorMaxfiles{std::nullopt, 9, false},
         {S::ok,
          "Terminal'de sınırsız",
          {"Terminal (ulimit -n): sınırsız", "launchctl maxfiles: ? / 9"},
          {}}},
        {std::nullopt,
         DoctorMaxfiles{1, 2, false},
         {S::info, "Okunamadı", {"launchctl maxfiles: 1 / 2"}, {}}},
    };
    for (const auto &c : fds)
        expectOutcome(
            c.want, [&](DoctorCheck &k) { DoctorEvaluate::fd(k, c.u, c.max); }, qPrintable(c.want.summary));

    constexpr qint64 GB = 1000000000;
    const struct
    {
        std::optional<qint64> available, total;
        S status;
        QString summary;
    } disks[] = {
        {qint64(37.5 * GB), 494 * GB, S::warning, "37,5 GB boş / 494 GB"},
        {5 * GB, 100 * GB, S::warning, "5,0 GB boş / 100 GB"},
        {4 * GB, 100 * GB, S::problem, "4,0 GB boş / 100 GB"},
        {20 * GB, 200 * GB, S::ok, "20,0 GB boş / 200 GB"},
        {20 * GB, 250 * GB, S::warning, "20,0 GB boş / 250 GB"},
        {50 * GB, 4000 * GB, S::ok, "50,0 GB boş / 4000 GB"},
        {GB, 0, S::info, "Okunamadı"},
        {std::nullopt, 10, S::info, "Okunamadı"},
    };
    for (const auto &c : disks) {
        DoctorCheck check;
        DoctorEvaluate::disk(check, c.available, c.total);
        EXPECT_EQ(check.status, c.status) << qPrintable(c.summary);
        EXPECT_EQ(check.summary, c.summary);
        EXPECT_EQ(check.link, DoctorLink::programs);
    }
    EXPECT_EQ(DoctorEvaluate::gigabytesText(qint64(120.4 * GB)), "120 GB");
    EXPECT_EQ(DoctorEvaluate::gigabytesText(100 * GB), "100 GB");

    expectOutcome(
        {S::info, "Duyarlı", {}, {}},
        [](DoctorCheck &k) { DoctorEvaluate::caseSensitivity(k, true); }, "sensitive");
    expectOutcome(
        {S::info,
         "Duyarsız (APFS varsayılanı)",
         {"Çakışma riski olan depolar için Disk İzlencesi'nde büyük/küçük harf duyarlı ayrı bir APFS birimi "
          "açılabilir."},
         {}},
        [](DoctorCheck &k) { DoctorEvaluate::caseSensitivity(k, false); }, "insensitive");
    expectOutcome(
        {S::info, "Okunamadı", {}, {}},
        [](DoctorCheck &k) { DoctorEvaluate::caseSensitivity(k, std::nullopt); }, "unknown");

    expectOutcome(
        {S::ok, "Açık", {}, {}}, [](DoctorCheck &k) { DoctorEvaluate::gatekeeper(k, true); }, "on");
    expectOutcome(
        {S::warning, "Kapalı", {}, {"sudo spctl --master-enable"}},
        [](DoctorCheck &k) { DoctorEvaluate::gatekeeper(k, false); }, "off");
    expectOutcome(
        {S::info, "Okunamadı", {}, {"spctl --status"}},
        [](DoctorCheck &k) { DoctorEvaluate::gatekeeper(k, std::nullopt); }, "unknown");
}

} // namespace
