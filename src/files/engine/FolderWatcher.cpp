#include "files/engine/FolderWatcher.h"

#include "platform/Dispatch.h"
#include "platform/FolderEvents.h"

FolderWatcher::FolderWatcher(std::function<void()> onChange)
    : m_onChange(std::move(onChange))
    , m_generation(std::make_shared<quint64>(0))
{
}

FolderWatcher::~FolderWatcher()
{
    stop();
}

void FolderWatcher::watch(const std::optional<QUrl> &folder)
{
    stop();
    if (!folder)
        return;
    auto source = std::make_unique<FolderEvents>(folder->toLocalFile(), [this] { scheduleChange(); });
    if (source->isValid())
        m_source = std::move(source);
}

void FolderWatcher::stop()
{
    ++*m_generation;
    m_source.reset();
}

void FolderWatcher::scheduleChange()
{
    const quint64 generation = ++*m_generation;
    const std::weak_ptr<quint64> weak = m_generation;
    Dispatch::mainAfter(delay, [weak, generation, this] {
        const auto current = weak.lock();
        if (current && *current == generation && m_onChange)
            m_onChange();
    });
}
