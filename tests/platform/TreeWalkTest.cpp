#include "platform/TreeWalk.h"

#include "DeepTree.h"
#include "TempHome.h"

#include <QDir>
#include <QFile>
#include <QMap>

#include <gtest/gtest.h>
#include <algorithm>
#include <cstdio>

namespace {

using TreeWalkTest = TempHomeTest;

struct Walked
{
    TreeWalk::Result result;
    QMap<QByteArray, int> seen; // relative path of each entry, and how often it was handed out
    int deepest = 0;
};

Walked walkAll(const QString &root, const std::function<TreeWalk::Next(const QByteArray &)> &decide = {})
{
    Walked walked;
    TreeWalk::Visitor visitor;
    visitor.entry = [&](const TreeWalk::Folder &folder, const char *name, bool isFolder) {
        const QByteArray path = folder.relative.isEmpty() ? QByteArray(name) : folder.relative + '/' + name;
        ++walked.seen[path];
        walked.deepest = std::max(walked.deepest, folder.depth);
        if (decide)
            return decide(path);
        return isFolder ? TreeWalk::Next::go : TreeWalk::Next::skip;
    };
    walked.result = TreeWalk::walk(QFile::encodeName(root), visitor);
    return walked;
}

// A chain deeper than any path may be long (40-byte names, 160 levels: over 6,500 bytes), with a
// file every tenth level and a side folder at the first: walked whole, each entry once, with the
// descriptors it found open and no more, whether descriptors are let go by depth or by the
// process's limit.
TEST_F(TreeWalkTest, DeepTreeWithFewDescriptors)
{
    const QString root = scratch() + QStringLiteral("/derin");
    QDir().mkpath(root + QStringLiteral("/yan/alt"));
    constexpr int depth = 160;
    const QByteArray name = QByteArray(36, 'k') + "-";
    ASSERT_TRUE(makeDeepChain(root, depth, name, [](int fd, int level) {
        if (level % 10 == 0)
            writeFileAt(fd, "dosya.txt", "x");
    }));
    const struct
    {
        const char *what;
        int keptOpen;  // 0: the default
        int spare;     // descriptors left under the limit; 0: no limit set
    } cases[] = {
        {"by depth", 4, 0},
        {"by the limit", 0, 6},
        {"both", 2, 3},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        TreeWalk::setKeptOpenForTesting(c.keptOpen);
        const int before = openDescriptorCount();
        Walked walked;
        if (c.spare) {
            FewDescriptors few(c.spare);
            walked = walkAll(root);
        } else {
            walked = walkAll(root);
        }
        TreeWalk::setKeptOpenForTesting(0);
        EXPECT_EQ(openDescriptorCount(), before);
        EXPECT_TRUE(walked.result.opened);
        EXPECT_FALSE(walked.result.stopped);
        EXPECT_EQ(walked.result.unreadable, 0);
        EXPECT_EQ(walked.deepest, depth);
        // The chain's folders, its files, and the side folders.
        EXPECT_EQ(walked.seen.size(), depth + depth / 10 + 2);
        for (auto it = walked.seen.cbegin(); it != walked.seen.cend(); ++it)
            EXPECT_EQ(it.value(), 1) << it.key().left(80).constData();
        QByteArray bottom;
        for (int level = 1; level <= depth; ++level)
            bottom += (level > 1 ? "/" : "") + name + QByteArray::number(level);
        EXPECT_GT(bottom.size(), 4096);
        EXPECT_TRUE(walked.seen.contains(bottom + "/dosya.txt"));
    }
    removeDeepTree(root);
}

TEST_F(TreeWalkTest, SkipStopAndRoots)
{
    const QString root = scratch() + QStringLiteral("/ağaç");
    QDir().mkpath(root + QStringLiteral("/a/b"));
    QDir().mkpath(root + QStringLiteral("/c"));
    QFile(root + QStringLiteral("/a/b/f")).open(QIODevice::WriteOnly);
    QFile::link(root + QStringLiteral("/a"), root + QStringLiteral("/bağ"));

    // A link to a folder is an entry, never walked into.
    Walked all = walkAll(root);
    EXPECT_EQ(all.seen.keys(), (QList<QByteArray>{"a", "a/b", "a/b/f", "bağ", "c"}));

    // A skipped folder is handed out but not entered.
    Walked skipped = walkAll(root, [](const QByteArray &path) {
        return path == "a" ? TreeWalk::Next::skip : TreeWalk::Next::go;
    });
    EXPECT_EQ(skipped.seen.keys(), (QList<QByteArray>{"a", "bağ", "c"}));

    // A stop ends the walk at once, with every descriptor closed.
    const int before = openDescriptorCount();
    Walked stopped = walkAll(root, [](const QByteArray &path) {
        return path == "a/b" ? TreeWalk::Next::stop : TreeWalk::Next::go;
    });
    EXPECT_TRUE(stopped.result.stopped);
    EXPECT_FALSE(stopped.seen.contains("a/b/f"));
    EXPECT_EQ(openDescriptorCount(), before);

    // The root is followed when it is a link; a missing root or a file is not opened.
    EXPECT_EQ(walkAll(root + QStringLiteral("/bağ")).seen.keys(), (QList<QByteArray>{"b", "b/f"}));
    EXPECT_FALSE(walkAll(root + QStringLiteral("/yok")).result.opened);
    EXPECT_FALSE(walkAll(root + QStringLiteral("/a/b/f")).result.opened);
}

// A folder moved away while the walk is below it: climbing back through ".." would land
// elsewhere, so the rest of the folder it left is given up, never walked in the wrong place.
TEST_F(TreeWalkTest, AFolderMovedDuringTheWalkIsGivenUpNotMistaken)
{
    const QString root = scratch() + QStringLiteral("/taşınan");
    QDir().mkpath(root + QStringLiteral("/a/b/c"));
    QDir().mkpath(root + QStringLiteral("/a/z/iç"));
    QDir().mkpath(root + QStringLiteral("/x/yabancı"));
    TreeWalk::setKeptOpenForTesting(1);
    bool moved = false;
    TreeWalk::Result result;
    QList<QByteArray> seen;
    TreeWalk::Visitor visitor;
    visitor.folder = [&](const TreeWalk::Folder &folder) {
        // Below "a/b" (whichever of a's folders comes first), "a/b" goes to "x".
        if (folder.relative == "a/b/c" && !moved)
            moved = std::rename(QFile::encodeName(root + QStringLiteral("/a/b")).constData(),
                                QFile::encodeName(root + QStringLiteral("/x/b")).constData()) == 0;
        return true;
    };
    visitor.entry = [&](const TreeWalk::Folder &folder, const char *name, bool isFolder) {
        seen << (folder.relative.isEmpty() ? QByteArray(name) : folder.relative + '/' + name);
        return isFolder ? TreeWalk::Next::go : TreeWalk::Next::skip;
    };
    result = TreeWalk::walk(QFile::encodeName(root), visitor);
    TreeWalk::setKeptOpenForTesting(0);
    ASSERT_TRUE(moved);
    EXPECT_GE(result.unreadable, 1);
    // Nothing of "x" is ever handed out as if it were in "a".
    for (const QByteArray &path : std::as_const(seen))
        EXPECT_FALSE(path.startsWith("a/") && path.contains("yabancı")) << path.constData();
}

} // namespace
