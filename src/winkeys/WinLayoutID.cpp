#include "winkeys/WinLayoutID.h"

#include "winkeys/WinKLC.h"
#include "winkeys/WinKLCParser.h"

namespace {

struct WinLayoutNames
{
    const char *raw;
    const char *displayName;
    const char *englishName;
    const char *shortName;
    const char *fileName;
    const char *language;
    const char *klcLabel;
};

const WinLayoutNames &winLayoutNames(WinLayoutID id)
{
    static const WinLayoutNames names[] = {
        {"turkishQ", "Türkçe Q (Windows) — Tessaran", "Turkish Q (Windows) — Tessaran", "Türkçe Q",
         "Tessaran-TurkishQ-Windows", "tr", "KBDTUQ (Turkish Q)"},
        {"turkishF", "Türkçe F (Windows) — Tessaran", "Turkish F (Windows) — Tessaran", "Türkçe F",
         "Tessaran-TurkishF-Windows", "tr", "KBDTUF (Turkish F)"},
        {"usEnglish", "İngilizce ABD (Windows) — Tessaran", "U.S. English (Windows) — Tessaran",
         "İngilizce ABD", "Tessaran-US-Windows", "en", "KBDUS (US)"},
    };
    return names[int(id)];
}

} // namespace

namespace WinLayouts {

QString toString(WinLayoutID id)
{
    return QString::fromUtf8(winLayoutNames(id).raw);
}

std::optional<WinLayoutID> fromString(const QString &raw)
{
    for (WinLayoutID id : allCases)
        if (toString(id) == raw)
            return id;
    return std::nullopt;
}

QString displayName(WinLayoutID id)
{
    return QString::fromUtf8(winLayoutNames(id).displayName);
}
QString englishName(WinLayoutID id)
{
    return QString::fromUtf8(winLayoutNames(id).englishName);
}
QString shortName(WinLayoutID id)
{
    return QString::fromUtf8(winLayoutNames(id).shortName);
}
QString fileName(WinLayoutID id)
{
    return QString::fromUtf8(winLayoutNames(id).fileName);
}
int keyboardID(WinLayoutID id)
{
    return -29341 - int(id);
}
QString language(WinLayoutID id)
{
    return QString::fromUtf8(winLayoutNames(id).language);
}
QString klcLabel(WinLayoutID id)
{
    return QString::fromUtf8(winLayoutNames(id).klcLabel);
}

const QString &klcText(WinLayoutID id)
{
    switch (id) {
    case WinLayoutID::turkishQ:
        return WinKLC::turkishQ();
    case WinLayoutID::turkishF:
        return WinKLC::turkishF();
    case WinLayoutID::usEnglish:
        break;
    }
    return WinKLC::usEnglish();
}

QString inputSourceID(WinLayoutID id)
{
    return xkbLayout + QLatin1Char('(') + toString(id) + QLatin1Char(')');
}

WinLayoutSource source(WinLayoutID id)
{
    return WinKLCParser::parse(klcText(id));
}

} // namespace WinLayouts
