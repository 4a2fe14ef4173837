#pragma once

#include <QHash>
#include <QMap>
#include <QString>

// One output of a Windows key in one shift state.
struct WinKeyOutput
{
    QString text; // one character; for a dead key, the dead key's own character
    bool dead = false;

    friend bool operator==(const WinKeyOutput &, const WinKeyOutput &) = default;
};

// One key row of a Windows layout table.
struct WinKeyEntry
{
    int scancode = 0;                // set-1 scan code
    QString vk;                      // virtual-key name as written; carried, never interpreted
    int cap = 0;                     // bit 0: Caps Lock acts like Shift
    QMap<int, WinKeyOutput> outputs; // by Windows shift state (Shift 1, Ctrl 2, Alt 4)

    friend bool operator==(const WinKeyEntry &, const WinKeyEntry &) = default;
};

// A parsed Windows layout table.
struct WinLayoutSource
{
    QMap<int, WinKeyEntry> keys;                    // by scan code
    QMap<QString, QMap<QString, QString>> deadKeys; // dead char -> base -> result

    friend bool operator==(const WinLayoutSource &, const WinLayoutSource &) = default;
};
