#include "shared/FileErrorText.h"

#include <cerrno>

namespace FileErrorText {

namespace {

QString fetQuoted(const QString &path)
{
    return QStringLiteral("“") + path.section(QLatin1Char('/'), -1) + QStringLiteral("”");
}

} // namespace

bool isNetworkError(const QString &domain, qint64 code)
{
    if (domain != FileError::posixDomain)
        return false;
    switch (code) {
    case ENETDOWN:
    case ENETUNREACH:
    case ECONNRESET:
    case ENOTCONN:
    case ETIMEDOUT:
    case EHOSTDOWN:
    case EHOSTUNREACH:
    case ESTALE: return true;
    default: return false;
    }
}

QString message(const QString &domain, qint64 code, const QString &path)
{
    const bool hasPath = !path.isEmpty();
    const QString subject = hasPath ? fetQuoted(path) : QStringLiteral("Öğe");
    const auto forPhrase = [&](const QString &fallback) { return hasPath ? fetQuoted(path) + QStringLiteral(" için") : fallback; };
    const QString notFound = subject + QStringLiteral(" bulunamadı; taşınmış ya da silinmiş olabilir.");
    const QString generic = subject + QStringLiteral(" işlenemedi (") + domain + QLatin1Char(' ') + QString::number(code)
                            + QStringLiteral(").");
    const QString exists = QStringLiteral("Aynı adla bir öğe zaten var.");
    const QString noSpace = QStringLiteral("Diskte yeterli boş alan yok.");
    const QString readOnly = QStringLiteral("Disk salt okunur; değişiklik yapılamaz.");
    const QString cancelled = QStringLiteral("İşlem iptal edildi.");

    if (domain == FileError::cocoaDomain) {
        switch (code) {
        case 4:
        case 260: return notFound;
        case 256:
        case 512: return subject + QStringLiteral(" işlenemedi.");
        case 257: return forPhrase(QStringLiteral("Bu öğe için")) + QStringLiteral(" okuma izniniz yok.");
        case 513: return forPhrase(QStringLiteral("Bu konum için")) + QStringLiteral(" yazma izniniz yok.");
        case 516: return exists;
        case 640: return noSpace;
        case 642: return readOnly;
        case 3072: return cancelled;
        default: return generic;
        }
    }
    if (domain == FileError::posixDomain) {
        if (isNetworkError(domain, code))
            return QStringLiteral("Ağ bağlantısı koptu; sunucuya ulaşılamıyor.");
        switch (code) {
        case EPERM:
        case EACCES: return forPhrase(QStringLiteral("Bu konum için")) + QStringLiteral(" izniniz yok.");
        case ENOENT: return notFound;
        case EBUSY: return subject + QStringLiteral(" kullanımda.");
        case EEXIST: return exists;
        case EXDEV: return QStringLiteral("Öğe başka bir diske taşınamadı.");
        case ENOSPC:
        case EDQUOT: return noSpace;
        case EROFS: return readOnly;
        case ENAMETOOLONG: return QStringLiteral("Ad çok uzun.");
        case EILSEQ:
            return hasPath ? fetQuoted(path) + QStringLiteral(" adı bu birimde geçersiz.") : QStringLiteral("Ad bu birimde geçersiz.");
        case ENOTEMPTY: return QStringLiteral("Klasör boş değil.");
        case ECANCELED: return cancelled;
        case EOPNOTSUPP: return QStringLiteral("Bu birim bu işlemi desteklemiyor.");
        case EFBIG: return subject + QStringLiteral(" bu birimin bir dosyaya izin verdiği boyuttan büyük.");
        default: return generic;
        }
    }
    return generic;
}

QString posix(int code, const QString &path)
{
    return message(FileError::posixDomain, code, path);
}

QString message(const FileError &error, const QString &path)
{
    QString domain = error.domain;
    qint64 code = error.code;
    if (const FileError *under = error.underlying.get(); under && under->domain == FileError::posixDomain) {
        if (isNetworkError(under->domain, under->code) || under->code == EPERM || under->code == EACCES
            || under->code == EROFS) {
            domain = under->domain;
            code = under->code;
        }
    }
    return message(domain, code, path.isEmpty() ? error.path : path);
}

} // namespace FileErrorText
