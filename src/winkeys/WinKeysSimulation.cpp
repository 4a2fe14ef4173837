#include "winkeys/WinKeysSimulation.h"

#include "platform/KeyboardLayout.h"
#include "winkeys/WinLayoutGenerator.h"

namespace WinKeysSimulation {

void seedMacLayouts()
{
    const WinLayoutBuildOptions options{
        InputSources::keyboardIsISO() ? MacKeyboardKind::iso : MacKeyboardKind::ansi, AltGrMode::bothOptions};
    InputSources::setLayoutData(InputSources::usID,
                                WinLayoutGenerator::keylayoutXML(WinLayoutID::usEnglish, options).toUtf8());
    InputSources::setLayoutData(InputSources::turkishPCID,
                                WinLayoutGenerator::keylayoutXML(WinLayoutID::turkishQ, options).toUtf8());
}

} // namespace WinKeysSimulation
