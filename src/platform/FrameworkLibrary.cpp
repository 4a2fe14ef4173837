#include "platform/FrameworkLibrary.h"

#include <climits>
#include <cstdio>
#include <cstring>
#include <dlfcn.h>
#include <unistd.h>

namespace FrameworkLibrary {

bool path(const char *fileName, char *out, std::size_t size)
{
    char self[PATH_MAX];
    const ssize_t length = ::readlink("/proc/self/exe", self, sizeof self - 1);
    if (length <= 0)
        return false;
    self[length] = 0;
    char *slash = std::strrchr(self, '/');
    if (!slash)
        return false;
    slash[1] = 0;
    const int written = std::snprintf(out, size, "%s../Frameworks/%s", self, fileName);
    return written > 0 && std::size_t(written) < size;
}

void *entry(const char *fileName, const char *entryName, const char *what, const char *whatIn)
{
    char where[PATH_MAX + 64];
    const bool found = path(fileName, where, sizeof where);
    // Bound as called: the libraries are linked with nothing left undefined, and binding all of
    // their calls at once (Xlib's, Qt's) costs a short print more than its work.
    void *library = found ? ::dlopen(where, RTLD_LAZY | RTLD_LOCAL) : nullptr;
    if (!library) {
        const char *why = found ? ::dlerror() : "programın kendi yolu okunamadı";
        if (!found)
            std::snprintf(where, sizeof where, "../Frameworks/%s", fileName);
        std::fprintf(stderr, "Tessaran: %s yüklenemedi (%s): %s\n", what, where,
                     why ? why : "bilinmeyen hata");
        return nullptr;
    }
    void *symbol = ::dlsym(library, entryName);
    if (!symbol) {
        const char *why = ::dlerror();
        std::fprintf(stderr, "Tessaran: %s %s bulunamadı (%s): %s\n", whatIn, entryName, where,
                     why ? why : "bilinmeyen hata");
    }
    return symbol;
}

} // namespace FrameworkLibrary
