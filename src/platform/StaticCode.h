#pragma once

#include <QList>
#include <QString>
#include <functional>
#include <optional>

// Static code signatures of bundles on disk. Nothing on this machine is signed: a path that
// exists reads as code signed without certificates, one that does not as unreadable. Tests
// install a reader with the signatures they need.
namespace StaticCode {

struct SigningInformation
{
    std::optional<QString> teamIdentifier;
    // Subject summaries of the certificate chain, leaf first (an entry is absent for a certificate
    // without one); absent when the signature carries no certificate list.
    std::optional<QList<std::optional<QString>>> certificates;
};

// Absent when the path cannot be read as code or its signing information cannot be read.
std::optional<SigningInformation> signingInformation(const QString &path);

using Reader = std::function<std::optional<SigningInformation>(const QString &path)>;
void setReader(Reader reader); // an empty reader restores the default

} // namespace StaticCode
