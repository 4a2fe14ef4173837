#include "platform/Defaults.h"
#include "platform/SettingKey.h"

#include "platform/AppPaths.h"
#include "platform/FileSystem.h"
#include "platform/Log.h"
#include "platform/PropertyList.h"
#include "platform/SettingsFile.h"

#include <QMutex>

namespace {

QMutex g_standardMutex;
std::unique_ptr<Defaults> g_standard;
QString g_standardDomain = QStringLiteral("com.zelvantoria.quorrendel");

// Another program's domain: it may be a link, but it is still read as a bounded regular file.
QVariantMap readDomainFile(const QString &path, bool *found)
{
    const auto root = PropertyList::readFile(path, SettingsFile::Links::follow);
    if (found)
        *found = root.has_value();
    if (!root || root->metaType().id() != QMetaType::QVariantMap)
        return {};
    return root->toMap();
}

} // namespace

Defaults::Defaults(QString domain, QString folder, QObject *parent)
    : QObject(parent), m_domain(std::move(domain)),
      m_folder(folder.isEmpty() ? AppPaths::configDir() : std::move(folder))
{
    reload();
}

QString Defaults::otherProgramsFolder(const QString &home)
{
    return (home.isEmpty() ? FileSystem::homeFolder() : home) + QStringLiteral("/Library/Preferences");
}

Defaults::~Defaults() = default;

Defaults &Defaults::standard()
{
    QMutexLocker lock(&g_standardMutex);
    if (!g_standard)
        g_standard = std::make_unique<Defaults>(g_standardDomain);
    return *g_standard;
}

void Defaults::setStandardDomain(const QString &domain)
{
    QMutexLocker lock(&g_standardMutex);
    g_standardDomain = domain;
    g_standard.reset();
}

void Defaults::resetStandard()
{
    QMutexLocker lock(&g_standardMutex);
    g_standard.reset();
}

QString Defaults::filePath() const
{
    return m_folder + QLatin1Char('/') + m_domain + QLatin1String(".plist");
}

QVariant Defaults::value(const QString &key) const
{
    return m_values.value(key);
}

bool Defaults::contains(const QString &key) const
{
    return m_values.contains(key);
}

void Defaults::setValue(const QString &key, const QVariant &value)
{
    if (!value.isValid()) {
        remove(key);
        return;
    }
    m_values.insert(key, value);
    save();
    Q_EMIT changed(key);
}

void Defaults::setValueUnsynced(const QString &key, const QVariant &value)
{
    m_values.insert(key, value);
    save(Sync::unsynced);
    Q_EMIT changed(key);
}

void Defaults::remove(const QString &key)
{
    if (m_values.remove(key) == 0)
        return;
    save();
    Q_EMIT changed(key);
}

QVariantMap Defaults::dictionary() const
{
    return m_values;
}

bool Defaults::boolValue(const QString &key, bool fallback) const
{
    const QVariant v = m_values.value(key);
    return v.metaType().id() == QMetaType::Bool ? v.toBool() : fallback;
}

QString Defaults::stringValue(const QString &key, const QString &fallback) const
{
    const QVariant v = m_values.value(key);
    return v.metaType().id() == QMetaType::QString ? v.toString() : fallback;
}

double Defaults::doubleValue(const QString &key, double fallback) const
{
    const QVariant v = m_values.value(key);
    switch (v.metaType().id()) {
    case QMetaType::Double:
    case QMetaType::LongLong:
    case QMetaType::Int:
        return v.toDouble();
    default:
        return fallback;
    }
}

qlonglong Defaults::intValue(const QString &key, qlonglong fallback) const
{
    const QVariant v = m_values.value(key);
    switch (v.metaType().id()) {
    case QMetaType::LongLong:
    case QMetaType::Int:
        return v.toLongLong();
    case QMetaType::Double:
        return static_cast<qlonglong>(v.toDouble());
    default:
        return fallback;
    }
}

std::optional<QVariantMap> Defaults::persistentDomain(const QString &domain) const
{
    if (domain == m_domain)
        return m_file->state() != SettingsFile::State::damaged && FileSystem::exists(filePath())
                   ? std::optional<QVariantMap>(m_values)
                   : std::nullopt;
    bool found = false;
    QVariantMap map = readDomainFile(m_folder + QLatin1Char('/') + domain + QLatin1String(".plist"), &found);
    if (!found)
        return std::nullopt;
    return map;
}

void Defaults::reload()
{
    m_values.clear();
    m_file = std::make_unique<SettingsFile>(filePath(), QStringLiteral("defaults"));
    const auto bytes = m_file->read();
    if (!bytes)
        return;
    const auto root = PropertyList::parse(*bytes);
    if (!root)
        m_file->setDamaged(QStringLiteral("not a property list"));
    else if (root->metaType().id() != QMetaType::QVariantMap)
        m_file->setDamaged(QStringLiteral("not a dictionary"));
    else
        m_values = root->toMap();
}

void Defaults::save(Sync sync)
{
    const auto xml = PropertyList::toXml(m_values);
    if (!xml) {
        Log::error(QStringLiteral("defaults"),
                   QStringLiteral("a value of domain %1 cannot be stored").arg(m_domain));
        return;
    }
    if (auto err = FileSystem::makePath(m_folder, 0700)) {
        Log::error(QStringLiteral("defaults"),
                   QStringLiteral("cannot create %1: %2").arg(m_folder, err->message));
        return;
    }
    // A file that could not be read holds the user's settings all the same: kept aside, never
    // written over.
    if (auto err = m_file->prepareWrite()) {
        Log::error(QStringLiteral("defaults"),
                   QStringLiteral("not writing %1: %2").arg(filePath(), err->message));
        return;
    }
    const auto err = sync == Sync::durable ? FileSystem::atomicWrite(filePath(), *xml, 0600)
                                           : FileSystem::atomicWriteUnsynced(filePath(), *xml, 0600);
    if (err)
        Log::error(QStringLiteral("defaults"),
                   QStringLiteral("cannot write %1: %2").arg(filePath(), err->message));
}

bool Defaults::platformBool(const QString &key) const
{
    return SettingParse::platformBool(m_values.value(key), false);
}

namespace SettingParse {

bool platformBool(const QVariant &v, const bool &)
{
    switch (v.metaType().id()) {
    case QMetaType::Bool:
        return v.toBool();
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
    case QMetaType::Double:
        return v.toDouble() != 0;
    case QMetaType::QString: {
        const QString text = v.toString().trimmed();
        if (text.compare(QLatin1String("YES"), Qt::CaseInsensitive) == 0
            || text.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
            return true;
        bool ok = false;
        const qlonglong n = text.toLongLong(&ok);
        return ok && n != 0;
    }
    default:
        return false;
    }
}

bool strictBool(const QVariant &v, const bool &fallback)
{
    return v.metaType().id() == QMetaType::Bool ? v.toBool() : fallback;
}

QString text(const QVariant &v, const QString &fallback)
{
    return v.metaType().id() == QMetaType::QString ? v.toString() : fallback;
}

QStringList textList(const QVariant &v, const QStringList &fallback)
{
    const int type = v.metaType().id();
    if (type != QMetaType::QVariantList && type != QMetaType::QStringList)
        return fallback;
    QStringList texts;
    for (const QVariant &entry : v.toList()) {
        if (entry.metaType().id() != QMetaType::QString)
            return fallback;
        texts.append(entry.toString());
    }
    return texts;
}

QByteArray bytes(const QVariant &v, const QByteArray &)
{
    return v.toByteArray();
}

} // namespace SettingParse
