#pragma once

#include <QByteArray>
#include <QString>

#include <algorithm>
#include <csignal>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <vector>

extern char **environ;

// The inherited environment with `own` entries ("NAME=value") in place of those of the same name.
inline std::vector<QByteArray> benchEnvironmentWith(const std::vector<QByteArray> &own)
{
    std::vector<QByteArray> env;
    for (char **e = environ; *e; ++e) {
        const QByteArray entry(*e);
        const QByteArray name = entry.left(entry.indexOf('=') + 1);
        if (std::none_of(own.begin(), own.end(), [&name](const QByteArray &o) { return o.startsWith(name); }))
            env.push_back(entry);
    }
    env.insert(env.end(), own.begin(), own.end());
    return env;
}

// The environment of a run in `home`: home, XDG folders and runtime folder all under it, on X11.
inline std::vector<QByteArray> benchEnvironmentIn(const QString &home)
{
    const QByteArray h = home.toLocal8Bit();
    return benchEnvironmentWith({"HOME=" + h, "XDG_CONFIG_HOME=" + h + "/.config",
                                 "XDG_DATA_HOME=" + h + "/.local/share", "XDG_CACHE_HOME=" + h + "/.cache",
                                 "XDG_STATE_HOME=" + h + "/.local/state", "XDG_RUNTIME_DIR=" + h + "/run",
                                 "QT_QPA_PLATFORM=xcb"});
}

// Starts a program looked up in PATH with `env` as its whole environment, its output and errors
// going to /dev/null (they are not the bench's output). The child's pid, or -1.
inline pid_t benchSpawnQuiet(std::vector<QByteArray> args, std::vector<QByteArray> env)
{
    std::vector<char *> argv;
    for (QByteArray &arg : args)
        argv.push_back(arg.data());
    argv.push_back(nullptr);
    std::vector<char *> envp;
    for (QByteArray &entry : env)
        envp.push_back(entry.data());
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0)
        pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

// Ends a child started above and reaps it; nothing for a pid that never started.
inline void benchStop(pid_t pid)
{
    if (pid <= 0)
        return;
    ::kill(pid, SIGTERM);
    int status = 0;
    ::waitpid(pid, &status, 0);
}
