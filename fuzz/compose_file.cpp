// A user's Compose file (~/.XCompose and the like) as our dead keys' block is put into it and
// taken out again.
#include "platform/MarkedBlock.h"
#include "winkeys/WinLayoutCompose.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

// Markers are whole lines, as the editor finds them: the begin text inside a line of the user's is
// no marker of ours.
MarkedBlock::State composeBlockState(const QString &text)
{
    static const MarkedBlock marks{WinLayoutCompose::beginLine, WinLayoutCompose::endLine, false};
    return marks.state(text);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    const WinLayoutCompose::Edit added = WinLayoutCompose::withBlock(text);
    if (added.text) {
        // What we accept carries our block once, as we write it, and puts it in unchanged again.
        if (!WinLayoutCompose::hasCurrentBlock(*added.text))
            std::abort();
        if (composeBlockState(*added.text) != MarkedBlock::State::wellFormed)
            std::abort();
        if (WinLayoutCompose::withBlock(*added.text).text != added.text)
            std::abort();
        // Taken out, no block of ours is left and the user's other lines are there as before.
        const WinLayoutCompose::Edit removed = WinLayoutCompose::withoutBlock(*added.text);
        if (!removed.text || composeBlockState(*removed.text) != MarkedBlock::State::none)
            std::abort();
        if (composeBlockState(text) == MarkedBlock::State::none && *removed.text != text)
            std::abort();
    }
    (void)WinLayoutCompose::withoutBlock(text);
    return 0;
}
