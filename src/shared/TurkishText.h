#pragma once

#include <QCollatorSortKey>
#include <QLocale>
#include <QString>
#include <QStringList>

#include <memory>
#include <string>

// Text rules of the file manager: names are matched in Turkish (İ/ı) and compared as the user's
// locale sorts them. Characters are grapheme clusters, so "ğ" typed as g + breve is one.
namespace TurkishText {

// Lower case by the rules of tr_TR: "I" becomes "ı", "İ" becomes "i".
QString lower(const QString &text);
// Case- and diacritic-insensitive form in tr_TR: lower case, decomposed, marks dropped.
QString fold(const QString &text);
// The same into a caller's buffer: an ASCII text folds with no allocation once the buffer is
// large enough and its own, for callers that fold many names in a row.
void foldInto(const QString &text, QString &out);
// The text without spaces and tabs at both ends (other white space stays).
QString trimBlanks(const QString &text);
// The user-perceived characters of a text, in order.
QStringList graphemes(const QString &text);
// Localized standard comparison (user's locale, numeric, case-insensitive): <0, 0 or >0.
int compareNames(const QString &a, const QString &b);
// A key that orders as compareNames does, for sorting many names (any thread).
QCollatorSortKey nameSortKey(const QString &name);
// The user's locale for name order; Turkish when the process runs in the C locale, which has no
// collation of its own (a code-point order would put "B" before "a").
QLocale collationLocale();

// compareNames and nameSortKey for one thread's long run of them: the locale is looked at once,
// not at every call. Not to be shared between threads.
class NameOrder
{
public:
    NameOrder();
    NameOrder(const NameOrder &) = delete;
    NameOrder &operator=(const NameOrder &) = delete;
    ~NameOrder();
    int compare(const QString &a, const QString &b) const;
    QCollatorSortKey key(const QString &name) const;
    // For a name of printable ASCII only: appends to `out` bytes that order under a plain byte
    // comparison exactly as compare() orders the names (equal bytes for equal names) and returns
    // true. False, with `out` as it was, for any other name or where the locale's order is not
    // one of single characters and numbers (then key() it is).
    bool plainKey(const QString &name, std::string &out) const;

private:
    struct Data;
    std::unique_ptr<Data> d;
};

} // namespace TurkishText
