// What loading the widget library adds: linked to Qt Widgets (and through it Gui, fonts, GL),
// a core application made, nothing done.
#include <QApplication>

int main(int argc, char **argv)
{
    // Never true: keeps the widget library a needed one without building its application.
    if (argc < 0)
        return QApplication(argc, argv).exec();
    QCoreApplication app(argc, argv);
    return 0;
}
