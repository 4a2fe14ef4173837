#include "ui/QtTurkish.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace {

QTranslator *&qtTurkishTranslator()
{
    static QTranslator *translator = nullptr;
    return translator;
}

} // namespace

namespace QtTurkish {

bool install(QCoreApplication &app)
{
    QTranslator *&translator = qtTurkishTranslator();
    if (translator)
        return true;
    auto *loaded = new QTranslator(&app);
    if (!loaded->load(QLocale(QLocale::Turkish, QLocale::Turkey), QStringLiteral("qtbase"), QStringLiteral("_"),
                      QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete loaded;
        return false;
    }
    QCoreApplication::installTranslator(loaded);
    translator = loaded;
    return true;
}

void remove(QCoreApplication &)
{
    QTranslator *&translator = qtTurkishTranslator();
    if (!translator)
        return;
    QCoreApplication::removeTranslator(translator);
    delete translator;
    translator = nullptr;
}

} // namespace QtTurkish
