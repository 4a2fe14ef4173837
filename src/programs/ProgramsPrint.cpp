#include "programs/ProgramsPrint.h"

#include "platform/LaunchArgs.h"
#include "programs/ProgramScan.h"
#include "programs/ProgramsFlags.h"

#include <cstdio>
#include <cstdlib>

namespace {

// A name may hold tabs or line breaks; they would cut the line.
QString oneField(QString text)
{
    for (QChar &c : text)
        if (c.category() == QChar::Other_Control)
            c = u'?';
    return text.isEmpty() ? QStringLiteral("-") : text;
}

} // namespace

namespace ProgramsPrint {

QStringList lines(const QList<ProgramInfo> &apps)
{
    QStringList out;
    for (const ProgramInfo &app : apps)
        out << QStringList{oneField(app.name), oneField(app.bundleID.value_or(QString())),
                           ProgramSources::title(app.source()), oneField(app.package.value_or(QString())),
                           oneField(app.version.value_or(QString()))}
                   .join(u'\t');
    return out;
}

void runIfRequested()
{
    if (!LaunchArgs::has(ProgramsFlags::print))
        return;
    QByteArray out;
    for (const QString &line : lines(ProgramScan::scan(ProgramsRoots::forLaunch())))
        out += line.toUtf8() + '\n';
    std::fwrite(out.constData(), 1, size_t(out.size()), stdout);
    std::fflush(stdout);
    std::exit(0);
}

} // namespace ProgramsPrint
