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

// XML form; nullopt when the value holds a type a property list cannot carry.
std::optional<QByteArray> toXml(const QVariant &value);

} // namespace PropertyList
