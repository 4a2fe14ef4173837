#pragma once

#include <QObject>
#include <QString>
#include <QVariant>
#include <QVariantMap>
#include <memory>
#include <optional>

// A preferences domain, kept as one XML property-list file per domain: the suite's own in
// $XDG_CONFIG_HOME/tessaran/<domain>.plist, the modelled domains of other programs (Finder's,
// the window manager's) in ~/Library/Preferences/<domain>.plist. Values are QVariants as PropertyList maps
// them: a Boolean stays a Boolean and is never read back as a number. Every write goes to disk at once
// (atomically), so a crash loses nothing; setValueUnsynced() is the one exception, for what the next start
// writes again.
class SettingsFile;

// A file that exists but cannot be read or decoded reads as empty and is moved aside (see
// SettingsFile) before the first write.
class Defaults : public QObject
{
    Q_OBJECT

public:
    // `folder` defaults to the suite's configuration folder at construction time.
    explicit Defaults(QString domain, QString folder = {}, QObject *parent = nullptr);
    ~Defaults() override;

    // Where other programs' domains are kept: <home>/Library/Preferences.
    static QString otherProgramsFolder(const QString &home = {});

    // The application's own domain. Created on first use with the domain given to
    // setStandardDomain() (the app sets its bundle identifier before anything reads it).
    static Defaults &standard();
    static void setStandardDomain(const QString &domain);
    // Drops the standard instance so the next use re-reads it (tests change home folders).
    static void resetStandard();

    QString domain() const { return m_domain; }
    QString filePath() const;
    QString folder() const { return m_folder; }

    QVariant value(const QString &key) const;
    bool contains(const QString &key) const;
    void setValue(const QString &key, const QVariant &value);
    // setValue() without waiting for the disk: only for a value that is harmless to lose, which
    // the next start sets again when it is missing.
    void setValueUnsynced(const QString &key, const QVariant &value);
    void remove(const QString &key);
    QVariantMap dictionary() const;

    // Typed reads that fall back when the key is missing or of another type.
    bool boolValue(const QString &key, bool fallback = false) const;
    QString stringValue(const QString &key, const QString &fallback = {}) const;
    double doubleValue(const QString &key, double fallback = 0) const;
    qlonglong intValue(const QString &key, qlonglong fallback = 0) const;

    // The platform's Boolean reading: a Boolean as it is, a number other than 0, a text "YES",
    // "true" (any case) or a whole number other than 0; anything else, or nothing, is false.
    bool platformBool(const QString &key) const;

    // Another domain in the same folder, read as it is on disk; nullopt when it does not exist.
    // Other programs' domains are not in this folder: read them through a Defaults of
    // otherProgramsFolder().
    std::optional<QVariantMap> persistentDomain(const QString &domain) const;

    // Re-reads the file (another process may have written it).
    void reload();

Q_SIGNALS:
    void changed(const QString &key);

private:
    enum class Sync
    {
        durable,
        unsynced
    };
    void save(Sync sync = Sync::durable);

    QString m_domain;
    QString m_folder;
    QVariantMap m_values;
    std::unique_ptr<SettingsFile> m_file;
};
