#pragma once

#include <QByteArray>

#include <functional>

// A folder tree walked depth first by descriptors: each folder is opened by its name inside its
// parent and its entries are looked at by name, so a folder deep down costs what one near the
// root does, no path is ever longer than one name, and links are never followed. However deep
// the tree, only a bounded number of descriptors is open: past a depth the walk keeps the current
// folder's alone and climbs back through "..", checking it comes back to the folder it left.
namespace TreeWalk {

// The folder being listed: its descriptor is open while its entries are handed out.
struct Folder
{
    int fd = -1;
    int depth = 0;               // 0 for the root
    const QByteArray &relative;  // its path from the root, "" for the root itself
};

enum class Next {
    go,   // for a folder: walk into it once this folder is listed
    skip, // for a folder: leave it out
    stop, // end the walk
};

struct Visitor
{
    // Each folder before its entries (the root included); false ends the walk.
    std::function<bool(const Folder &)> folder;
    // Each entry but "." and "..", in the order the system gives; `isFolder` is known without
    // following a link.
    std::function<Next(const Folder &, const char *name, bool isFolder)> entry;
};

struct Result
{
    bool opened = false;  // the root could be opened as a folder
    bool stopped = false; // a visitor ended the walk
    int unreadable = 0;   // folders that could not be opened or read to the end
};

// The root itself is opened following links (it is what the caller named); nothing below is.
Result walk(const QByteArray &root, const Visitor &visitor);

// Tests lower it to show a deep tree walked with few descriptors.
void setKeptOpenForTesting(int depth); // 0 restores the default

} // namespace TreeWalk
