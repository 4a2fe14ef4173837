#include "permissions/PendingReset.h"

#include "permissions/TCCCommands.h"

PendingReset PendingReset::forPermission(const QStringList &argv, const QString &displayName,
                                         const QString &serviceTitle)
{
    return {argv,
            QStringLiteral("“") + displayName + QStringLiteral("” için ") + serviceTitle +
                QStringLiteral(" izni sıfırlansın mı?"),
            displayName + QStringLiteral(" · ") + serviceTitle};
}

PendingReset PendingReset::forAll(const QStringList &argv, const QString &displayName)
{
    return {argv, QStringLiteral("“") + displayName + QStringLiteral("” için bütün izinler sıfırlansın mı?"),
            displayName + QStringLiteral(" izinleri")};
}

QString PendingReset::confirmationMessage() const
{
    return QStringLiteral(
               "Uygulama bu izni bir dahaki kullanımda yeniden ister. İzin verilmez ya da kaldırılmaz, "
               "yalnız “sorulmadı” durumuna döner.\n\nÇalıştırılacak komut:\n") +
           TCCCommands::displayText(argv);
}
