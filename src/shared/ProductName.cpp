#include "shared/ProductName.h"

namespace ProductName {

QString plain()
{
    return QStringLiteral("Tessaran");
}

QString accusative()
{
    return QStringLiteral("Tessaran'ı");
}

QString dative()
{
    return QStringLiteral("Tessaran'a");
}

QString genitive()
{
    return QStringLiteral("Tessaran'ın");
}

QString ablative()
{
    return QStringLiteral("Tessaran'dan");
}

QString possessiveOwn()
{
    return QStringLiteral("Tessaran'ınkini");
}

} // namespace ProductName
