#pragma once

#include "shared/NewFileCatalog.h"
#include "shared/NewFileError.h"

// Creates a blank document or folder of a catalog type under a free name in a folder.
namespace NewFileFactory {

// `blankDocument` is the prepared blank document an iWork type is copied from.
NewFileResult create(const NewFileType &type, const QString &folder,
                     const std::optional<QString> &blankDocument = std::nullopt);

} // namespace NewFileFactory
