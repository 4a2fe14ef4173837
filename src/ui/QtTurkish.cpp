#include "ui/QtTurkish.h"

#include "app/KeyNames.h"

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

// Qt names keys in menus and tooltips through its "QShortcut" texts; the Turkish file calls
// Return "Dönüş" and Delete "Sil", words no keyboard here carries. Asked before the Turkish one,
// this gives every key word the name the keyboard prints (KeyNames), Qt's own word otherwise.
class QtKeyNamesTranslator final : public QTranslator
{
public:
    using QTranslator::QTranslator;
    bool isEmpty() const override { return false; }
    QString translate(const char *context, const char *sourceText, const char *, int) const override
    {
        if (qstrcmp(context, "QShortcut") != 0 || !sourceText)
            return {};
        const QString word = QString::fromUtf8(sourceText);
        const QString name = KeyNames::qtKeyName(word);
        return name.isEmpty() ? word : name;
    }
};

QTranslator *&qtKeyNamesTranslator()
{
    static QTranslator *translator = nullptr;
    return translator;
}

void installKeyNames(QCoreApplication &app)
{
    QTranslator *&keys = qtKeyNamesTranslator();
    if (keys)
        QCoreApplication::removeTranslator(keys);
    else
        keys = new QtKeyNamesTranslator(&app);
    // The last one installed is asked first.
    QCoreApplication::installTranslator(keys);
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
        installKeyNames(app);
        return false;
    }
    QCoreApplication::installTranslator(loaded);
    translator = loaded;
    installKeyNames(app);
    return true;
}

void remove(QCoreApplication &)
{
    if (QTranslator *&keys = qtKeyNamesTranslator()) {
        QCoreApplication::removeTranslator(keys);
        delete keys;
        keys = nullptr;
    }
    QTranslator *&translator = qtTurkishTranslator();
    if (!translator)
        return;
    QCoreApplication::removeTranslator(translator);
    delete translator;
    translator = nullptr;
}

} // namespace QtTurkish
