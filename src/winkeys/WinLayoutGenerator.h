#pragma once

#include "winkeys/MacLayoutModel.h"
#include "winkeys/WinLayoutBuildOptions.h"
#include "winkeys/WinLayoutID.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <utility>

// Turns a Windows layout into a Mac keyboard layout and writes it as a keyboard-layout file.
namespace WinLayoutGenerator {

// Keys that are not characters, the same text in every layer (51 entries).
const QMap<int, QString> &fixedKeys();

// Pure and deterministic: the bundle's up-to-date check compares fresh generations.
MacLayoutModel model(WinLayoutID layout, const WinLayoutBuildOptions &options);

// The keyboard-layout XML, byte for byte.
QString keylayoutXML(const MacLayoutModel &model);
QString keylayoutXML(WinLayoutID layout, const WinLayoutBuildOptions &options);

// (map index, modifier texts) in the order the modifier map lists them.
QList<std::pair<int, QStringList>> modifierSelects(AltGrMode mode);

QString escape(const QString &text);
QString hexScalars(const QString &text);         // "%04X" per scalar: "^" -> "005E"
QString stateName(const QString &deadCharacter); // "dead_005E"
QString actionID(const QString &text);           // "a_0061"

} // namespace WinLayoutGenerator
