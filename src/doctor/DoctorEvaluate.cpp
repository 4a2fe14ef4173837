#include "doctor/DoctorEvaluate.h"

#include "env/PathAnalysis.h"
#include "shared/ProductName.h"
#include "shared/ShellWord.h"

#include <algorithm>
#include <limits>

namespace {

const QString kDrJoin = QStringLiteral(" \u00B7 ");
const QString kDrPlaceholderEmail = QStringLiteral("sen@ornek.com");

QString drLastComponent(const QString &path)
{
    return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
}

bool drMissing(const std::optional<QString> &value)
{
    return !value || value->isEmpty();
}

QString drQuoted(const QString &text)
{
    return QLatin1Char('"') + text + QLatin1Char('"');
}

QString drWithComma(QString text)
{
    return text.replace(QLatin1Char('.'), QLatin1Char(','));
}

// One install command per package manager: Homebrew's on a Mac, else each Linux one's; only the
// one whose package manager is here survives adaptFixes.
QStringList drInstallFixes(bool macSystem, const QString &brew, const QString &apt, const QString &dnf,
                           const QString &pacman)
{
    if (macSystem)
        return {QStringLiteral("brew install ") + brew};
    return {QStringLiteral("sudo apt install ") + apt, QStringLiteral("sudo dnf install ") + dnf,
            QStringLiteral("sudo pacman -S ") + pacman};
}

} // namespace

namespace DoctorEvaluate {

QStringList adaptFixes(const QStringList &fixes, bool macSystem, const std::function<bool(const QString &)> &found)
{
    QStringList kept;
    for (QString fix : fixes) {
        if (!macSystem) {
            fix.replace(QStringLiteral("ssh-add --apple-use-keychain "), QStringLiteral("ssh-add "));
            fix.replace(QStringLiteral("credential.helper osxkeychain"), QStringLiteral("credential.helper cache"));
        }
        QStringList words = fix.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (words.value(0) == QLatin1String("sudo"))
            words.removeFirst();
        if (words.isEmpty())
            continue;
        bool runs = found(words.first());
        // A bare absolute path (not inside quotes or a substitution) must be there too.
        for (const QString &word : std::as_const(words))
            if (runs && word.startsWith(QLatin1Char('/')) && !word.contains(QLatin1Char('"')) &&
                !word.contains(QLatin1Char('\'')) && !word.contains(QLatin1Char('$')) && !word.contains(QLatin1Char(')')))
                runs = found(word);
        if (runs && fix.contains(QLatin1String("curl ")))
            runs = found(QStringLiteral("curl"));
        if (runs)
            kept.append(fix);
    }
    return kept;
}

QString gigabytesText(qint64 bytes)
{
    const double gb = static_cast<double>(bytes) / 1e9;
    return drWithComma(QString::asprintf(gb >= 100 ? "%.0f GB" : "%.1f GB", gb));
}

QString secondsText(double seconds)
{
    return drWithComma(QString::asprintf(seconds < 10 ? "%.1f sn" : "%.0f sn", seconds));
}

void xcode(DoctorCheck &check, const std::optional<QString> &developerFolder, bool toolsPresent,
           const std::optional<QString> &xcrunVersion)
{
    check.why = QStringLiteral("git, clang, make ve çoğu Homebrew paketi bu araçlara dayanır; yoksa ilk "
                               "derlemede kurulum penceresi çıkar.");
    if (toolsPresent && !drMissing(developerFolder)) {
        const QString &folder = *developerFolder;
        check.status = DoctorStatus::ok;
        QString kind = folder.contains(QLatin1String("CommandLineTools"))
                           ? QStringLiteral("Komut Satırı Araçları")
                       : folder.contains(QLatin1String(".app/")) ? QStringLiteral("Xcode")
                                                                 : QStringLiteral("Geliştirici araçları");
        if (xcrunVersion)
            kind += QStringLiteral(" \u00B7 xcrun ") + *xcrunVersion;
        check.summary = kind;
        check.details << QStringLiteral("Etkin klasör: ") + folder;
        return;
    }
    check.status = DoctorStatus::problem;
    check.summary = QStringLiteral("Kurulu değil");
    check.fixes << QStringLiteral("xcode-select --install");
}

void license(DoctorCheck &check, const std::optional<QString> &developerFolder,
             const std::optional<int> &licenseStatus)
{
    check.why = QStringLiteral("Xcode lisansı kabul edilmeden xcodebuild ve bazı derleyici çağrıları durur.");
    if (!developerFolder) {
        check.status = DoctorStatus::info;
        check.summary = QStringLiteral("Xcode yok");
    } else if (!developerFolder->contains(QLatin1String(".app/"))) {
        check.status = DoctorStatus::info;
        check.summary = QStringLiteral("Gerekmez (yalnız Komut Satırı Araçları)");
    } else if (licenseStatus == 0) {
        check.status = DoctorStatus::ok;
        check.summary = QStringLiteral("Kabul edilmiş");
    } else {
        check.status = DoctorStatus::warning;
        check.summary = QStringLiteral("Kabul edilmemiş ya da denetlenemedi");
        check.fixes << QStringLiteral("sudo xcodebuild -license accept");
    }
}

void brew(DoctorCheck &check, const std::optional<QString> &brewPath, bool appleSilicon,
          const std::optional<QString> &prefix, const std::optional<qint64> &outdated, bool onShellPath,
          const std::optional<QStringList> &doctorWarnings)
{
    check.why =
        QStringLiteral("Geliştirici araçları (node, python, git…) için yaygın bir paket yöneticisi; kullanıcının "
                       "kendi klasörüne kurar.");
    if (!brewPath) {
        check.status = DoctorStatus::info;
        check.summary = QStringLiteral("Kurulu değil");
        check.fixes << QStringLiteral(
            "/bin/bash -c \"$(curl -fsSL "
            "https://raw.githubusercontent.com/Homebrew/install/HEAD/install.sh)\"");
        return;
    }
    const QString &path = *brewPath;
    QString location = prefix.value_or(QString());
    if (!prefix)
        location = path.left(std::max<qsizetype>(0, path.lastIndexOf(QLatin1Char('/'))))
                       .remove(QStringLiteral("/bin"));
    check.details << QStringLiteral("Konum: ") + location;

    QStringList problems;
    if (appleSilicon && path.startsWith(QLatin1String("/usr/local/"))) {
        problems << QStringLiteral("Intel (Rosetta) kurulumu");
        check.details << QStringLiteral(
            "Apple Silicon'da Homebrew /opt/homebrew'de olmalı; /usr/local kurulumu Rosetta ile çalışır.");
    }
    if (!onShellPath) {
        problems << QStringLiteral("PATH'te değil");
        check.fixes << QStringLiteral("echo 'eval \"$(") + path +
                           QStringLiteral(" shellenv)\"' >> ~/.zprofile");
    }
    if (outdated) {
        const qint64 n = *outdated;
        check.details << (n != 0 ? QString::number(n) + QStringLiteral(" paket güncellenebilir")
                                 : QStringLiteral("Bütün paketler güncel"));
        if (n >= 1)
            check.fixes << QStringLiteral("brew upgrade");
        if (n >= 30)
            problems << QString::number(n) + QStringLiteral(" eski paket");
    }
    if (doctorWarnings) {
        if (doctorWarnings->isEmpty()) {
            check.details << QStringLiteral("brew doctor: sorun yok");
        } else {
            problems << QStringLiteral("brew doctor: ") + QString::number(doctorWarnings->size()) +
                            QStringLiteral(" uyarı");
            for (const QString &warning : doctorWarnings->mid(0, 6))
                check.details << QStringLiteral("brew doctor: ") + warning;
        }
    }
    if (!problems.isEmpty()) {
        check.status = DoctorStatus::warning;
        check.summary = problems.join(kDrJoin);
        return;
    }
    check.status = DoctorStatus::ok;
    check.summary = QStringLiteral("Kurulu");
    if (outdated)
        check.summary += *outdated < 1 ? QStringLiteral(" \u00B7 güncel")
                                       : kDrJoin + QString::number(*outdated) + QStringLiteral(" güncelleme");
}

void rosetta(DoctorCheck &check, bool appleSilicon, bool installed)
{
    check.why = QStringLiteral(
        "Yalnız Intel için derlenmiş uygulama ve araçları (eski Docker imajları, bazı CLI'lar) "
        "Apple Silicon'da çalıştırır.");
    if (!appleSilicon) {
        check.status = DoctorStatus::info;
        check.summary = QStringLiteral("Intel Mac \u2014 gerekmez");
    } else if (installed) {
        check.status = DoctorStatus::ok;
        check.summary = QStringLiteral("Kurulu");
    } else {
        check.status = DoctorStatus::info;
        check.summary = QStringLiteral("Kurulu değil (Intel aracı kullanmıyorsan gerekmez)");
        check.fixes << QStringLiteral("softwareupdate --install-rosetta --agree-to-license");
    }
}

void shell(DoctorCheck &check, const std::optional<QString> &loginShell,
           const std::optional<QString> &probeShell, const QStringList &frameworks,
           const std::optional<double> &startup, const std::optional<QString> &version, bool macSystem)
{
    check.why = QStringLiteral(
        "Terminalde yazdığın her komut bu kabukta çalışır; açılışı yavaşsa her yeni sekme bekletir.");
    const QString shell = !drMissing(loginShell)   ? *loginShell
                          : !drMissing(probeShell) ? *probeShell
                                                   : QStringLiteral("?");
    QStringList problems;
    const bool oldBash = version ? drLastComponent(shell) == QLatin1String("bash") &&
                                       version->section(QLatin1Char('.'), 0, 0).toInt() < 4
                                 : macSystem && shell == QLatin1String("/bin/bash");
    if (oldBash) {
        problems << QStringLiteral("macOS'un bash'i 3.2 (2007)");
        check.fixes << QStringLiteral("chsh -s /bin/zsh");
    }
    if (startup && *startup > 1.0) {
        problems << QStringLiteral("açılış ") + secondsText(*startup);
        check.fixes << QStringLiteral("time ") + drLastComponent(shell) + QStringLiteral(" -l -i -c exit");
    }
    check.details << QStringLiteral("Varsayılan kabuk: ") + shell;
    if (probeShell && *probeShell != shell)
        check.details << QStringLiteral("$SHELL: ") + *probeShell;
    if (!frameworks.isEmpty())
        check.details << QStringLiteral("Eklentiler: ") + frameworks.join(QStringLiteral(", "));
    if (startup)
        check.details << QStringLiteral("Giriş kabuğu açılışı: ") + secondsText(*startup);
    if (!problems.isEmpty()) {
        check.status = DoctorStatus::warning;
        check.summary = problems.join(kDrJoin);
        return;
    }
    check.status = DoctorStatus::ok;
    QStringList parts{drLastComponent(shell)};
    parts << frameworks.mid(0, 2);
    if (startup)
        parts << secondsText(*startup) + QStringLiteral(" açılış");
    check.summary = parts.join(kDrJoin);
}

void path(DoctorCheck &check, const QStringList &entries, const QString &home,
          const std::function<bool(const QString &)> &exists)
{
    check.why =
        QStringLiteral("Komutlar PATH sırasıyla aranır; yinelenen ya da olmayan klasörler yanlış sürümün "
                       "çalışmasına ve yavaşlığa yol açar.");
    check.link = DoctorLink::envvars;
    if (entries.isEmpty()) {
        check.status = DoctorStatus::warning;
        check.summary = QStringLiteral("Okunamadı");
        return;
    }
    QStringList duplicates;
    QStringList absent;
    for (const PathItem &item : PathAnalysis::items(entries, home, exists)) {
        if (item.duplicate)
            duplicates << item.entry;
        else if (!item.exists)
            absent << item.entry;
    }
    for (const QString &entry : std::as_const(duplicates))
        check.details << QStringLiteral("Yinelenen: ") + entry;
    for (const QString &entry : std::as_const(absent))
        check.details << QStringLiteral("Olmayan: ") + entry;
    if (duplicates.isEmpty() && absent.isEmpty()) {
        check.status = DoctorStatus::ok;
        check.summary = QString::number(entries.size()) + QStringLiteral(" klasör, sorun yok");
        return;
    }
    check.status = DoctorStatus::warning;
    QStringList parts;
    if (!duplicates.isEmpty())
        parts << QString::number(duplicates.size()) + QStringLiteral(" yinelenen");
    if (!absent.isEmpty())
        parts << QString::number(absent.size()) + QStringLiteral(" olmayan klasör");
    check.summary = parts.join(kDrJoin);
}

void git(DoctorCheck &check, const std::optional<QString> &version, const std::optional<QString> &userName,
         const std::optional<QString> &userEmail, const std::optional<QString> &credentialHelper)
{
    check.why = QStringLiteral(
        "Commit'lerinde kim olduğun yazılır; kimlik bilgisi yardımcısı olmadan her push'ta parola sorulur.");
    if (!version) {
        check.status = DoctorStatus::problem;
        check.summary = QStringLiteral("Kurulu değil");
        check.fixes << QStringLiteral("xcode-select --install");
        return;
    }
    QStringList problems;
    if (drMissing(userName)) {
        problems << QStringLiteral("user.name yok");
        check.fixes << QStringLiteral("git config --global user.name ") +
                           drQuoted(QStringLiteral("Ad Soyad"));
    }
    if (drMissing(userEmail)) {
        problems << QStringLiteral("user.email yok");
        check.fixes << QStringLiteral("git config --global user.email ") + drQuoted(kDrPlaceholderEmail);
    }
    if (drMissing(credentialHelper)) {
        problems << QStringLiteral("kimlik yardımcısı yok");
        check.fixes << QStringLiteral("git config --global credential.helper osxkeychain");
    }
    const auto shown = [](const std::optional<QString> &v) {
        return drMissing(v) ? QStringLiteral("\u2014") : *v;
    };
    check.details << QStringLiteral("Sürüm: ") + *version << QStringLiteral("user.name: ") + shown(userName)
                  << QStringLiteral("user.email: ") + shown(userEmail)
                  << QStringLiteral("credential.helper: ") + shown(credentialHelper);
    if (!problems.isEmpty()) {
        check.status = DoctorStatus::warning;
        check.summary = problems.join(kDrJoin);
        return;
    }
    check.status = DoctorStatus::ok;
    const QStringList words = version->split(QLatin1Char(' '), Qt::SkipEmptyParts);
    check.summary = (words.isEmpty() ? QString() : words.first()) + kDrJoin + *userName;
}

void ssh(DoctorCheck &check, const QList<DoctorSshKey> &keys, const std::optional<int> &agentCount)
{
    check.why = QStringLiteral("GitHub/GitLab ve sunuculara parolasız, güvenli bağlantı için.");
    if (keys.isEmpty()) {
        check.status = DoctorStatus::warning;
        check.summary = QStringLiteral("Anahtar yok");
        check.fixes << QStringLiteral("ssh-keygen -t ed25519 -C ") + drQuoted(kDrPlaceholderEmail);
        return;
    }
    QStringList types;
    for (const DoctorSshKey &key : keys) {
        check.details << key.name + QStringLiteral(": ") + key.type;
        if (!types.contains(key.type))
            types << key.type;
    }
    std::sort(types.begin(), types.end());
    const QString head =
        QString::number(keys.size()) + QStringLiteral(" anahtar (") + types.join(QStringLiteral(", ")) + u')';
    if (agentCount) {
        check.status = DoctorStatus::ok;
        if (*agentCount == 0) {
            check.summary = head + QStringLiteral(" \u00B7 ajanda yüklü değil");
            check.details << QStringLiteral("Ajanda yüklü anahtar yok; ilk kullanımda parola sorulabilir.");
            const auto ed = std::find_if(keys.begin(), keys.end(), [](const DoctorSshKey &k) {
                return k.type.startsWith(QLatin1String("Ed25519"));
            });
            const QString name = ed != keys.end() ? ed->name : keys.first().name;
            // The name comes from a file name; drQuoted so the copied command cannot run anything else.
            check.fixes << QStringLiteral("ssh-add --apple-use-keychain ~/.ssh/") + ShellWord::quote(name);
        } else {
            check.summary = head + QStringLiteral(" \u00B7 ajanda ") + QString::number(*agentCount);
        }
    } else {
        check.status = DoctorStatus::warning;
        check.summary = head + QStringLiteral(" \u00B7 ssh-agent'a ulaşılamadı");
    }
    if (types.contains(QStringLiteral("DSA"))) {
        check.status = DoctorStatus::warning;
        check.summary += QStringLiteral(" \u00B7 DSA desteklenmiyor");
    }
}

void gpg(DoctorCheck &check, const std::optional<QString> &gpgPath, bool keyFolderExists, bool commitSigning,
         const std::optional<QString> &signingFormat, bool macSystem)
{
    check.why = QStringLiteral(
        "İmzalı commit için (GitHub'da \u201CVerified\u201D). Gerekli değil; açıksa gpg kurulu olmalı.");
    if (gpgPath) {
        check.status = DoctorStatus::ok;
        check.summary = QStringLiteral("Kurulu");
        if (commitSigning)
            check.summary += QStringLiteral(" \u00B7 commit imzalama açık");
        check.details << QStringLiteral("Konum: ") + *gpgPath
                      << (keyFolderExists ? QStringLiteral("~/.gnupg var")
                                          : QStringLiteral("~/.gnupg yok (anahtar oluşturulmamış)"));
    } else if (commitSigning && signingFormat != QStringLiteral("ssh")) {
        check.status = DoctorStatus::problem;
        check.summary = QStringLiteral("commit.gpgsign açık ama gpg yok");
        check.fixes << drInstallFixes(macSystem, QStringLiteral("gnupg"), QStringLiteral("gnupg"),
                                      QStringLiteral("gnupg2"), QStringLiteral("gnupg"));
    } else if (commitSigning) {
        check.status = DoctorStatus::info;
        check.summary = QStringLiteral("Gerekmez (commit'ler SSH ile imzalanıyor)");
    } else {
        check.status = DoctorStatus::info;
        check.summary = QStringLiteral("Kurulu değil (gerekli değil)");
    }
}

void toolchain(DoctorCheck &check, const QString &cc, const QString &make, const std::optional<bool> &buildEssential)
{
    check.why = QStringLiteral("git, dil eklentileri ve kaynaktan kurulan paketler derleyiciye (cc) ve make'e dayanır; "
                               "yoksa ilk derlemede kurulum yarıda kalır.");
    QStringList missing;
    if (cc.isEmpty())
        missing << QStringLiteral("cc");
    else
        check.details << QStringLiteral("Derleyici: ") + cc;
    if (make.isEmpty())
        missing << QStringLiteral("make");
    else
        check.details << QStringLiteral("make: ") + make;
    if (buildEssential)
        check.details << (*buildEssential ? QStringLiteral("build-essential paketi kurulu")
                                          : QStringLiteral("build-essential paketi kurulu değil"));
    if (missing.isEmpty()) {
        check.status = DoctorStatus::ok;
        check.summary = buildEssential.value_or(false) ? QStringLiteral("cc, make \u00B7 build-essential")
                                                       : QStringLiteral("cc, make");
        return;
    }
    check.status = DoctorStatus::problem;
    check.summary = missing.size() == 2 ? QStringLiteral("Kurulu değil") : missing.first() + QStringLiteral(" yok");
    check.fixes << drInstallFixes(false, {}, QStringLiteral("build-essential"), QStringLiteral("gcc make"),
                                  QStringLiteral("base-devel"));
}

void containers(DoctorCheck &check, const QStringList &installed, const QStringList &running, bool macSystem)
{
    check.why = macSystem ? QStringLiteral("Kapsayıcılar (Docker) için; Mac'te Linux sanal makinesiyle çalışır ve "
                                           "çalışırken bellek tutar.")
                          : QStringLiteral("Kapsayıcılar (Docker, Podman) için; hizmeti çalışırken bellek tutar.");
    for (const QString &name : installed)
        check.details << QStringLiteral("Kurulu: ") + name;
    for (const QString &name : running)
        check.details << QStringLiteral("Çalışıyor: ") + name;
    // Docker's command without its daemon answers nothing: here the daemon is a system service.
    const bool dockerIdle =
        !macSystem && !running.contains(QStringLiteral("Docker")) &&
        std::any_of(installed.begin(), installed.end(),
                    [](const QString &name) { return name == QLatin1String("Docker") || name.startsWith(QLatin1String("Docker ")); });
    if (dockerIdle) {
        check.details << QStringLiteral("Docker kurulu, hizmeti (dockerd) çalışmıyor");
        check.fixes << QStringLiteral("sudo systemctl start docker");
    }
    if (!running.isEmpty()) {
        check.status = DoctorStatus::ok;
        check.summary = running.join(QStringLiteral(", ")) + QStringLiteral(" çalışıyor");
        if (dockerIdle)
            check.summary += QStringLiteral(" \u00B7 Docker hizmeti çalışmıyor");
    } else if (!installed.isEmpty()) {
        check.status = DoctorStatus::info;
        check.summary = installed.join(QStringLiteral(", ")) +
                        (dockerIdle && installed.size() == 1 ? QStringLiteral(" \u00B7 hizmeti çalışmıyor")
                                                             : QStringLiteral(" \u00B7 çalışmıyor"));
    } else {
        check.status = DoctorStatus::info;
        check.summary = QStringLiteral("Kurulu değil");
        check.fixes << drInstallFixes(macSystem, QStringLiteral("colima docker"), QStringLiteral("docker.io"),
                                      QStringLiteral("podman"), QStringLiteral("docker"));
    }
}

void languages(DoctorCheck &check, const QList<DoctorLanguage> &entries, bool macSystem)
{
    check.why = QStringLiteral("Terminalde hangi sürümün çalıştığı; proje beklediğinden farklıysa derleme "
                               "ya da bağımlılıklar bozulur.");
    check.link = DoctorLink::sdk;
    QList<DoctorLanguage> found = entries;
    for (DoctorLanguage &entry : found)
        if (entry.path == QStringLiteral("/usr/bin/java") && !entry.version)
            entry.path.reset();
    QStringList parts;
    for (const DoctorLanguage &entry : std::as_const(found)) {
        const QString version = entry.version.value_or(QStringLiteral("?"));
        if (!entry.path) {
            check.details << entry.name + QStringLiteral(": yok");
            continue;
        }
        check.details << entry.name + QStringLiteral(": ") + version + QStringLiteral(" \u2014 ") +
                             *entry.path;
        QString part = entry.name + u' ' + version;
        if (macSystem && *entry.path == QLatin1String("/usr/bin/python3"))
            part += QStringLiteral(" (macOS'un)");
        parts << part;
    }
    if (parts.isEmpty()) {
        check.status = DoctorStatus::info;
        check.summary = QStringLiteral("Node, Python, Java bulunamadı");
        return;
    }
    check.summary = parts.join(kDrJoin);
    const auto python = std::find_if(found.cbegin(), found.cend(), [](const DoctorLanguage &e) {
        return e.name == QLatin1String("Python");
    });
    if (macSystem && python != found.cend() && python->path == QStringLiteral("/usr/bin/python3")) {
        check.status = DoctorStatus::warning;
        check.details << QStringLiteral(
            "python3 macOS'un Komut Satırı Araçları ile gelen sürümü; projeler için "
            "Homebrew, pyenv ya da uv önerilir.");
        check.fixes << QStringLiteral("brew install python");
    } else {
        check.status = DoctorStatus::ok;
    }
}

void fd(DoctorCheck &check, const std::optional<qint64> &shellLimit,
        const std::optional<DoctorMaxfiles> &maxfiles, const QString &shell, const QString &terminal)
{
    check.why = QStringLiteral(
        "npm, jest, webpack, Gradle gibi çok dosya izleyen araçlar düşük limitte \u201Ctoo many "
        "open files\u201D hatası verir.");
    const auto known = [](const std::optional<qint64> &v) {
        return v ? QString::number(*v) : QStringLiteral("?");
    };
    if (maxfiles)
        check.details << QStringLiteral("launchctl maxfiles: ") + known(maxfiles->soft) +
                             QStringLiteral(" / ") +
                             (maxfiles->hardUnlimited ? QStringLiteral("sınırsız") : known(maxfiles->hard));
    if (!shellLimit) {
        check.status = DoctorStatus::info;
        check.summary = QStringLiteral("Okunamadı");
        return;
    }
    const qint64 u = *shellLimit;
    const QString shown =
        u == std::numeric_limits<qint64>::max() ? QStringLiteral("sınırsız") : QString::number(u);
    check.details.prepend(terminal + QStringLiteral(" (ulimit -n): ") + shown);
    if (u >= 1024) {
        check.status = DoctorStatus::ok;
        check.summary = ProductName::locative(terminal) + QLatin1Char(' ') + shown;
        return;
    }
    check.status = DoctorStatus::warning;
    check.summary = ProductName::locative(terminal) + QLatin1Char(' ') + shown + QStringLiteral(" (düşük)");
    // The file a new terminal's shell reads: zsh's and bash's own, the profile for the others.
    const QString shellName = shell.section(QLatin1Char('/'), -1);
    const QString startFile = shellName == QLatin1String("zsh")    ? QStringLiteral("~/.zshrc")
                              : shellName == QLatin1String("bash") ? QStringLiteral("~/.bashrc")
                                                                   : QStringLiteral("~/.profile");
    check.fixes << QStringLiteral("echo 'ulimit -n 10240' >> ") + startFile;
    // Only where launchd answered: the system-wide limit it speaks of is launchd's.
    if (maxfiles)
        check.details << QStringLiteral(
            "macOS 13.5+ sistem genelinde artırmayı engelleyebilir; kabuk başına ulimit güvenilir yoldur.");
}

void disk(DoctorCheck &check, const std::optional<qint64> &available, const std::optional<qint64> &total)
{
    check.why =
        QStringLiteral("Kapsayıcı imajları ve derleme önbellekleri hızla dolar; yer azalınca derleme ve "
                       "güncellemeler başarısız olur.");
    check.link = DoctorLink::programs;
    if (!available || !total || *total < 1) {
        check.status = DoctorStatus::info;
        check.summary = QStringLiteral("Okunamadı");
        return;
    }
    const double f = static_cast<double>(*available) / 1e9;
    const double share = static_cast<double>(*available) / static_cast<double>(*total);
    check.summary = gigabytesText(*available) + QStringLiteral(" boş / ") + gigabytesText(*total);
    if (f < 5)
        check.status = DoctorStatus::problem;
    else if (f < 20 || (f < 50 && share < 0.1))
        check.status = DoctorStatus::warning;
    else
        check.status = DoctorStatus::ok;
}

void caseSensitivity(DoctorCheck &check, const std::optional<bool> &caseSensitive, bool macSystem)
{
    check.why =
        QStringLiteral("Bazı dosya sistemleri (FAT, exFAT, NTFS; başka sistemlerin diskleri) \u201CDosya.txt\u201D ile "
                       "\u201Cdosya.txt\u201Dyi aynı sayar; burada ayrı olan dosyalar orada çakışabilir.");
    check.status = DoctorStatus::info;
    if (!caseSensitive) {
        check.summary = QStringLiteral("Okunamadı");
    } else if (*caseSensitive) {
        check.summary = QStringLiteral("Duyarlı");
    } else if (macSystem) {
        check.summary = QStringLiteral("Duyarsız (APFS varsayılanı)");
        check.details << QStringLiteral(
            "Çakışma riski olan depolar için Disk İzlencesi'nde büyük/küçük harf duyarlı "
            "ayrı bir APFS birimi açılabilir.");
    } else {
        // Here the home folder lies on such a file system only by choice (a shared or foreign disk).
        check.summary = QStringLiteral("Duyarsız");
        check.details << QStringLiteral(
            "Çakışma riski olan depolar büyük/küçük harf duyarlı bir dosya sisteminde (ext4, Btrfs) "
            "tutulabilir.");
    }
}

void gatekeeper(DoctorCheck &check, const std::optional<bool> &enabled)
{
    check.why = QStringLiteral(
        "İndirilen uygulamaların imza ve noter onayını denetler; kapalıysa kötü amaçlı yazılım "
        "uyarısız açılır.");
    if (!enabled) {
        check.status = DoctorStatus::info;
        check.summary = QStringLiteral("Okunamadı");
        check.fixes << QStringLiteral("spctl --status");
    } else if (*enabled) {
        check.status = DoctorStatus::ok;
        check.summary = QStringLiteral("Açık");
    } else {
        check.status = DoctorStatus::warning;
        check.summary = QStringLiteral("Kapalı");
        check.fixes << QStringLiteral("sudo spctl --master-enable");
    }
}

} // namespace DoctorEvaluate
