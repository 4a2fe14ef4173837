#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

// One move of a paste of cut items.
struct MoveStep
{
    QString from;
    QString to;

    bool operator==(const MoveStep &) const = default;
};

// The paste plan and the copy-path text. Pure: the caller supplies the one file-system test.
namespace CutPaste {

// The moves that bring the cut items into `folder`, each under a name free there and not taken
// by an earlier item of the same paste. Items already in the folder, the folder itself and its
// ancestors produce no step.
std::vector<MoveStep> plan(const QStringList &paths, const QString &folder,
                           const std::function<bool(const QString &)> &exists);

QString clipboardText(const QStringList &paths);

// Lexical standardisation: "~" expanded, empty and "." components and a trailing "/" dropped,
// ".." resolved in absolute paths.
QString standardizePath(const QString &path);

} // namespace CutPaste
