#include "sdk/SdkScan.h"

#include "TempHome.h"

#include <QDir>
#include <QFile>
#include <sys/stat.h>
#include <unistd.h>

namespace {

class SdkScanTest : public TempHomeTest
{
protected:
    void dir(const QString &path) { QDir().mkpath(path); }
    void link(const QString &target, const QString &at)
    {
        QDir().mkpath(QFileInfo(at).absolutePath());
        ASSERT_EQ(::symlink(QFile::encodeName(target).constData(), QFile::encodeName(at).constData()), 0);
    }
    SdkRoots roots() const
    {
        return SdkRoots{home(), root(), {root() + "/opt/homebrew", root() + "/usr/local"}};
    }
    QStringList listed(SdkLanguage lang, const QString &javaHome = {}) const
    {
        QStringList out;
        for (const SdkInstall &i : SdkScan::installs(lang, roots(), javaHome))
            out << i.version + "[" + SdkTools::rawValue(i.tool) + "]" +
                       (i.toolName ? " " + *i.toolName : QString());
        return out;
    }
};

TEST_F(SdkScanTest, EmptyWorldListsNothing)
{
    for (SdkLanguage lang : SdkLanguages::allCases)
        EXPECT_TRUE(SdkScan::installs(lang, roots(), {}).isEmpty());
}

TEST_F(SdkScanTest, EveryLanguageFromItsSources)
{
    const QString brew = root() + "/opt/homebrew";
    // Java: a keg linked from opt and one that is not, a JDK bundle with a release file, SDKMAN!.
    dir(brew + "/Cellar/openjdk@21/21.0.1/libexec/openjdk.jdk/Contents/Home/bin");
    dir(brew + "/Cellar/openjdk@21/21.0.2/libexec/openjdk.jdk/Contents/Home/bin");
    dir(brew + "/Cellar/openjdk-headless/1/libexec/openjdk.jdk/Contents/Home");
    link(brew + "/Cellar/openjdk@21/21.0.2", brew + "/opt/openjdk@21");
    const QString jvm = root() + "/Library/Java/JavaVirtualMachines/temurin-21.jdk/Contents/Home";
    writeFile(jvm + "/release",
              "JAVA_VERSION=\"21.0.3\"\nIMPLEMENTOR=\"Eclipse Adoptium\"\nOTHER=\nJAVA_VERSION=\"21.0.4\"\n");
    dir(root() + "/Library/Java/JavaVirtualMachines/bare.jdk");
    for (const char *name : {"current", "latest", "17.0.9-tem"})
        dir(home() + "/.sdkman/candidates/java/" + name);
    // java_home repeats the Homebrew keg through a link: listed once, as the keg.
    link(brew + "/Cellar/openjdk@21/21.0.2/libexec/openjdk.jdk",
         root() + "/Library/Java/JavaVirtualMachines/openjdk-21.jdk");
    const QString listing =
        "Matching Java Virtual Machines (2):\n    21.0.2 (arm64) \"Homebrew\" - \"OpenJDK 21.0.2\" " + brew +
        "/opt/openjdk@21/libexec/openjdk.jdk/Contents/Home\n    22 (x86) " + root() + "/jdk22\n/no version\n";
    dir(root() + "/jdk22");
    // A JDK an IDE downloaded into ~/.jdks, its home the folder itself.
    writeFile(home() + "/.jdks/corretto-21.0.5/release",
              "JAVA_VERSION=\"21.0.5\"\nIMPLEMENTOR=\"Amazon.com Inc.\"\n");
    dir(home() + "/.jdks/corretto-21.0.5/bin");
    EXPECT_EQ(listed(SdkLanguage::java, listing),
              (QStringList{"22[JVM klasörü]", "21.0.5[JVM klasörü] corretto-21.0.5",
                           "21.0.4[JVM klasörü] temurin-21.jdk", "21.0.2[Homebrew] openjdk@21",
                           "21.0.1[Homebrew] openjdk@21", "17.0.9-tem[SDKMAN!] 17.0.9-tem",
                           "latest[SDKMAN!] latest", "bare.jdk[JVM klasörü] bare.jdk"}));
    const auto java = SdkScan::installs(SdkLanguage::java, roots(), listing);
    const auto keg =
        std::find_if(java.begin(), java.end(), [](const SdkInstall &i) { return i.version == "21.0.2"; });
    EXPECT_EQ(keg->home, brew + "/opt/openjdk@21/libexec/openjdk.jdk/Contents/Home");
    EXPECT_EQ(java.at(1).vendor, "Amazon.com Inc.");
    EXPECT_EQ(java.at(1).home, home() + "/.jdks/corretto-21.0.5");
    EXPECT_EQ(java.at(1).binDir, home() + "/.jdks/corretto-21.0.5/bin");
    EXPECT_EQ(java.at(2).vendor, "Eclipse Adoptium");
    EXPECT_EQ(java.at(2).home, jvm);

    // Node: nvm with leading v, aliases skipped; fnm's nested bin.
    for (const char *name : {"v20.11.0", "v18.19.1", "current", "system"})
        dir(home() + "/.nvm/versions/node/" + QString(name));
    dir(home() + "/.local/share/fnm/node-versions/v22.1.0/installation/bin");
    EXPECT_EQ(listed(SdkLanguage::node),
              (QStringList{"22.1.0[fnm] v22.1.0", "20.11.0[nvm] v20.11.0", "18.19.1[nvm] v18.19.1"}));
    EXPECT_TRUE(SdkScan::installs(SdkLanguage::node, roots(), {}).at(0).binDir.endsWith("/installation/bin"));

    // Python: libexec/bin when there, uv names, python.org "Current" skipped, a stray file listed.
    dir(brew + "/Cellar/python@3.12/3.12.1/libexec/bin");
    dir(brew + "/Cellar/python@3.11/3.11.7/bin");
    dir(brew + "/Cellar/python/3.13.0");
    dir(root() + "/Library/Frameworks/Python.framework/Versions/Current");
    dir(root() + "/Library/Frameworks/Python.framework/Versions/3.10");
    for (const char *name :
         {"cpython-3.12.1-macos-aarch64-none", "pypy-3.10.14-macos", "graalpy-1-x", "cpython"})
        dir(home() + "/.local/share/uv/python/" + QString(name));
    writeFile(home() + "/.pyenv/versions/notes.txt", "x");
    EXPECT_EQ(listed(SdkLanguage::python),
              (QStringList{"3.12.1[Homebrew] python@3.12", "3.12.1[uv] cpython-3.12.1-macos-aarch64-none",
                           "3.11.7[Homebrew] python@3.11", "3.10.14[uv] pypy-3.10.14-macos",
                           "3.10[python.org] 3.10", "notes.txt[pyenv] notes.txt"}));
    const auto python = SdkScan::installs(SdkLanguage::python, roots(), {});
    EXPECT_TRUE(python.at(0).binDir.endsWith("libexec/bin"));
    EXPECT_TRUE(python.at(2).binDir.endsWith("3.11.7/bin"));

    // Go: official root, ~/sdk, asdf's go/bin.
    writeFile(root() + "/usr/local/go/VERSION", "go1.22.1\ntime 2024\n");
    for (const char *name : {"go1.21.5", "gotip", "go"})
        dir(home() + "/sdk/" + QString(name));
    dir(home() + "/.asdf/installs/golang/1.20.1");
    EXPECT_EQ(listed(SdkLanguage::go), (QStringList{"1.22.1[Resmi paket]", "1.21.5[~/sdk] go1.21.5",
                                                    "1.20.1[asdf] 1.20.1", "tip[~/sdk] gotip"}));
    EXPECT_TRUE(SdkScan::installs(SdkLanguage::go, roots(), {}).at(2).binDir.endsWith("/go/bin"));

    // Ruby and .NET.
    dir(home() + "/.rvm/rubies/ruby-3.3.0");
    dir(home() + "/.rvm/rubies/jruby-9");
    for (const char *name : {"8.0.100", "9.0.100", "NuGetFallbackFolder"})
        dir(root() + "/usr/local/share/dotnet/sdk/" + QString(name));
    EXPECT_EQ(listed(SdkLanguage::ruby), QStringList{"3.3.0[RVM] ruby-3.3.0"});
    const auto dotnet = SdkScan::installs(SdkLanguage::dotnet, roots(), {});
    ASSERT_EQ(dotnet.size(), 2);
    EXPECT_EQ(dotnet.at(0).version, "9.0.100");
    EXPECT_EQ(dotnet.at(0).binDir, root() + "/usr/local/share/dotnet");
}

TEST_F(SdkScanTest, ParsersAndUnreadableFiles)
{
    EXPECT_EQ(SdkScan::releaseInfo("JAVA_VERSION=\"1\"\nJAVA_VERSION=\n").version, "1");
    EXPECT_EQ(SdkScan::uvVersion("cpython"), std::nullopt);
    EXPECT_TRUE(SdkScan::javaHomeEntry("    21.0.1 (arm64) /Library/J"));
    const auto entry = SdkScan::javaHomeEntry("\t21.0.1 (arm64) \"Oracle\" - \"Java\" /Library/Java/Home");
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->vendor, "Oracle");
    EXPECT_EQ(entry->path, "/Library/Java/Home");
    EXPECT_FALSE(SdkScan::javaHomeEntry("x21 /a"));
    EXPECT_FALSE(SdkScan::javaHomeEntry("21/a"));

    // A named pipe as a release or VERSION file must not stall the scan.
    const QString jdk = root() + "/Library/Java/JavaVirtualMachines/fifo.jdk";
    QDir().mkpath(jdk);
    ASSERT_EQ(::mkfifo(QFile::encodeName(jdk + "/release").constData(), 0600), 0);
    QDir().mkpath(root() + "/usr/local/go");
    ASSERT_EQ(::mkfifo(QFile::encodeName(root() + "/usr/local/go/VERSION").constData(), 0600), 0);
    const auto java = SdkScan::installs(SdkLanguage::java, roots(), {});
    ASSERT_EQ(java.size(), 1);
    EXPECT_EQ(java.at(0).version, "fifo.jdk");
    EXPECT_TRUE(SdkScan::installs(SdkLanguage::go, roots(), {}).isEmpty());
}

} // namespace
