// A Windows layout table (.klc text) as a user may hand it to the layout builder.
#include "winkeys/WinKLCParser.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text =
        QString::fromUtf8(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    const WinLayoutSource source = WinKLCParser::parse(text);
    (void)source;
    (void)WinKLCParser::scalarText(text.left(12));
    return 0;
}
