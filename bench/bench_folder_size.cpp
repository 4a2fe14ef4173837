// ProgramScan::folderSize against `du -s -l -B1` on one generated tree of 200,000 entries (nested
// folders, mixed sizes, a sparse file, links). Prints both rates, their ratio (target: at least
// 0.8) and whether our figure equals du's total over the entries that are not folders.
#include "programs/ProgramScan.h"

#include "BenchStats.h"

#include <QByteArray>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <vector>
#include <unistd.h>

namespace {

constexpr int kEntries = 200000;

void buildTree(const QString &root)
{
    int made = 0;
    int folderIndex = 0;
    QString folder = root;
    while (made < kEntries) {
        if (made % 40 == 0) {
            folder = root + QStringLiteral("/d%1/e%2").arg(folderIndex % 50).arg(folderIndex);
            QDir().mkpath(folder);
            ++folderIndex;
            made += 1;
            continue;
        }
        const QString path = folder + QStringLiteral("/f%1").arg(made);
        if (made % 97 == 0) {
            QFile::link(root + QStringLiteral("/d0"), path);
        } else {
            QFile file(path);
            file.open(QIODevice::WriteOnly);
            file.write(QByteArray((made % 7) * 1500 + 1, 'x'));
        }
        ++made;
    }
    QFile sparse(root + QStringLiteral("/sparse"));
    sparse.open(QIODevice::WriteOnly);
    sparse.seek(200 * 1024 * 1024);
    sparse.write("z");
}

qint64 runDu(const QString &root, const QStringList &extra)
{
    QProcess du;
    du.start(QStringLiteral("du"),
             QStringList{QStringLiteral("-s"), QStringLiteral("-l"), QStringLiteral("-B1")} + extra +
                 QStringList{root});
    du.waitForFinished(-1);
    return du.readAllStandardOutput().split('\t').value(0).toLongLong();
}

qint64 folderBlocks(const QString &root)
{
    QProcess find;
    find.start(QStringLiteral("find"), {root, QStringLiteral("-type"), QStringLiteral("d"),
                                        QStringLiteral("-printf"), QStringLiteral("%b\\n")});
    find.waitForFinished(-1);
    qint64 total = 0;
    for (const QByteArray &line : find.readAllStandardOutput().split('\n'))
        total += line.toLongLong() * 512;
    return total;
}

} // namespace

int main()
{
    QTemporaryDir dir;
    const QString root = dir.path() + QStringLiteral("/tree");
    buildTree(root);
    // Warm the caches for both sides alike.
    runDu(root, {});
    ProgramScan::folderSize(root);

    // Alternating rounds, medians compared: the machine is shared.
    const int rounds = 7;
    std::vector<double> oursTimes, duTimes;
    qint64 ours = 0;
    qint64 du = 0;
    for (int i = 0; i < rounds; ++i) {
        QElapsedTimer timer;
        timer.start();
        ours = ProgramScan::folderSize(root).value_or(-1);
        oursTimes.push_back(timer.nsecsElapsed() / 1e9);
        timer.restart();
        du = runDu(root, {});
        duTimes.push_back(timer.nsecsElapsed() / 1e9);
    }
    const double oursSeconds = median(oursTimes);
    const double duSeconds = median(duTimes);

    const double oursRate = kEntries / oursSeconds;
    const double duRate = kEntries / duSeconds;
    const qint64 duFiles = du - folderBlocks(root);
    std::printf("folderSize: %.0f items/s, du -s -l -B1: %.0f items/s, ratio %.2f (target >= 0.80)\n",
                oursRate, duRate, oursRate / duRate);
    std::printf("folderSize %lld bytes, du over non-folders %lld bytes: %s\n", (long long)ours,
                (long long)duFiles, ours == duFiles ? "equal" : "DIFFERENT");
    return ours == duFiles ? 0 : 1;
}
