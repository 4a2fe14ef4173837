#pragma once

#include <QString>

// The embedded Windows layout tables (KBDTUQ, KBDTUF, KBDUS), each made once.
namespace WinKLC {

const QString &turkishQ();  // 1,615 bytes
const QString &turkishF();  // 1,815 bytes
const QString &usEnglish(); // 814 bytes

} // namespace WinKLC
