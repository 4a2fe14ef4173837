#pragma once

#include "taskmanager/StartupStore.h"

#include <gtest/gtest.h>
#include <optional>

// What the startup store's suites do to a scanned item by its label, each fixture settling its
// own queues.
namespace StartupSteps {

inline std::optional<StartupItem> item(const StartupStore &store, const QString &label)
{
    for (const StartupItem &i : store.items())
        if (i.label == label)
            return i;
    return std::nullopt;
}

// Switches the item and settles; the completion's answer.
template <class Settle>
std::optional<bool> toggle(StartupStore &store, const QString &label, bool enable, Settle settle)
{
    const auto found = item(store, label);
    EXPECT_TRUE(found) << label.toStdString();
    if (!found)
        return std::nullopt;
    std::optional<bool> answer;
    store.toggle(*found, enable, [&answer](bool ok) { answer = ok; });
    settle();
    return answer;
}

} // namespace StartupSteps
