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

} // namespace ProductName
