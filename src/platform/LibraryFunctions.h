#pragma once

#include <dlfcn.h>

// Functions of a system library loaded when first needed rather than linked: each pointer takes
// the library's symbol of its name. complete() only when the library and every one were found.
// The library stays loaded for the rest of the process.
class LibraryFunctions
{
public:
    LibraryFunctions(const char *soname, int mode) : m_library(::dlopen(soname, mode)), m_complete(m_library)
    {
    }

    template <typename Function> void take(Function *&function, const char *name)
    {
        function = m_library ? reinterpret_cast<Function *>(::dlsym(m_library, name)) : nullptr;
        m_complete = m_complete && function;
    }
    bool complete() const { return m_complete; }

private:
    void *m_library;
    bool m_complete;
};
