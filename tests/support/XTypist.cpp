// A Qt program for the X11 tests to type into: one line edit in a titled window, on the platform
// and input method Qt picks for the session as any Qt program would.
//
//   tessaran_x11_typist <title>
//
// Prints "window <hex id>" once the window is shown, "focused" once the line has the keyboard's
// focus (keys sent before then may pass the input method by), and "typed <text>" (UTF-8) at each
// Return, after which the line is empty again.
#include <QApplication>
#include <QLineEdit>
#include <cstdio>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QLineEdit edit;
    edit.setWindowTitle(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("Typist"));
    edit.resize(400, 40);
    QObject::connect(&edit, &QLineEdit::returnPressed, &edit, [&edit] {
        std::printf("typed %s\n", edit.text().toUtf8().constData());
        std::fflush(stdout);
        edit.clear();
    });
    QObject::connect(&app, &QGuiApplication::focusObjectChanged, &edit, [&edit](QObject *focus) {
        if (focus == &edit && edit.isActiveWindow()) {
            std::printf("focused\n");
            std::fflush(stdout);
        }
    });
    edit.show();
    std::printf("window %llx\n", static_cast<unsigned long long>(edit.winId()));
    std::fflush(stdout);
    return app.exec();
}
