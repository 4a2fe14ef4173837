// Writes, at build time, the executable's answers to "--help" and "--version" as a C header made
// from the one flag table, so that the executable gives them without loading the core program.
//   tessaran_usage_text <header> <version>
#include "platform/LaunchFlag.h"
#include "shared/AppIdentity.h"
#include "shell/LaunchFlagTable.h"

#include <QByteArray>
#include <QFile>

namespace {

// A C string literal of the bytes, every byte as an octal escape: no text can end it early.
QByteArray literal(const QByteArray &bytes)
{
    QByteArray text = "\"";
    for (const char c : bytes) {
        text += '\\' + QByteArray::number(uchar(c), 8).rightJustified(3, '0');
        if (c == '\n')
            text += "\"\n    \"";
    }
    return text + '"';
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 3)
        return 2;
    const QByteArray usage = LaunchFlags::usage(LaunchFlagTable::groups(), AppIdentity::productName).toUtf8();
    const QByteArray version = (AppIdentity::productName + QLatin1Char(' ') + QString::fromUtf8(argv[2])).toUtf8() + '\n';
    QFile header(QFile::decodeName(argv[1]));
    if (!header.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return 1;
    header.write("// Made at build time by tessaran_usage_text from the flag table; not to be edited.\n#pragma once\n\n"
                 "static const char usageText[] =\n    " +
                 literal(usage) + ";\nstatic const char versionText[] =\n    " + literal(version) + ";\n");
    return header.error() == QFile::NoError ? 0 : 1;
}
