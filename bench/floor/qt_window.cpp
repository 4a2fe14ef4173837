// A bare Qt window: a widget application that shows one plain top-level window and waits until it
// is ended. What any Qt program pays from exec to its first window on the screen.
#include <QApplication>
#include <QWidget>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("Qt"));
    window.resize(900, 600);
    window.show();
    return app.exec();
}
