#include "platform/CodeIdentity.h"
#include "platform/Process.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <unistd.h>

TEST(CodeIdentityRequirement, ParsesTheIdentifierFormWithAnOptionalLeaf)
{
    const auto plain =
        CodeIdentity::Requirement::parse(QStringLiteral("identifier \"com.zelvantoria.quorrendel.finder\""));
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain->identifier, QStringLiteral("com.zelvantoria.quorrendel.finder"));
    EXPECT_FALSE(plain->leafSHA1);

    const QString leaf = QStringLiteral("0123456789ABCDEF0123456789abcdef01234567");
    const auto withLeaf = CodeIdentity::Requirement::parse(
        QStringLiteral("identifier \"x.y\" and certificate leaf = H\"%1\"").arg(leaf));
    ASSERT_TRUE(withLeaf);
    EXPECT_EQ(withLeaf->leafSHA1, leaf.toLower());

    for (const char *bad : {"", "identifier x.y", "identifier \"\"", "anchor apple",
                            "identifier \"a\" or true", "identifier \"a\" and certificate leaf = H\"12\""})
        EXPECT_FALSE(CodeIdentity::Requirement::parse(QString::fromLatin1(bad))) << bad;
}

TEST(CodeIdentityRequirement, NothingUnsignedMeetsACertificateRequirement)
{
    // This test program: a bare executable, no bundle, no identifier, no certificate.
    const auto self = CodeIdentity::self();
    ASSERT_TRUE(self);
    EXPECT_EQ(self->pid(), ::getpid());
    EXPECT_EQ(self->path(), QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath());
    EXPECT_EQ(self->identifier(), QString());
    EXPECT_FALSE(self->leafCertificateSHA1());
    EXPECT_FALSE(self->checkValidity({QString(), std::nullopt}));
    EXPECT_FALSE(CodeIdentity::guestWithPid(0));
    EXPECT_FALSE(CodeIdentity::guestWithPidfd(-1));
}

// The remembered digest belongs to the file a process runs, not to its path: a program replaced
// at the same path while an older copy still runs must give each process its own digest.
TEST(CodeIdentityDigest, FollowsTheRunningFileNotItsPath)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString program = dir.filePath(QStringLiteral("sleeper"));
    QFile source(QStringLiteral("/bin/sleep"));
    ASSERT_TRUE(source.open(QIODevice::ReadOnly));
    const QByteArray image = source.readAll();
    const auto install = [&](const QByteArray &bytes) {
        // A new file renamed into place: a running executable cannot be written in place.
        const QString next = program + QStringLiteral(".new");
        QFile file(next);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(bytes), bytes.size());
        file.close();
        ASSERT_TRUE(file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        ASSERT_EQ(::rename(QFile::encodeName(next).constData(), QFile::encodeName(program).constData()), 0);
    };
    const auto start = [&] {
        return Process::spawn({program, {QStringLiteral("30")}, std::nullopt, QString(), false, true});
    };

    install(image);
    const auto first = start();
    ASSERT_TRUE(first);
    const auto firstIdentity = CodeIdentity::guestWithPid(first->pid());
    ASSERT_TRUE(firstIdentity);
    const auto firstDigest = firstIdentity->executableDigest();
    ASSERT_TRUE(firstDigest);
    EXPECT_EQ(firstDigest, CodeIdentity::sha256OfFile(program));
    EXPECT_EQ(firstIdentity->executableDigest(), firstDigest); // asked again: the same answer

    // Trailing bytes leave the program runnable but change its digest.
    install(image + QByteArray("tessaran"));
    const auto second = start();
    ASSERT_TRUE(second);
    const auto secondIdentity = CodeIdentity::guestWithPid(second->pid());
    ASSERT_TRUE(secondIdentity);
    const auto secondDigest = secondIdentity->executableDigest();
    ASSERT_TRUE(secondDigest);
    EXPECT_EQ(secondDigest, CodeIdentity::sha256OfFile(program));
    EXPECT_NE(secondDigest, firstDigest);
    EXPECT_EQ(firstIdentity->executableDigest(), firstDigest);
}
