#pragma once

#include "platform/SettingsFile.h"

#include <QByteArray>
#include <QString>
#include <functional>
#include <optional>

// Rewriting a file that belongs to the user or another program (a shell profile, a Compose file,
// GTK's bookmarks): read through the bounded reader, changed by the caller, and put back so that
// nothing of theirs is lost. A link is written where it points and stays a link; a link to nothing
// is refused (a plain file in its place would be taken for theirs); the mode, owner, group and
// extended attributes are kept, and a file whose owner or attributes the new one could not take is
// left alone; a read-only file is refused; a file with other hard links is written in place, and
// put back as it was when that write fails part way.
//
// The file replaced is the file read. The new file is swapped into its place, and the old one is
// looked at once no other program has it open for writing. A change another program made
// meanwhile swaps the old file back, with what was appended to ours meanwhile carried onto it, and
// our change is redone on it; on the last try, lines it only appended go onto the end of ours
// instead. Nothing another program wrote is deleted.
namespace ForeignFile {

struct Edit
{
    enum class Kind
    {
        keep,   // nothing to change
        write,  // `bytes` replace the file (or make it)
        remove, // the file goes: it holds only what we once wrote
    };
    Kind kind = Kind::keep;
    QByteArray bytes;
    QString refusal; // set: the file is left alone, for this reason (a sentence's end)
    QString failure; // set: the same, said as a failure
};
// The bytes read, nullopt when there is no file.
using Transform = std::function<Edit(const std::optional<QByteArray> &before)>;

struct Hooks
{
    // Once per attempt that is about to replace an existing file, before it does (a backup):
    // a text stops the rewrite as a failure.
    std::function<std::optional<QString>(const QString &target)> beforeWrite;
    // Runs right before the new file takes the old one's place (a test shows a late change here).
    std::function<void(const QString &target)> beforeReplace;
    // The file read back after the write by its owner's rules: a text says why it is not what
    // was meant, and the rewrite counts as failed.
    std::function<std::optional<QString>(const std::optional<QByteArray> &after)> readBack;
    int createMode = 0644;
};

struct Result
{
    enum class Kind
    {
        unchanged,
        written,
        removed,
        refused,
        failed,
    };
    Kind kind = Kind::unchanged;
    bool created = false; // written where there was no file
    int code = 0;         // errno of a failure, 0 when `why` says it
    QString why;          // refused or failed: why, in words for the user
    QString target;       // the file itself (a link's target)
    bool ok() const { return kind != Kind::refused && kind != Kind::failed; }
};

// Whether the file holds other than `bytes` (nullopt: no file) a moment later. A file read while
// another program was writing it can look broken; one that changed since is to be judged again.
bool changedAfterAMoment(const QString &path, SettingsFile::Kind kind, const std::optional<QByteArray> &bytes);

Result rewrite(const QString &path, SettingsFile::Kind kind, const Transform &transform,
               const Hooks &hooks = {});

// Test seam: runs where Hooks::beforeReplace does, for every rewrite of this process.
void setReplaceHook(std::function<void(const QString &target)> hook);
// Test seam: runs right after the new file took the old one's place by a swap, before the old one
// is looked at (a test writes into either here, as a program racing the swap does).
void setSwappedHook(std::function<void(const QString &target)> hook);

inline const QString danglingLink =
    QStringLiteral("bir bağlantı ama gösterdiği dosya yok; dosya değiştirilmedi.");
inline const QString readOnly = QStringLiteral("salt okunur; dosya değiştirilmedi.");
inline const QString keepsChanging =
    QStringLiteral("yazılırken başka bir program da değiştirip duruyor; dosya değiştirilmedi.");
inline const QString heldOpen =
    QStringLiteral("başka bir program yazmak için açık tutuyor; dosya değiştirilmedi.");
inline const QString ownerNotKept =
    QStringLiteral("sahibi ve grubu yeni dosyaya verilemedi; dosya değiştirilmedi.");
inline const QString attributesNotKept =
    QStringLiteral("genişletilmiş öznitelikleri yeni dosyaya verilemedi; dosya değiştirilmedi.");

} // namespace ForeignFile
