#pragma once

#include "platform/FileSystem.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>
#include <optional>

// The rules names an X11 session's keymap was built from, as setxkbmap leaves them in the root
// window's _XKB_RULES_NAMES: rules, model, layouts, variants and options, each group of the keymap
// one layout with its variant at the same place.
struct XkbRulesNames
{
    QString rules;
    QString model;
    QStringList layouts;
    QStringList variants; // as many as layouts; "" where a layout has none
    QString options;

    // Five texts, each ended by a NUL (a missing last NUL is tolerated); nullopt for anything else
    // or no layout at all.
    static std::optional<XkbRulesNames> parse(const QByteArray &property);
    QByteArray toProperty() const;

    int groupCount() const { return int(layouts.size()); }
    // "layout(variant)", or "layout" without a variant: the setxkbmap spelling.
    QString sourceID(int group) const;
    // The group that holds the source; -1 when none.
    int groupOf(const QString &sourceID) const;
    XkbRulesNames withGroup(const QString &sourceID) const;
    XkbRulesNames withoutGroup(int group) const;

    static QString sourceID(const QString &layout, const QString &variant);
    // {layout, variant} of "layout(variant)" or "layout"; nullopt for anything else.
    static std::optional<std::pair<QString, QString>> splitSourceID(const QString &id);

    friend bool operator==(const XkbRulesNames &, const XkbRulesNames &) = default;
};

// One layout or variant of an XKB rules registry (rules/evdev.xml).
struct XkbLayoutInfo
{
    QString description;      // the name the desktops show
    QString shortDescription; // may be empty
};

// The layouts of evdev.xml: the system's and the user's own (libxkbcommon reads
// $XDG_CONFIG_HOME/xkb/rules/evdev.xml beside the system's; the user's entries win).
namespace XkbRegistry {

// Keyed by source identifier ("tr", "tr(f)"). A variant without a short description takes its
// layout's. Malformed input gives what was read before the fault.
QHash<QString, XkbLayoutInfo> parse(const QByteArray &xml);
// Through the bounded reader; an empty table when the file is missing or not a regular file.
QHash<QString, XkbLayoutInfo> read(const QString &path);
QString systemPath();
QString userPath(const QString &configHome);

// The short name a desktop's layout indicator shows: the registry's short description, else the
// first three letters of the variant (or of the layout without one), in capitals.
QString shortLabel(const QString &sourceID, const QString &shortDescription);

} // namespace XkbRegistry

// One registry file read again only when it changed (its stat() stamp), for the readers that
// ask for its names many times: a user's evdev.xml may be megabytes.
class XkbRegistryFile
{
public:
    explicit XkbRegistryFile(QString path = {}) : m_path(std::move(path)) {}
    const QString &path() const { return m_path; }
    // The layouts as the file is now; an empty table when it is missing.
    const QHash<QString, XkbLayoutInfo> &table();
    int reads() const { return m_reads; } // how often the file was read

private:
    QString m_path;
    std::optional<FileSystem::Stamp> m_stamp;
    QHash<QString, XkbLayoutInfo> m_table;
    int m_reads = 0;
};
