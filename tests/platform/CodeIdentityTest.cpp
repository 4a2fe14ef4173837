#include "platform/CodeIdentity.h"

#include <QFileInfo>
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
