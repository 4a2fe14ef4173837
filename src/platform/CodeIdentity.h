#pragma once

#include "platform/Bundle.h"

#include <QString>
#include <optional>
#include <sys/types.h>

// Who a running process is, in place of code signatures: its executable (/proc/<pid>/exe), the
// bundle that encloses it and that bundle's identifier. Builds are unsigned, so validity means:
// the identifier the requirement names, the same user as ours, and an executable whose SHA-256
// is the digest the build sealed into the bundle (Contents/CodeDigest).
class CodeIdentity
{
public:
    // The subset of the code-requirement language this machine can check:
    //   identifier "ID" [and certificate leaf = H"HEX"]
    struct Requirement
    {
        QString identifier;
        std::optional<QString> leafSHA1;

        static std::optional<Requirement> parse(const QString &text);
    };

    // The executable a process runs, as the kernel names it, and when the process started. exec
    // changes the first two; a pid reused by another process changes the third.
    struct Image
    {
        dev_t device = 0;
        ino_t inode = 0;
        quint64 startTime = 0; // clock ticks after boot

        bool operator==(const Image &) const = default;
    };
    // nullopt when the process is gone or cannot be read. `pidfd` (may be -1) confirms the pid
    // still names the same process after the read.
    static std::optional<Image> imageOf(pid_t pid, int pidfd = -1);

    // The process behind a pidfd (not owned; it must stay open while the identity is used).
    // Unlike a pid, a pidfd cannot come to name another process that reuses the number.
    static std::optional<CodeIdentity> guestWithPidfd(int pidfd);
    static std::optional<CodeIdentity> guestWithPid(pid_t pid);
    static std::optional<CodeIdentity> self();

    pid_t pid() const { return m_pid; }
    // The running executable, symbolic links resolved.
    QString executablePath() const { return m_executable; }
    // The enclosing bundle's folder, else the executable itself.
    QString path() const { return m_bundle ? m_bundle->path() : m_executable; }
    // The bundle's identifier; "" for a bare executable.
    QString identifier() const { return m_bundle ? m_bundle->identifier() : QString(); }
    const std::optional<Bundle> &bundle() const { return m_bundle; }

    // SHA-1 of the leaf signing certificate; nothing here is signed, so always absent.
    std::optional<QString> leafCertificateSHA1() const { return std::nullopt; }

    bool checkValidity(const Requirement &requirement) const;

    // Why code other than the executable's own may run in the process: traced by a debugger, or
    // started with LD_PRELOAD or LD_AUDIT. nullopt when neither (and both could be read).
    std::optional<QString> foreignCode() const;

    // The running executable's SHA-256 (from /proc/<pid>/exe), remembered by device, inode,
    // size and modification and change times, so a file is hashed once, not per command.
    std::optional<QString> executableDigest() const;

    // SHA-256 of a file as lowercase hex; nullopt when it cannot be read.
    static std::optional<QString> sha256OfFile(const QString &path);
    // The digest a bundle carries in Contents/CodeDigest, trimmed and lower-cased.
    static std::optional<QString> sealedDigest(const Bundle &bundle);

private:
    static std::optional<CodeIdentity> lookUp(pid_t pid, int pidfd);
    bool stillRunning() const;

    pid_t m_pid = 0;
    int m_pidfd = -1;
    QString m_executable;
    std::optional<Bundle> m_bundle;
};
