#pragma once

#include "platform/ParsedKeylayout.h"
#include "winkeys/WinLayoutBuildOptions.h"
#include "winkeys/WinLayoutSource.h"

#include <QMap>
#include <QString>
#include <QStringList>
#include <array>
#include <optional>

// The display form of a keyboard layout: what each key types plain, with Shift, with AltGr and
// with Shift+AltGr. A dead key's text is U+2620 followed by its character.
struct KeyTable
{
    enum class Combo
    {
        base,
        shift,
        alt,
        shiftAlt
    };
    static constexpr std::array<Combo, 4> allCombos{Combo::base, Combo::shift, Combo::alt, Combo::shiftAlt};

    struct Found
    {
        int keyCode = 0;
        Combo combo = Combo::base;
        bool dead = false;
    };

    QMap<int, QMap<Combo, QString>> keys;

    KeyTable() = default;
    KeyTable(const WinLayoutSource &source, MacKeyboardKind keyboard);
    // From a read keyboard-layout file; `alt` is what the AltGr key holds.
    KeyTable(const ParsedKeylayout &parsed, KLMods alt);

    friend bool operator==(const KeyTable &, const KeyTable &) = default;

    std::optional<Found> find(const QString &symbol) const;
    std::optional<QString> label(const QString &symbol, bool windowsNames) const;
    QString keycap(int keyCode) const;

    static bool isCharacterKey(int keyCode);
    static const QStringList &developerSymbols();
};
