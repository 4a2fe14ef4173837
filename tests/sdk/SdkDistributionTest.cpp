#include "sdk/SdkScan.h"
#include "sdk/views/SdkPanel.h"

#include "TempHome.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <unistd.h>

namespace {

class SdkDistributionTest : public TempHomeTest
{
protected:
    void link(const QString &target, const QString &at)
    {
        QDir().mkpath(QFileInfo(at).absolutePath());
        ASSERT_EQ(::symlink(QFile::encodeName(target).constData(), QFile::encodeName(at).constData()), 0);
    }
    // A package's file list as dpkg keeps it: the paths as on the installed system.
    void owns(const QString &listName, const QStringList &paths)
    {
        writeFile(root() + "/var/lib/dpkg/info/" + listName, ("/.\n/usr\n" + paths.join('\n') + "\n").toUtf8());
    }
    SdkRoots roots() const
    {
        return SdkRoots{home(), root(), {root() + "/opt/homebrew", root() + "/usr/local"}};
    }
    QStringList listed(SdkLanguage lang) const
    {
        QStringList out;
        for (const SdkInstall &i : SdkScan::installs(lang, roots(), {}))
            out << i.version + "[" + SdkTools::rawValue(i.tool) + "]" + (i.toolName ? " " + *i.toolName : QString());
        return out;
    }
    // A Debian-like root: JDKs beside a link and a source folder, node, two Pythons, Ruby, Go, .NET.
    void debianRoot()
    {
        writeFile(root() + "/etc/os-release", "PRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\n"
                                              "NAME=\"Debian GNU/Linux\"\nID=debian\n");
        const QString jdk = root() + "/usr/lib/jvm/java-17-openjdk-amd64";
        writeFile(jdk + "/release", "JAVA_VERSION=\"17.0.15\"\n");
        writeScript(jdk + "/bin/java", "exit 0");
        writeScript(jdk + "/bin/javac", "exit 0");
        link("java-17-openjdk-amd64", root() + "/usr/lib/jvm/java-1.17.0-openjdk-amd64");
        writeFile(root() + "/usr/lib/jvm/.java-1.17.0-openjdk-amd64.jinfo", "x");
        writeFile(root() + "/usr/lib/jvm/openjdk-17/src.zip", "x");
        const QString temurin = root() + "/usr/lib/jvm/temurin-25-jdk-amd64";
        writeFile(temurin + "/release", "IMPLEMENTOR=\"Eclipse Adoptium\"\nJAVA_VERSION=\"25.0.3\"\n");
        writeScript(temurin + "/bin/java", "exit 0");
        owns("openjdk-17-jre-headless:amd64.list",
             {"/usr/lib/jvm/java-17-openjdk-amd64", "/usr/lib/jvm/java-17-openjdk-amd64/bin/java"});
        owns("openjdk-17-jdk-headless:amd64.list",
             {"/usr/lib/jvm/java-17-openjdk-amd64", "/usr/lib/jvm/java-17-openjdk-amd64/bin/javac"});

        writeScript(root() + "/usr/bin/node", "exit 0");
        link("node", root() + "/usr/bin/nodejs");
        owns("nodejs.list", {"/usr/bin/node", "/usr/bin/nodejs"});
        writeScript(root() + "/usr/bin/python3.11", "exit 0");
        writeScript(root() + "/usr/bin/python3.12", "exit 0"); // placed by hand: no package owns it
        writeScript(root() + "/usr/bin/python3.11-config", "exit 0");
        link("python3.11", root() + "/usr/bin/python3");
        owns("python3.11-minimal.list", {"/usr/bin/python3.11"});
        owns("python3-minimal:amd64.list", {"/usr/bin/python3"});
        writeScript(root() + "/usr/bin/ruby3.1", "exit 0");
        link("ruby3.1", root() + "/usr/bin/ruby");
        owns("ruby3.1.list", {"/usr/bin/ruby3.1"});
        writeFile(root() + "/usr/lib/go-1.19/VERSION", "go1.19.8\n");
        writeScript(root() + "/usr/lib/go-1.19/bin/go", "exit 0");
        link("go-1.19", root() + "/usr/lib/go");
        owns("golang-1.19-go.list", {"/usr/lib/go-1.19/bin/go"});
        QDir().mkpath(root() + "/usr/lib/dotnet/sdk/8.0.100");
        owns("dotnet-sdk-8.0.list", {"/usr/lib/dotnet/sdk/8.0.100"});
        writeFile(root() + "/var/lib/dpkg/status",
                  "Package: nodejs\nStatus: install ok installed\nVersion: 20.20.2-1nodesource1+repack1\n\n"
                  "Package: python3.11-minimal\nVersion: 3.11.2-6+deb12u6\n\n"
                  "Package: python3-minimal\nVersion: 3.11.2-1+b1\n\n"
                  "Package: ruby3.1\nVersion: 1:3.1.2-7+deb12u1\n");
    }
};

TEST_F(SdkDistributionTest, PackagesOfTheDistributionWithTheirOwners)
{
    debianRoot();
    // The unowned JDK stays a hand-placed one; the link and the source folder add nothing.
    EXPECT_EQ(listed(SdkLanguage::java), (QStringList{"25.0.3[JVM klasörü] temurin-25-jdk-amd64",
                                                      "17.0.15[Dağıtım paketi] openjdk-17-jdk-headless"}));
    const QList<SdkInstall> java = SdkScan::installs(SdkLanguage::java, roots(), {});
    EXPECT_EQ(java.at(0).vendor, "Eclipse Adoptium");
    EXPECT_EQ(java.at(1).vendor, "Debian"); // no IMPLEMENTOR: the distribution's name
    EXPECT_EQ(java.at(1).home, root() + "/usr/lib/jvm/java-17-openjdk-amd64");

    EXPECT_EQ(listed(SdkLanguage::node), QStringList{"20.20.2[Dağıtım paketi] nodejs"});
    const SdkInstall node = SdkScan::installs(SdkLanguage::node, roots(), {}).at(0);
    EXPECT_EQ(node.home, root() + "/usr/bin/node");
    EXPECT_EQ(node.binDir, root() + "/usr/bin");
    EXPECT_EQ(listed(SdkLanguage::python),
              (QStringList{"3.12[Resmi paket]", "3.11.2[Dağıtım paketi] python3.11-minimal"}));
    EXPECT_EQ(listed(SdkLanguage::ruby), QStringList{"3.1.2[Dağıtım paketi] ruby3.1"});
    EXPECT_EQ(listed(SdkLanguage::go), QStringList{"1.19.8[Dağıtım paketi] golang-1.19-go"});
    EXPECT_EQ(listed(SdkLanguage::dotnet), QStringList{"8.0.100[Dağıtım paketi] dotnet-sdk-8.0"});
    EXPECT_EQ(SdkScan::packageSource(roots()), "Debian paketi");
}

// Without dpkg's records (another package manager), what lies in the distribution's folders is
// still the distribution's; a command with no version anywhere is left out.
TEST_F(SdkDistributionTest, NoPackageDatabase)
{
    writeFile(root() + "/usr/lib/os-release", "NAME=\"Fedora Linux\"\nID=fedora\n");
    writeFile(root() + "/usr/lib/jvm/java-21-openjdk/release", "JAVA_VERSION=\"21.0.5\"\n");
    writeScript(root() + "/usr/lib/jvm/java-21-openjdk/bin/java", "exit 0");
    writeScript(root() + "/usr/bin/python3.13", "exit 0");
    writeScript(root() + "/usr/bin/node", "exit 0");
    EXPECT_EQ(listed(SdkLanguage::java), QStringList{"21.0.5[Dağıtım paketi]"});
    EXPECT_EQ(SdkScan::installs(SdkLanguage::java, roots(), {}).at(0).vendor, "Fedora");
    EXPECT_EQ(listed(SdkLanguage::python), QStringList{"3.13[Dağıtım paketi]"});
    EXPECT_TRUE(listed(SdkLanguage::node).isEmpty());
    EXPECT_EQ(SdkScan::packageSource(roots()), "Fedora paketi");
}

TEST_F(SdkDistributionTest, PackageTextsAndVersions)
{
    const struct
    {
        const char *text;
        std::optional<QString> name;
    } releases[] = {
        {"NAME=\"Debian GNU/Linux\"\nID=debian\n", "Debian"},
        {"NAME=Ubuntu\n", "Ubuntu"},
        {"NAME='Linux Mint'\n", "Linux Mint"},
        {"ID=arch\n", "Arch"},
        {"PRETTY_NAME=x\n", std::nullopt},
    };
    for (const auto &c : releases)
        EXPECT_EQ(SdkScan::distributionName(c.text), c.name) << c.text;
    const std::pair<const char *, const char *> versions[] = {
        {"20.20.2-1nodesource1+repack1", "20.20.2"}, {"1:3.1.2-7+deb12u1", "3.1.2"},
        {"17.0.15+6-1~deb12u1", "17.0.15"},          {"2.0", "2.0"},
        {"", ""},                                    {"abc-1", ""}};
    for (const auto &[raw, upstream] : versions)
        EXPECT_EQ(SdkScan::upstreamVersion(raw), upstream) << raw;
}

// The hints name brew only where brew is on the PATH (Homebrew's own folder alone is not enough: the
// terminal would not find it); else the distribution's packages that exist, and where no package
// manager is known, only the version managers' commands.
TEST_F(SdkDistributionTest, InstallHintsNameOnlyCommandsThisMachineHas)
{
    const QString brewBin = root() + "/home/linuxbrew/.linuxbrew/bin";
    writeScript(brewBin + "/brew", "exit 0");
    const QString otherBin = root() + "/usr/bin";
    const struct
    {
        bool aptGet;
        QString path;
        SdkPackageManager manager;
        QStringList java;
        QStringList go;
        QStringList dotnet;
    } cases[] = {
        {true, otherBin, SdkPackageManager::apt,
         {"sudo apt install default-jdk", "sudo apt install openjdk-17-jdk"},
         {"sudo apt install golang-go"},
         {}},
        {true, otherBin + ":" + brewBin, SdkPackageManager::homebrew,
         {"brew install openjdk@21", "brew install openjdk@17", "brew install openjdk",
          "brew install --cask temurin@21"},
         {"brew install go", "brew install go@1.23"},
         {"brew install --cask dotnet-sdk", "brew install dotnet"}},
        {false, otherBin, SdkPackageManager::none, {}, {}, {}},
        {false, brewBin, SdkPackageManager::homebrew,
         {"brew install openjdk@21", "brew install openjdk@17", "brew install openjdk",
          "brew install --cask temurin@21"},
         {"brew install go", "brew install go@1.23"},
         {"brew install --cask dotnet-sdk", "brew install dotnet"}},
        // A relative folder on the PATH names no place.
        {true, "home/linuxbrew/.linuxbrew/bin", SdkPackageManager::apt,
         {"sudo apt install default-jdk", "sudo apt install openjdk-17-jdk"},
         {"sudo apt install golang-go"},
         {}},
    };
    for (const auto &c : cases) {
        QFile::remove(root() + "/usr/bin/apt-get");
        if (c.aptGet)
            writeScript(root() + "/usr/bin/apt-get", "exit 0");
        const SdkPackageManager manager = SdkScan::packageManager(roots(), c.path);
        EXPECT_EQ(manager, c.manager) << c.path.toStdString() << " apt-get " << c.aptGet;
        EXPECT_EQ(SdkLanguages::installHints(SdkLanguage::java, manager), c.java) << c.path.toStdString();
        EXPECT_EQ(SdkLanguages::installHints(SdkLanguage::go, manager), c.go) << c.path.toStdString();
        EXPECT_EQ(SdkLanguages::installHints(SdkLanguage::dotnet, manager), c.dotnet) << c.path.toStdString();
    }
    // Without a package manager the version managers' commands stay.
    EXPECT_EQ(SdkLanguages::installHints(SdkLanguage::node, SdkPackageManager::none),
              (QStringList{"nvm install --lts", "fnm install --lts"}));
    EXPECT_EQ(SdkLanguages::installHints(SdkLanguage::python, SdkPackageManager::apt).value(0),
              "sudo apt install python3");
    EXPECT_EQ(SdkLanguages::installHints(SdkLanguage::ruby, SdkPackageManager::apt).value(0),
              "sudo apt install ruby-full");
    EXPECT_EQ(SdkLanguages::installHints(SdkLanguage::node, SdkPackageManager::apt).value(0),
              "sudo apt install nodejs");
    for (SdkLanguage lang : SdkLanguages::allCases)
        for (SdkPackageManager manager : {SdkPackageManager::dnf, SdkPackageManager::pacman})
            EXPECT_FALSE(SdkLanguages::installHints(lang, manager).isEmpty());
}

// A package's vendor is mostly the distribution its source already names.
TEST(SdkDistribution, SourceChipTexts)
{
    const auto install = [](const char *vendor, SdkTool tool, std::optional<QString> name) {
        return SdkInstall{SdkLanguage::java, "17", vendor, tool, "/h", "/h/bin", name};
    };
    EXPECT_EQ(SdkPanel::sourceChip(install("Debian", SdkTool::package, "nodejs"), "Debian paketi"),
              "Debian paketi · nodejs");
    EXPECT_EQ(SdkPanel::sourceChip(install("Eclipse Adoptium", SdkTool::package, "temurin-21-jdk"), "Debian paketi"),
              "Eclipse Adoptium · Debian paketi · temurin-21-jdk");
    EXPECT_EQ(SdkPanel::sourceChip(install("Fedora", SdkTool::package, std::nullopt), "Fedora paketi"),
              "Fedora paketi");
    EXPECT_EQ(SdkPanel::sourceChip(install("nvm", SdkTool::nvm, "v20"), "nvm"), "nvm");
    EXPECT_EQ(SdkPanel::sourceChip(install("Eclipse Adoptium", SdkTool::sdkman, "21-tem"), "SDKMAN!"),
              "Eclipse Adoptium · SDKMAN!");
}

// Homebrew's Linux prefix holds kegs like the others.
TEST_F(SdkDistributionTest, LinuxHomebrewKegs)
{
    QDir().mkpath(root() + "/home/linuxbrew/.linuxbrew/Cellar/node@22/22.3.0/bin");
    EXPECT_EQ(listed(SdkLanguage::node), QStringList{"22.3.0[Homebrew] node@22"});
}

// The owners found from dpkg's lists are the ones dpkg itself names, on this machine.
TEST(SdkDistribution, OwnersAgreeWithDpkg)
{
    const QString dpkg = TestSupport::hostProgram(QStringLiteral("dpkg"));
    if (dpkg.isEmpty() || !QFileInfo::exists(QStringLiteral("/var/lib/dpkg/info")))
        GTEST_SKIP() << "no dpkg here";
    const SdkRoots roots{QStringLiteral("/nonexistent-home")};
    int compared = 0;
    for (SdkLanguage lang : SdkLanguages::allCases) {
        for (const SdkInstall &install : SdkScan::installs(lang, roots, {})) {
            if (install.tool != SdkTool::package || !install.toolName)
                continue;
            const QString owned = lang == SdkLanguage::java
                                      ? (QFileInfo::exists(install.home + "/bin/javac") ? QString(install.home + "/bin/javac")
                                                                                        : QString(install.home + "/bin/java"))
                                      : install.home;
            QProcess p;
            // dpkg runs dpkg-query from the host's PATH.
            QProcessEnvironment host = QProcessEnvironment::systemEnvironment();
            host.insert(QStringLiteral("PATH"), QString::fromLocal8Bit(TestSupport::hostVariable("PATH")));
            p.setProcessEnvironment(host);
            p.start(dpkg, {QStringLiteral("-S"), owned});
            ASSERT_TRUE(p.waitForFinished(30000));
            const QString out = QString::fromUtf8(p.readAllStandardOutput().left(64 * 1024));
            const QString owners = out.section(QStringLiteral(": "), 0, 0);
            QStringList names;
            for (const QString &o : owners.split(QStringLiteral(", ")))
                names << o.section(':', 0, 0);
            EXPECT_TRUE(names.contains(*install.toolName)) << owned.toStdString() << " " << out.toStdString();
            ++compared;
        }
    }
    if (compared == 0)
        GTEST_SKIP() << "no distribution SDK here";
}

} // namespace
