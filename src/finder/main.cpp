// The Finder extension; on this machine it also plays the host's side from its command line.
#include <QCoreApplication>

#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    std::fprintf(stderr,
                 "Kullanım: TessaranFinder --kind N --target KLASÖR [--select YOL]... (--print | --choose \"Başlık/Alt başlık\")\n");
    return 2;
}
