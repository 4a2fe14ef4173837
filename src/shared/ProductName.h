#pragma once

#include <QString>

// The product's name in the texts the user reads, with the Turkish case endings it takes.
// "Tessaran" ends in a back vowel (a) and in "n", so its endings take back vowels (ı, not i) and a
// voiced d (dan, not ten). Every text that puts an ending on the name takes it from
// here, so a change of the name or of an ending is one edit.
namespace ProductName {

QString plain();         // Tessaran
QString accusative();    // Tessaran'ı   (… aç)
QString dative();        // Tessaran'a   (… izin verin)
QString genitive();      // Tessaran'ın  (… kendi izinleri)
QString ablative();      // Tessaran'dan (… çık)
QString possessiveOwn(); // Tessaran'ınkini (… Kapat)

// Any name the program puts in a text, with the locative ending ("-de"/"-da"/"-te"/"-ta") its
// last letters take: "Tilix'te", "Terminator'da", "Sakura'da", "GNOME Terminal'de". The vowel
// follows the name's last vowel (a final "y" reads as "i"); after a voiceless consonant the "d"
// becomes "t" (an "x" is read "ks"); "Terminal" takes "'de" as in Turkish.
QString locative(const QString &name);
// The same for the dative ending ("-e"/"-a", "-ye"/"-ya" after a vowel): "XTerm'e", "Sakura'ya",
// "Terminal'e".
QString dativeOf(const QString &name);

} // namespace ProductName
