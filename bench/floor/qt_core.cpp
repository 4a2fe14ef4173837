// The least a Qt program costs: the core library loaded, a core application made, nothing done.
#include <QCoreApplication>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    return 0;
}
