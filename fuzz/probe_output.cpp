// What a login shell prints for the system checks' probe and the SDK probe (one run feeds both),
// and the other programs' output the checks read.
#include "doctor/DoctorParse.h"
#include "sdk/SdkProbe.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text =
        QString::fromUtf8(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    const DoctorProbe::Result probe = DoctorParse::probe(text);
    (void)DoctorParse::ulimit(probe.ulimit);
    (void)SdkProbe::parse(text);
    (void)DoctorParse::maxfiles(text);
    (void)DoctorParse::nonBlankLines(text);
    (void)DoctorParse::brewDoctorWarnings(text);
    const QString first = text.section(QLatin1Char('\n'), 0, 0);
    (void)DoctorParse::gitVersion(first);
    (void)DoctorParse::xcrunVersion(first);
    (void)DoctorParse::sshKeyType(text);
    (void)DoctorParse::sshAgentKeyCount(size > 0 ? int(data[0]) - 128 : 0, text);
    (void)DoctorParse::version(first);
    (void)DoctorParse::number(first);
    return 0;
}
