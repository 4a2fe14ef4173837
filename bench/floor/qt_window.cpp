// A bare Qt window: a widget application that shows one plain top-level window with one line of
// text and waits until it is ended. What any Qt program pays from exec to its first window on the
// screen, fonts and all.
#include <QApplication>
#include <QLabel>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QLabel window(QStringLiteral("Bir satır yazı"));
    window.setWindowTitle(QStringLiteral("Qt"));
    window.setAlignment(Qt::AlignLeft | Qt::AlignTop);
    window.resize(900, 600);
    window.show();
    return app.exec();
}
