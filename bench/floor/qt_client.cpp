// A bare Qt client on the display: a widget application with no window of its own, waiting for
// events until it is ended. What any Qt program pays while other programs' windows come and go.
#include <QApplication>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    return app.exec();
}
