#include "ProgramsFixture.h"
#include "TestWait.h"
#include "TempHome.h"
#include "platform/Dispatch.h"
#include "platform/StaticCode.h"
#include "platform/ToolPaths.h"
#include "programs/BrewParse.h"
#include "programs/ProgramScan.h"
#include "programs/ProgramsStore.h"

#include <QCoreApplication>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QThread>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <utime.h>

using namespace ProgramsFixture;

namespace {

using Pairs = QList<BrewParse::Versions>;

struct GatedSizes
{
    QList<std::function<void()>> blocks;
    ProgramsStore::Executor executor()
    {
        return [this](std::function<void()> fn) { blocks.append(std::move(fn)); };
    }
};

class BrewStoreTest : public TempHomeTest
{
protected:
    void TearDown() override
    {
        StaticCode::setReader({});
        TempHomeTest::TearDown();
    }
    // A store on standard roots whose only brew is `script`. Only a case about timing out shortens
    // the waits (0.02: 0.3 s for the listings, 0.4 s for the JSON); a loaded machine can take longer
    // than that to start a shell.
    std::unique_ptr<ProgramsStore> storeWithBrew(const QByteArray &script, double timeoutScale = 1)
    {
        ToolPaths::set("brew",
                       script.isEmpty() ? scratch() + "/none" : writeScript(scratch() + "/bin/brew", script));
        ToolPaths::set("brew-local", scratch() + "/none-local");
        auto store = std::make_unique<ProgramsStore>(ProgramsRoots::standard(home()), noApplications());
        store->setBrewTimeoutScale(timeoutScale);
        return store;
    }
    void waitForBrew(ProgramsStore &store, double seconds = 10)
    {
        TestWait::until([&] { return store.brew().kind != ProgramsStore::BrewState::loading; }, int(seconds * 1000));
    }
};

const char *kBrewByArguments = R"(
case "$*" in
  "list --cask --versions") printf 'firefox 120.0\nvisual-studio-code 1.85\n' ;;
  "info --json=v2 --installed --cask") printf '{"casks":[{"token":"visual-studio-code","name":["Visual Studio Code"],"installed":"1.85","artifacts":[{"app":["Visual Studio Code.app"]}]}]}' ;;
  "list --formula --versions") printf 'git 2.43.0\npython@3.12 3.12.1 3.12.0\n' ;;
  "leaves") printf 'git\npython@3.12 \n' ;;
esac
env | sort > "$(dirname "$0")/env.$1"
echo noise >&2
)";

} // namespace

TEST(BrewParseTables, Versions)
{
    const std::pair<const char *, Pairs> cases[] = {
        {"git 2.43.0 2.42.0\n", {{"git", {"2.43.0", "2.42.0"}}}},
        {"solo\n\n\n", {{"solo", {}}}},
        {"  a   1  \r\nb\t2\n", {{"a", {"1"}}, {"b\t2", {}}}},
        {"x 1\x0by 2\xe2\x80\xa8z", {{"x", {"1"}}, {"y", {"2"}}, {"z", {}}}},
        {"dup 1\ndup 2", {{"dup", {"1"}}, {"dup", {"2"}}}},
        {"", {}},
    };
    for (const auto &[text, expected] : cases)
        EXPECT_EQ(BrewParse::versions(QString::fromUtf8(text)), expected) << text;
}

TEST(BrewParseTables, CasksAndTokens)
{
    const std::pair<const char *, QList<CaskInfo>> cases[] = {
        {"not json", {}},
        {"[1,2]", {}},
        {R"({"formulae":[]})", {}},
        {R"({"casks":[1]})", {}},
        {R"({"casks":[{"token":"a","name":[],"installed":null}]})", {{"a", "a", std::nullopt, {}}}},
        {R"({"casks":[{"token":"b","name":["Bee",2],"installed":3,"artifacts":[{"app":["Bee.app",{"target":"/Applications/Renamed.app"}]}]}]})",
         {{"b", "b", std::nullopt, {"Renamed.app"}}}},
        {R"({"casks":[{"token":"c","name":["Cee"],"installed":"1","artifacts":[{"app":[{"other":1}]},{"app":[]},{"zap":[]},{"app":["/x/One.app","Two.app"]}]}]})",
         {{"c", "Cee", "1", {"One.app"}}}},
        {R"({"casks":[{},{"token":5},{"token":""}]})", {{"", "", std::nullopt, {}}}},
    };
    for (const auto &[json, expected] : cases)
        EXPECT_EQ(BrewParse::casks(QByteArray(json)), expected) << json;

    const QList<CaskInfo> casks = {{"vsc", "VS Code", "1", {"Visual Studio Code.app"}}};
    EXPECT_EQ(BrewParse::caskToken("visual studio code.APP", casks, {}), "vsc");
    EXPECT_EQ(BrewParse::caskToken("Google Chrome.app", casks, {"google-chrome"}), "google-chrome");
    EXPECT_EQ(BrewParse::caskToken("My.app Tool.app", casks, {"my-tool"}), "my-tool");
    EXPECT_EQ(BrewParse::caskToken("Other.app", casks, {"something"}), std::nullopt);
}

TEST_F(BrewStoreTest, QueriesPublishStatesAndRecords)
{
    const QString vsc = app(root() + "/Applications", "Visual Studio Code", "com.microsoft.VSCode");
    app(root() + "/Applications", "Firefox", "org.mozilla.firefox");
    auto store = storeWithBrew(kBrewByArguments);
    store->refresh(true);
    TestWait::until([&] { return !store->scanning() && !store->apps().isEmpty(); });
    store->refreshBrew(); // while loading: no second query
    waitForBrew(*store);
    EXPECT_EQ(store->brew().kind, ProgramsStore::BrewState::ready);
    EXPECT_EQ(store->caskTokens(), (QStringList{"firefox", "visual-studio-code"}));
    ASSERT_EQ(store->formulae().size(), 2);
    EXPECT_EQ(store->formulae()[0], (BrewFormula{"git", {"2.43.0"}, true}));
    EXPECT_EQ(store->formulae()[1],
              (BrewFormula{"python@3.12", {"3.12.1", "3.12.0"}, false})); // trailing blank
    for (const ProgramInfo &info : store->apps())
        EXPECT_EQ(info.caskToken, info.path == vsc ? QString("visual-studio-code") : QString("firefox"));

    QFile env(scratch() + "/bin/env.leaves");
    ASSERT_TRUE(env.open(QIODevice::ReadOnly));
    QStringList names;
    for (const QByteArray &line : env.readAll().split('\n')) {
        if (!line.isEmpty())
            names << QString::fromUtf8(line.left(line.indexOf('=')));
    }
    names.removeAll("PWD"); // the shell adds these two itself
    names.removeAll("SHLVL");
    names.removeAll("_");
    EXPECT_EQ(names, (QStringList{"HOME", "HOMEBREW_NO_ANALYTICS", "HOMEBREW_NO_AUTO_UPDATE",
                                  "HOMEBREW_NO_ENV_HINTS", "LANG", "PATH"}));
}

TEST_F(BrewStoreTest, FailuresTimeOutsAndCandidates)
{
    struct Case
    {
        const char *script;
        ProgramsStore::BrewState expected;
        QStringList tokens;
        double timeoutScale = 1;
    };
    const Case cases[] = {
        {"", {ProgramsStore::BrewState::missing, {}}, {}},
        {"exit 1\n", {ProgramsStore::BrewState::failed, "Homebrew hata verdi (çıkış kodu 1)."}, {}},
        {"[ \"$1\" = list ] && [ \"$2\" = --cask ] && { printf 'alpha 1\\nbeta 2\\n'; sleep 5; }\nexit 0\n",
         {ProgramsStore::BrewState::failed, "Homebrew zaman aşımına uğradı."},
         {"alpha", "beta"},
         0.02},
        {"exit 0\n", {ProgramsStore::BrewState::ready, {}}, {}},
    };
    for (const Case &c : cases) {
        auto store = storeWithBrew(c.script, c.timeoutScale);
        store->refreshBrew();
        waitForBrew(*store);
        EXPECT_EQ(store->brew(), c.expected) << c.script;
        EXPECT_EQ(store->caskTokens(), c.tokens) << c.script;
    }

    // A brew that cannot start.
    ToolPaths::set("brew", writeFile(scratch() + "/bad/brew", "#!/no/such/interpreter\n", 0755));
    ProgramsStore broken(ProgramsRoots::standard(home()), noApplications());
    broken.refreshBrew();
    waitForBrew(broken);
    EXPECT_EQ(broken.brew(),
              (ProgramsStore::BrewState{ProgramsStore::BrewState::failed, "Homebrew başlatılamadı."}));

    // Candidate order: the second is used only when the first is not executable.
    const QString local = writeScript(scratch() + "/usr/local/bin/brew", "exit 0\n");
    ToolPaths::set("brew", scratch() + "/none");
    ToolPaths::set("brew-local", local);
    ProgramsStore second(ProgramsRoots::standard(home()), noApplications());
    EXPECT_EQ(second.brewPath(), local);
    EXPECT_EQ(second.cellarURL(), scratch() + "/usr/local/Cellar");
    ToolPaths::set("brew", writeScript(scratch() + "/opt/homebrew/bin/brew", "exit 0\n"));
    EXPECT_EQ(second.brewPath(), scratch() + "/opt/homebrew/bin/brew");
    // Homebrew's Linux prefix comes last, with its Cellar beside its bin folder.
    const QString linux = writeScript(scratch() + "/home/linuxbrew/.linuxbrew/bin/brew", "exit 0\n");
    ToolPaths::set("brew-linux", linux);
    EXPECT_EQ(second.brewPath(), scratch() + "/opt/homebrew/bin/brew");
    ToolPaths::set("brew", scratch() + "/none");
    ToolPaths::set("brew-local", scratch() + "/none-local");
    EXPECT_EQ(second.brewPath(), linux);
    EXPECT_EQ(second.cellarURL(), scratch() + "/home/linuxbrew/.linuxbrew/Cellar");
    ProgramsStore test(ProgramsRoots::testRoots(scratch() + "/R"), noApplications());
    EXPECT_EQ(test.brewPath(), std::nullopt);
    EXPECT_EQ(test.cellarURL(), std::nullopt);
}

TEST_F(BrewStoreTest, RunBrewBoundsAChildHoldingThePipeAndReadsLargeOutput)
{
    const QString holder = writeScript(scratch() + "/holder", "sleep 600 &\nprintf 'first\\n'\nsleep 600\n");
    // The child never ends by itself, so the limit is always reached; it only has to leave a
    // loaded machine time to start the shell and print.
    const auto run = ProgramsStore::runBrew(holder, {}, 2);
    EXPECT_TRUE(run.timedOut);
    EXPECT_EQ(run.output, "first\n");

    const QString big = writeScript(scratch() + "/big", "head -c 307200 /dev/zero | tr '\\0' 'a'\n");
    const auto large = ProgramsStore::runBrew(big, {}, 10);
    EXPECT_FALSE(large.timedOut);
    EXPECT_EQ(large.output.size(), 307200);
}

TEST_F(BrewStoreTest, SizesPassScenarios)
{
    Dispatch::ManualScheduler clock;
    Dispatch::setMain(&clock);
    GatedSizes work;
    const QString R = scratch() + "/R";
    const QString a = app(R + "/Applications", "Alfa", "com.ornek.alfa");
    const QString b = app(R + "/Applications", "Beta", "com.ornek.beta");
    const QString piped = app(R + "/Applications", "Boru|Adı", "com.ornek.boru");
    const QString cacheFile = R + "/program-sizes.json";
    auto make = [&] {
        auto store = std::make_unique<ProgramsStore>(ProgramsRoots::testRoots(R), noApplications());
        store->setWorkExecutor(work.executor());
        return store;
    };
    auto settle = [&] {
        for (int i = 0; i < 6; ++i) {
            while (!work.blocks.isEmpty())
                work.blocks.takeFirst()();
            clock.runPending();
        }
    };
    auto readCache = [&] {
        QFile file(cacheFile);
        file.open(QIODevice::ReadOnly);
        return QJsonDocument::fromJson(file.readAll()).object();
    };
    auto keyOf = [](const QString &path) -> QString {
        struct stat st;
        ::lstat(QFile::encodeName(path).constData(), &st);
        return path + "|" + QString::number(st.st_mtim.tv_sec);
    };

    // Nothing to size: no pass, no file.
    {
        auto empty =
            std::make_unique<ProgramsStore>(ProgramsRoots::testRoots(scratch() + "/empty"), noApplications());
        empty->setWorkExecutor(work.executor());
        empty->startSizing();
        EXPECT_FALSE(empty->sizing());
        EXPECT_TRUE(work.blocks.isEmpty());
        EXPECT_FALSE(QFile::exists(scratch() + "/empty/program-sizes.json"));
    }

    // First pass measures everything; the "|" path never survives a save.
    auto store = make();
    store->refresh(true);
    settle();
    EXPECT_FALSE(store->sizing());
    EXPECT_EQ(store->sizes().value(a), duNonFolders(a));
    EXPECT_EQ(store->developers().value(a), "İmzasız / yerel imza");
    QJsonObject saved = readCache();
    EXPECT_EQ(saved.size(), 2);
    EXPECT_TRUE(saved.contains(keyOf(a)));
    EXPECT_FALSE(saved.contains(keyOf(piped)));

    // Everything known: no pass and the file untouched.
    QFile::remove(cacheFile);
    store->startSizing();
    EXPECT_FALSE(store->sizing());
    EXPECT_TRUE(work.blocks.isEmpty());
    EXPECT_FALSE(QFile::exists(cacheFile));

    // A relaunch: cached sizes appear at once; developers missing means a signature-only pass that
    // walks nothing (the cached figure stays), then the file is rewritten.
    QJsonObject planted;
    planted.insert(keyOf(a), 111);
    planted.insert(keyOf(b), 222);
    planted.insert(R + "/Applications/Gone.app|5", 333); // an uninstalled app: pruned at save
    writeFile(cacheFile, QJsonDocument(planted).toJson());
    store = make();
    store->refresh(true);
    while (!work.blocks.isEmpty())
        work.blocks.takeFirst()(); // the scan
    clock.runPending();
    EXPECT_EQ(store->sizes().value(a), 111);
    EXPECT_TRUE(store->sizing());
    settle();
    EXPECT_EQ(store->sizes().value(a), 111);
    EXPECT_EQ(store->developers().size(), 3);
    saved = readCache();
    EXPECT_EQ(saved.value(keyOf(a)).toInt(), 111);
    EXPECT_FALSE(saved.contains(R + "/Applications/Gone.app|5"));

    // A modified bundle: measured again under its new key; both keys stay.
    const QString oldKey = keyOf(b);
    struct utimbuf times
    {
        1600000000, 1600000000
    };
    ::utime(QFile::encodeName(b).constData(), &times);
    store = make();
    store->refresh(true);
    settle();
    saved = readCache();
    EXPECT_TRUE(saved.contains(oldKey));
    EXPECT_EQ(saved.value(b + "|1600000000").toInteger(), duNonFolders(b));

    // Cancel mid-pass, and a start while a pass runs.
    store = make();
    QFile::remove(cacheFile);
    store->refresh(true);
    while (!work.blocks.isEmpty())
        work.blocks.takeFirst()();
    clock.runPending(); // scan published, a sizes pass queued
    ASSERT_EQ(work.blocks.size(), 1);
    store->startSizing(); // supersedes the queued pass
    ASSERT_EQ(work.blocks.size(), 2);
    work.blocks.takeFirst()();
    clock.runPending();
    EXPECT_TRUE(store->sizing()); // the superseded pass does not decide
    store->cancelSizing();
    EXPECT_FALSE(store->sizing());
    settle();
    EXPECT_FALSE(store->sizing());
    EXPECT_FALSE(QFile::exists(cacheFile)); // a cancelled pass writes nothing

    // Cache files of another shape load as empty.
    for (const QByteArray &bytes :
         {QByteArray("[1,2]"), QByteArray("{\"x|1\": 1.5}"), QByteArray("{\"x|1\": \"1\"}")}) {
        writeFile(cacheFile, bytes);
        store = make();
        store->startSizing();
        EXPECT_TRUE(store->sizes().isEmpty()) << bytes.constData();
        settle();
    }
    Dispatch::setMain(nullptr);
}
