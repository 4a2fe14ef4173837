#include "platform/FrameworkLibrary.h"

#include <climits>
#include <cstdio>
#include <dlfcn.h>
#include <unistd.h>

namespace FrameworkLibrary {

std::string path(const char *fileName)
{
    char self[PATH_MAX];
    const ssize_t length = ::readlink("/proc/self/exe", self, sizeof self - 1);
    if (length <= 0)
        return {};
    const std::string exe(self, size_t(length));
    const size_t slash = exe.rfind('/');
    return slash == std::string::npos ? std::string() : exe.substr(0, slash + 1) + "../Frameworks/" + fileName;
}

void *entry(const char *fileName, const char *entryName, const char *what, const char *whatIn)
{
    const std::string where = path(fileName);
    // Bound as called: the libraries are linked with nothing left undefined, and binding all of
    // their calls at once (Xlib's, Qt's) costs a short print more than its work.
    void *library = where.empty() ? nullptr : ::dlopen(where.c_str(), RTLD_LAZY | RTLD_LOCAL);
    if (!library) {
        const char *why = where.empty() ? "programın kendi yolu okunamadı" : ::dlerror();
        std::fprintf(stderr, "Tessaran: %s yüklenemedi (%s): %s\n", what,
                     where.empty() ? ("../Frameworks/" + std::string(fileName)).c_str() : where.c_str(),
                     why ? why : "bilinmeyen hata");
        return nullptr;
    }
    void *found = ::dlsym(library, entryName);
    if (!found) {
        const char *why = ::dlerror();
        std::fprintf(stderr, "Tessaran: %s %s bulunamadı (%s): %s\n", whatIn, entryName, where.c_str(),
                     why ? why : "bilinmeyen hata");
    }
    return found;
}

} // namespace FrameworkLibrary
