#pragma once

#include <QString>
#include <functional>

class SdkStore;

// "--sdk-selftest <folder>" with "--env-home <home>": scans, sets defaults, writes version files,
// prints env.sh and what the login shell runs, then ends the process.
namespace SdkSelfTest {

// Spacing of the checks while waiting for the store; tests shorten it.
inline double checkInterval = 0.1;

// `store` gives the program's store, built only when the flag is there.
void runIfRequested(const std::function<SdkStore &()> &store);
void waitUntil(std::function<bool()> condition, std::function<void()> action);
void afterScan(SdkStore &store, const QString &folder);
void afterProbe(SdkStore &store, const QString &folder);
void log(const QString &text);
// How the run ends the process; tests record instead.
void setExit(std::function<void(int)> exit);

} // namespace SdkSelfTest
