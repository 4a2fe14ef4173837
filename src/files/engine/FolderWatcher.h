#pragma once

#include <QUrl>

#include <functional>
#include <memory>
#include <optional>

class FolderEvents;

// Tells its owner that one folder changed, once per burst: 0.25 s after the last event.
class FolderWatcher
{
public:
    static constexpr double delay = 0.25;

    explicit FolderWatcher(std::function<void()> onChange);
    ~FolderWatcher();

    FolderWatcher(const FolderWatcher &) = delete;
    FolderWatcher &operator=(const FolderWatcher &) = delete;

    // Watches `folder` in place of the previous one; nullopt only stops.
    void watch(const std::optional<QUrl> &folder);
    void stop();
    bool isWatching() const { return m_source != nullptr; }

private:
    void scheduleChange();

    std::unique_ptr<FolderEvents> m_source;
    std::function<void()> m_onChange;
    // A pending call runs only while its generation is current and the watcher lives.
    std::shared_ptr<quint64> m_generation;
};
