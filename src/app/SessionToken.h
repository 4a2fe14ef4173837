#pragma once

#include <QString>
#include <functional>
#include <optional>

// The token of this launch, written where only the user can read it, so that the Finder
// extension can prove a command URL comes from this user's session. The token of the previous
// launch stays good for a few seconds, for commands sent just before a restart.
class SessionToken
{
public:
    using Clock = std::function<double()>; // monotonic seconds

    // Reads the old token as `previous`, draws a new one and writes it (mode 600) into `folder`,
    // a folder only this user may enter (created 0700; a link or another user's folder is
    // refused, and nothing is read from it or written to it). Never fails: when the file cannot be
    // written, `current` is still the token to present.
    explicit SessionToken(const QString &folder = defaultFolder(), Clock clock = {});

    // The suite's runtime folder (AppPaths::runtimeDir), beside the command socket.
    static QString defaultFolder();

    const QString &current() const { return m_current; }
    const std::optional<QString> &previous() const { return m_previous; }
    double launched() const { return m_launched; }
    const QString &filePath() const { return m_filePath; }

    bool accepts(const std::optional<QString> &token) const;

private:
    Clock m_clock;
    QString m_filePath;
    QString m_current;
    std::optional<QString> m_previous;
    double m_launched = 0;
};
