// The program's executable: the prints that need neither display nor widgets run here on Qt Core
// alone; every other run goes to the windowed program, a library loaded only then, so a print
// does not pay for loading the window libraries.
#include "files/engine/FilesFlags.h"
#include "platform/LaunchArgs.h"
#include "shell/CoreLaunch.h"

#include <QStringList>
#include <climits>
#include <cstdio>
#include <dlfcn.h>
#include <string>
#include <unistd.h>

namespace {

// Beside the executable in the bundle: Contents/MacOS/Tessaran -> Contents/Frameworks/.
constexpr const char *windowedLibrary = "../Frameworks/libTessaranWindows.so";
constexpr const char *windowedEntry = "tessaran_windowed_main";

// Found from the executable itself, never from the working folder or the environment.
std::string windowedLibraryPath()
{
    char self[PATH_MAX];
    const ssize_t length = ::readlink("/proc/self/exe", self, sizeof self - 1);
    if (length <= 0)
        return {};
    const std::string exe(self, size_t(length));
    const size_t slash = exe.rfind('/');
    return slash == std::string::npos ? std::string() : exe.substr(0, slash + 1) + windowedLibrary;
}

int runWindowed(int argc, char **argv)
{
    const std::string path = windowedLibraryPath();
    // Its own copies of everything: nothing of it is seen from here but its entry.
    void *library = path.empty() ? nullptr : ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!library) {
        const char *why = path.empty() ? "programın kendi yolu okunamadı" : ::dlerror();
        std::fprintf(stderr, "Tessaran: pencereli program yüklenemedi (%s): %s\n",
                     path.empty() ? windowedLibrary : path.c_str(), why ? why : "bilinmeyen hata");
        return 1;
    }
    using Entry = int (*)(int, char **);
    const auto entry = reinterpret_cast<Entry>(::dlsym(library, windowedEntry));
    if (!entry) {
        const char *why = ::dlerror();
        std::fprintf(stderr, "Tessaran: pencereli programda %s bulunamadı (%s): %s\n", windowedEntry,
                     path.c_str(), why ? why : "bilinmeyen hata");
        return 1;
    }
    return entry(argc, argv);
}

} // namespace

int main(int argc, char **argv)
{
    QStringList given;
    for (int i = 0; i < argc; ++i)
        given << QString::fromLocal8Bit(argv[i]);
    LaunchArgs::set(given);
    // Usage, version and a wrong command line are answered here: no window, no display needed.
    if (const std::optional<int> status = CoreLaunch::answerCommandLine(given))
        return *status;
    // A transfer from the command line is the windowed program's (its engine shares the file
    // manager's jobs).
    if (!LaunchArgs::has(FilesFlags::transfer) && CoreLaunch::isCorePrintRun())
        return CoreLaunch::runCorePrint(argc, argv, CoreLaunch::coreSteps());
    return runWindowed(argc, argv);
}
