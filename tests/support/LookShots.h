#pragma once

#include "PageAudit.h"
#include "ui/Appearance.h"

#include <QList>
#include <QSize>
#include <QString>

#include <gtest/gtest.h>

// The rounds of a screenshot test: each look (light, then dark), and for a window each of its
// sizes (the usual one, then the smallest), with the look set before each round and the light
// one again after the last. The shot itself (showing, grabbing, checking, saving) is the
// caller's, as each page settles and names its pictures its own way.
namespace LookShots {

inline const QSize usualWindow{1100, 720};
inline const QList<QSize> windowSizes{usualWindow, PageAudit::minimumWindow};

// How a picture's name ends in this look: "-dark", or nothing in the light one.
inline QString suffix(Appearance::Mode mode)
{
    return mode == Appearance::Mode::dark ? QStringLiteral("-dark") : QString();
}

// `shot(mode)` in each look. A fatal failure in a round ends the rounds, as it ends the test.
template <typename Shot> void eachLook(Shot &&shot)
{
    const bool failedBefore = ::testing::Test::HasFatalFailure();
    for (const Appearance::Mode mode : {Appearance::Mode::light, Appearance::Mode::dark}) {
        Appearance::apply(mode);
        shot(mode);
        if (!failedBefore && ::testing::Test::HasFatalFailure())
            break;
    }
    Appearance::apply(Appearance::Mode::light);
}

// `shot(mode, size)` in each look at each of `sizes`.
template <typename Shot> void eachLookAndSize(Shot &&shot, const QList<QSize> &sizes = windowSizes)
{
    const bool failedBefore = ::testing::Test::HasFatalFailure();
    eachLook([&](Appearance::Mode mode) {
        for (const QSize size : sizes) {
            shot(mode, size);
            if (!failedBefore && ::testing::Test::HasFatalFailure())
                return;
        }
    });
}

} // namespace LookShots
