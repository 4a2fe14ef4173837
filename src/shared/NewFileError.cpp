#include "shared/NewFileError.h"

QString NewFileError::localizedDescription() const
{
    switch (m_kind) {
    case Kind::notADirectory:
        return QStringLiteral("Klasör bulunamadı: ") + m_payload;
    case Kind::needsApp:
        return QStringLiteral("Bu belge türü uygulamanın kendisiyle oluşturulur.");
    case Kind::writeFailed:
        return QStringLiteral("Dosya yazılamadı: ") + m_payload;
    }
    return {};
}
