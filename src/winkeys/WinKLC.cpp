// The three Windows layouts, kept in a condensed form of the KLC layout source: one line per row,
// one tab between fields, lower-case hexadecimal. Byte-exact: the generated layout files derive
// from these texts and the installed bundle is compared against a fresh generation.
#include "winkeys/WinKLC.h"

#include <initializer_list>

namespace {

const char kTurkishShiftStates[] = "SHIFTSTATE\n"
                                   "0\n"
                                   "1\n"
                                   "6\n"
                                   "2\n"
                                   "3\n"
                                   "7";

const char kTurkishQLayout[] = "LAYOUT\n"
                               "29\tOEM_3\t0\t0022\t00e9\t003c\n"
                               "02\t1\t0\t1\t0021\t003e\n"
                               "04\t3\t0\t3\t005e@\t0023\n"
                               "05\t4\t0\t4\t002b\t0024\n"
                               "06\t5\t0\t5\t0025\t00bd\n"
                               "08\t7\t0\t7\t002f\t007b\n"
                               "09\t8\t0\t8\t0028\t005b\n"
                               "0a\t9\t0\t9\t0029\t005d\n"
                               "0b\t0\t0\t0\t003d\t007d\n"
                               "0c\tOEM_8\t0\t002a\t003f\t005c\n"
                               "10\tQ\t1\tq\tQ\t0040\n"
                               "12\tE\t1\te\tE\t20ac\n"
                               "14\tT\t1\tt\tT\t20ba\n"
                               "1f\tS\t1\ts\tS\t00df\n"
                               "27\tOEM_1\t1\t015f\t015e\t00b4@\n"
                               "1a\tOEM_4\t1\t011f\t011e\t00a8@\t001b\n"
                               "1b\tOEM_6\t1\t00fc\t00dc\t007e@\t001d\n"
                               "2b\tOEM_COMMA\t0\t002c\t003b\t0060@\t001c\n"
                               "56\tOEM_102\t0\t003c\t003e\t007c\t001c\n"
                               "39\tSPACE\t0\t0020\t0020\t-1\t0020\n"
                               "03\t2\t0\t2\t0027\t00a3\t-1\t0000\n"
                               "07\t6\t0\t6\t0026\t-1\t-1\t001e\n"
                               "0d\tOEM_MINUS\t0\t002d\t005f\t007c\t-1\t001f\n"
                               "17\tI\t5\t0131\tI\ti\t-1\t-1\t0130\n"
                               "1e\tA\t5\ta\tA\t00e6\t-1\t-1\t00c6\n"
                               "11\tW\t1\tw\tW\n"
                               "13\tR\t1\tr\tR\n"
                               "15\tY\t1\ty\tY\n"
                               "16\tU\t1\tu\tU\n"
                               "18\tO\t1\to\tO\n"
                               "19\tP\t1\tp\tP\n"
                               "20\tD\t1\td\tD\n"
                               "21\tF\t1\tf\tF\n"
                               "22\tG\t1\tg\tG\n"
                               "23\tH\t1\th\tH\n"
                               "24\tJ\t1\tj\tJ\n"
                               "25\tK\t1\tk\tK\n"
                               "26\tL\t1\tl\tL\n"
                               "28\tOEM_7\t1\ti\t0130\n"
                               "2c\tZ\t1\tz\tZ\n"
                               "2d\tX\t1\tx\tX\n"
                               "2e\tC\t1\tc\tC\n"
                               "2f\tV\t1\tv\tV\n"
                               "30\tB\t1\tb\tB\n"
                               "31\tN\t1\tn\tN\n"
                               "32\tM\t1\tm\tM\n"
                               "33\tOEM_2\t1\t00f6\t00d6\n"
                               "34\tOEM_5\t1\t00e7\t00c7\n"
                               "35\tOEM_PERIOD\t0\t002e\t003a\n"
                               "53\tDECIMAL\t0\t002c\t002c";

const char kTurkishFLayout[] = "LAYOUT\n"
                               "29\tOEM_3\t0\t002b\t002a\t00ac\n"
                               "06\t5\t0\t5\t0025\t00bd\n"
                               "08\t7\t0\t7\t0027\t007b\n"
                               "0a\t9\t0\t9\t0029\t005d\n"
                               "0b\t0\t0\t0\t003d\t007d\n"
                               "10\tF\t1\tf\tF\t0040\n"
                               "15\tD\t1\td\tD\t00a5\n"
                               "19\tP\t1\tp\tP\t00a3\n"
                               "1a\tQ\t1\tq\tQ\t00a8@\n"
                               "1b\tW\t1\tw\tW\t007e@\n"
                               "2b\tX\t1\tx\tX\t0060@\n"
                               "20\tE\t1\te\tE\t20ac\n"
                               "23\tT\t1\tt\tT\t20ba\n"
                               "27\tY\t1\ty\tY\t00b4@\n"
                               "33\tB\t1\tb\tB\t00d7\n"
                               "34\tOEM_PERIOD\t0\t002e\t003a\t00f7\n"
                               "35\tOEM_COMMA\t0\t002c\t003b\t00ad\n"
                               "09\t8\t0\t8\t0028\t005b\t001b\n"
                               "22\tOEM_6\t1\t00fc\t00dc\t-1\t001d\n"
                               "39\tSPACE\t0\t0020\t0020\t-1\t0020\n"
                               "03\t2\t0\t2\t0022\t00b2\t-1\t0000\n"
                               "07\t6\t0\t6\t0026\t00be\t-1\t001e\n"
                               "0d\tOEM_MINUS\t0\t002d\t005f\t007c\t-1\t001f\n"
                               "02\t1\t0\t1\t0021\t00b9\t-1\t-1\t00a1\n"
                               "04\t3\t0\t3\t005e@\t0023\t-1\t-1\t00b3\n"
                               "05\t4\t0\t4\t0024\t00bc\t-1\t-1\t00a4\n"
                               "0c\tOEM_PLUS\t0\t002f\t003f\t005c\t001c\t-1\t00bf\n"
                               "13\tI\t1\t0131\tI\t00b6\t-1\t-1\t00ae\n"
                               "18\tH\t5\th\tH\t00f8\t-1\t-1\t00d8\n"
                               "1e\tU\t5\tu\tU\t00e6\t-1\t-1\t00c6\n"
                               "1f\tOEM_4\t5\ti\t0130\t00df\t-1\t-1\t00a7\n"
                               "21\tA\t1\ta\tA\t-1\t-1\t-1\t00aa\n"
                               "2c\tJ\t1\tj\tJ\t00ab\t-1\t-1\t003c\n"
                               "2d\tOEM_5\t1\t00f6\t00d6\t00bb\t001c\t-1\t003e\n"
                               "2e\tV\t1\tv\tV\t00a2\t-1\t-1\t00a9\n"
                               "32\tS\t1\ts\tS\t00b5\t-1\t-1\t00ba\n"
                               "56\tOEM_102\t0\t003c\t003e\t007c\t-1\t-1\t00a6\n"
                               "11\tG\t1\tg\tG\n"
                               "12\tOEM_1\t1\t011f\t011e\n"
                               "14\tO\t1\to\tO\n"
                               "16\tR\t1\tr\tR\n"
                               "17\tN\t1\tn\tN\n"
                               "24\tK\t1\tk\tK\n"
                               "25\tM\t1\tm\tM\n"
                               "26\tL\t1\tl\tL\n"
                               "28\tOEM_7\t1\t015f\t015e\n"
                               "2f\tC\t1\tc\tC\n"
                               "30\tOEM_2\t1\t00e7\t00c7\n"
                               "31\tZ\t1\tz\tZ\n"
                               "53\tDECIMAL\t0\t002c\t002c";

// The dead keys of the two Turkish layouts.

const char kCircumflex[] = "DEADKEY\t005e\n"
                           "0061\t00e2\n"
                           "0065\t00ea\n"
                           "0069\t00ee\n"
                           "0131\t00ee\n"
                           "006f\t00f4\n"
                           "0075\t00fb\n"
                           "0041\t00c2\n"
                           "0045\t00ca\n"
                           "0049\t00ce\n"
                           "0130\t00ce\n"
                           "004f\t00d4\n"
                           "0055\t00db\n"
                           "0020\t005e";

const char kAcute[] = "DEADKEY\t00b4\n"
                      "0061\t00e1\n"
                      "0065\t00e9\n"
                      "0069\t00ed\n"
                      "0131\t00ed\n"
                      "006f\t00f3\n"
                      "0075\t00fa\n"
                      "0041\t00c1\n"
                      "0045\t00c9\n"
                      "0049\t00cd\n"
                      "0130\t00cd\n"
                      "004f\t00d3\n"
                      "0055\t00da\n"
                      "0020\t00b4";

const char kGrave[] = "DEADKEY\t0060\n"
                      "0061\t00e0\n"
                      "0065\t00e8\n"
                      "0069\t00ec\n"
                      "0131\t00ec\n"
                      "006f\t00f2\n"
                      "0075\t00f9\n"
                      "0041\t00c0\n"
                      "0045\t00c8\n"
                      "0049\t00cc\n"
                      "0130\t00cc\n"
                      "004f\t00d2\n"
                      "0055\t00d9\n"
                      "0020\t0060";

const char kTilde[] = "DEADKEY\t007e\n"
                      "0061\t00e3\n"
                      "006f\t00f5\n"
                      "006e\t00f1\n"
                      "0041\t00c3\n"
                      "004f\t00d5\n"
                      "004e\t00d1\n"
                      "0020\t007e";

// F's diaeresis also makes "ÿ", between the small and the capital letters.
const char kDiaeresisSmall[] = "DEADKEY\t00a8\n"
                               "0061\t00e4\n"
                               "0065\t00eb\n"
                               "0069\t00ef\n"
                               "0131\t00ef\n"
                               "006f\t00f6\n"
                               "0075\t00fc";
const char kDiaeresisY[] = "0079\t00ff";
const char kDiaeresisCapital[] = "0041\t00c4\n"
                                 "0045\t00cb\n"
                                 "0049\t00cf\n"
                                 "0130\t00cf\n"
                                 "004f\t00d6\n"
                                 "0055\t00dc\n"
                                 "0020\t00a8";

const char kUsEnglishText[] = "SHIFTSTATE\n"
                              "0\n"
                              "1\n"
                              "2\n"
                              "3\n"
                              "LAYOUT\n"
                              "1a\tOEM_4\t0\t005b\t007b\t001b\n"
                              "1b\tOEM_6\t0\t005d\t007d\t001d\n"
                              "2b\tOEM_5\t0\t005c\t007c\t001c\n"
                              "56\tOEM_102\t0\t005c\t007c\t001c\n"
                              "39\tSPACE\t0\t0020\t0020\t0020\n"
                              "03\t2\t0\t2\t0040\t-1\t0000\n"
                              "07\t6\t0\t6\t005e\t-1\t001e\n"
                              "0c\tOEM_MINUS\t0\t002d\t005f\t-1\t001f\n"
                              "29\tOEM_3\t0\t0060\t007e\n"
                              "02\t1\t0\t1\t0021\n"
                              "04\t3\t0\t3\t0023\n"
                              "05\t4\t0\t4\t0024\n"
                              "06\t5\t0\t5\t0025\n"
                              "08\t7\t0\t7\t0026\n"
                              "09\t8\t0\t8\t002a\n"
                              "0a\t9\t0\t9\t0028\n"
                              "0b\t0\t0\t0\t0029\n"
                              "0d\tOEM_PLUS\t0\t003d\t002b\n"
                              "10\tQ\t1\tq\tQ\n"
                              "11\tW\t1\tw\tW\n"
                              "12\tE\t1\te\tE\n"
                              "13\tR\t1\tr\tR\n"
                              "14\tT\t1\tt\tT\n"
                              "15\tY\t1\ty\tY\n"
                              "16\tU\t1\tu\tU\n"
                              "17\tI\t1\ti\tI\n"
                              "18\tO\t1\to\tO\n"
                              "19\tP\t1\tp\tP\n"
                              "1e\tA\t1\ta\tA\n"
                              "1f\tS\t1\ts\tS\n"
                              "20\tD\t1\td\tD\n"
                              "21\tF\t1\tf\tF\n"
                              "22\tG\t1\tg\tG\n"
                              "23\tH\t1\th\tH\n"
                              "24\tJ\t1\tj\tJ\n"
                              "25\tK\t1\tk\tK\n"
                              "26\tL\t1\tl\tL\n"
                              "27\tOEM_1\t0\t003b\t003a\n"
                              "28\tOEM_7\t0\t0027\t0022\n"
                              "2c\tZ\t1\tz\tZ\n"
                              "2d\tX\t1\tx\tX\n"
                              "2e\tC\t1\tc\tC\n"
                              "2f\tV\t1\tv\tV\n"
                              "30\tB\t1\tb\tB\n"
                              "31\tN\t1\tn\tN\n"
                              "32\tM\t1\tm\tM\n"
                              "33\tOEM_COMMA\t0\t002c\t003c\n"
                              "34\tOEM_PERIOD\t0\t002e\t003e\n"
                              "35\tOEM_2\t0\t002f\t003f\n"
                              "53\tDECIMAL\t0\t002e\t002e";

// The parts of a layout text, a line break between each.
QString klcText(std::initializer_list<const char *> parts)
{
    QString text;
    for (const char *part : parts) {
        if (!text.isEmpty())
            text += QLatin1Char('\n');
        text += QLatin1String(part);
    }
    return text;
}

} // namespace

const QString &WinKLC::turkishQ()
{
    static const QString text = klcText({kTurkishShiftStates, kTurkishQLayout, kCircumflex, kAcute,
                                         kDiaeresisSmall, kDiaeresisCapital, kGrave, kTilde});
    return text;
}

const QString &WinKLC::turkishF()
{
    static const QString text = klcText({kTurkishShiftStates, kTurkishFLayout, kDiaeresisSmall, kDiaeresisY,
                                         kDiaeresisCapital, kTilde, kAcute, kGrave, kCircumflex});
    return text;
}

const QString &WinKLC::usEnglish()
{
    static const QString text = klcText({kUsEnglishText});
    return text;
}
