#pragma once

class QCoreApplication;

// Qt's own texts (the buttons and labels of open panels and message boxes: "İptal", "Arama
// konumu:") in Turkish, from the translation Qt ships (qtbase_tr.qm, Debian package
// qt6-translations-l10n), with its keys named as the keyboard prints them (KeyNames). Install
// before the first window; false when the file is missing, and Qt's texts then stay in English
// (the key names still follow KeyNames).
namespace QtTurkish {

bool install(QCoreApplication &app);
// Takes the translation away again (tests).
void remove(QCoreApplication &app);

} // namespace QtTurkish
