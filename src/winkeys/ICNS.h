#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <utility>

// The icns icon container: "icns", the file's length, then (type, length, PNG) chunks.
namespace ICNS {

QByteArray make(const QList<std::pair<QString, QByteArray>> &entries);
QByteArray bigEndian(quint32 length);
QStringList types(const QByteArray &data);

} // namespace ICNS
