// Reading only, with the project's own readers: the executable reads the bundle's list for its
// version and so never loads libplist, which only writing (PropertyListWrite.cpp) needs.
#include "platform/PropertyList.h"

#include "platform/PropertyListReader.h"

namespace PropertyList {

std::optional<QVariant> parse(const QByteArray &bytes)
{
    if (bytes.startsWith("bplist00"))
        return PropertyListReader::readBinary(bytes);
    if (auto xml = PropertyListReader::readXml(bytes))
        return xml;
    return PropertyListReader::readText(bytes);
}

std::optional<QVariant> readFile(const QString &path, SettingsFile::Links links)
{
    const SettingsFile::ReadResult file = SettingsFile::readBounded(path, SettingsFile::settingsLimit, links);
    if (file.state != SettingsFile::State::read)
        return std::nullopt;
    return parse(file.bytes);
}

} // namespace PropertyList
