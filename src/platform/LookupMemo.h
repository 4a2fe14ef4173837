#pragma once

#include <QtGlobal>

// One run of work that looks up the same programs and folders many times (a registration of the
// context menu asks for every desktop entry's program, for each file type's associations in every
// data folder): while a Scope lives on a thread, the answers found there are kept for it, an
// absence as much as a find, and asked of the file system once. Nothing is kept past the
// outermost scope: the next run sees what changed meanwhile.
namespace LookupMemo {

class Scope
{
public:
    Scope();
    ~Scope();
    Scope(const Scope &) = delete;
    Scope &operator=(const Scope &) = delete;
};

// The current run on this thread, 0 outside any: what is kept for a run is dropped when the
// number changes.
quint64 run();

} // namespace LookupMemo
