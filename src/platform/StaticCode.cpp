#include "platform/StaticCode.h"

#include "platform/FileSystem.h"

#include <mutex>

namespace {

std::mutex g_staticCodeLock;
StaticCode::Reader g_staticCodeReader;

} // namespace

namespace StaticCode {

std::optional<SigningInformation> signingInformation(const QString &path)
{
    Reader reader;
    {
        std::lock_guard<std::mutex> lock(g_staticCodeLock);
        reader = g_staticCodeReader;
    }
    if (reader)
        return reader(path);
    if (path.isEmpty() || !FileSystem::exists(path))
        return std::nullopt;
    return SigningInformation{};
}

void setReader(Reader reader)
{
    std::lock_guard<std::mutex> lock(g_staticCodeLock);
    g_staticCodeReader = std::move(reader);
}

} // namespace StaticCode
