#pragma once

#include "platform/SettingsFile.h"

#include <QByteArray>
#include <QString>
#include <QVariant>
#include <optional>

// Property lists (XML, binary and the old text form) as QVariant trees.
// Booleans stay QMetaType::Bool, integers qlonglong, reals double, dates QDateTime,
// data QByteArray, arrays QVariantList and dictionaries QVariantMap.
namespace PropertyList {

// Never aborts, whatever the bytes: nullopt for anything that is not a well-formed property list,
// nested deeper than PropertyListReader::maxDepth, or larger once expanded than maxValues values
// or maxOutputBytes of XML text.
std::optional<QVariant> parse(const QByteArray &bytes);
// A bounded regular file (SettingsFile::readBounded); links are followed unless refused.
std::optional<QVariant> readFile(const QString &path,
                                 SettingsFile::Links links = SettingsFile::Links::follow);

// XML form; nullopt when the value holds a type a property list cannot carry, a string with a
// control character (other than tab, line feed, carriage return) that XML 1.0 cannot carry, or
// that would be larger written out than the readers take (it stops as soon as it passes that).
std::optional<QByteArray> toXml(const QVariant &value);

} // namespace PropertyList
