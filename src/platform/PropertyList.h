#pragma once

#include <QByteArray>
#include <QString>
#include <QVariant>
#include <optional>

// Property lists (XML and binary) as QVariant trees.
// Booleans stay QMetaType::Bool, integers qlonglong, reals double, dates QDateTime,
// data QByteArray, arrays QVariantList and dictionaries QVariantMap.
namespace PropertyList {

std::optional<QVariant> parse(const QByteArray &bytes);
std::optional<QVariant> readFile(const QString &path);

// XML form; nullopt when the value holds a type a property list cannot carry, or a string with
// a control character (other than tab, line feed, carriage return) that XML 1.0 cannot carry.
std::optional<QByteArray> toXml(const QVariant &value);

} // namespace PropertyList
