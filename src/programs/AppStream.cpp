#include "programs/AppStream.h"

#include "programs/ProgramScan.h"

#include <QXmlStreamReader>
#include <algorithm>

namespace {

// How well a translated text suits this program's Turkish: the Turkish one, else the untranslated.
int appStreamLanguageRank(const QXmlStreamReader &xml)
{
    const QStringView language = xml.attributes().value(QLatin1String("xml:lang"));
    if (language.isEmpty())
        return 1;
    if (language == QLatin1String("tr") || language.startsWith(QLatin1String("tr_")) ||
        language.startsWith(QLatin1String("tr-")))
        return 2;
    return 0;
}

QString appStreamDesktopID(QString id)
{
    id = id.trimmed();
    if (id.endsWith(QLatin1String(".desktop")))
        id.chop(8);
    return id;
}

} // namespace

namespace AppStream {

std::optional<Component> parse(const QByteArray &bytes)
{
    QXmlStreamReader xml(bytes);
    if (!xml.readNextStartElement() || xml.name() != QLatin1String("component"))
        return std::nullopt;
    Component component;
    int developerRank = -1;
    // The current element's text as the developer's name when its language suits better.
    const auto takeDeveloper = [&] {
        const int rank = appStreamLanguageRank(xml);
        const QString text = xml.readElementText().simplified();
        if (rank > developerRank && !text.isEmpty()) {
            component.developer = text;
            developerRank = rank;
        }
    };
    QStringList launchables;
    // Only the component's own children and its developer's name count: a release or a
    // description has names of its own.
    while (xml.readNextStartElement()) {
        const QStringView name = xml.name();
        if (name == QLatin1String("id")) {
            component.id = xml.readElementText().trimmed();
        } else if (name == QLatin1String("launchable")) {
            const bool desktop = xml.attributes().value(QLatin1String("type")) == QLatin1String("desktop-id");
            const QString text = xml.readElementText();
            if (desktop && !appStreamDesktopID(text).isEmpty())
                launchables << appStreamDesktopID(text);
        } else if (name == QLatin1String("developer_name")) {
            takeDeveloper();
        } else if (name == QLatin1String("developer")) {
            while (xml.readNextStartElement()) {
                if (xml.name() == QLatin1String("name"))
                    takeDeveloper();
                else
                    xml.skipCurrentElement();
            }
        } else if (name == QLatin1String("releases")) {
            while (xml.readNextStartElement()) {
                if (!component.version && xml.name() == QLatin1String("release")) {
                    const QString version = xml.attributes().value(QLatin1String("version")).toString().trimmed();
                    if (!version.isEmpty())
                        component.version = version;
                }
                xml.skipCurrentElement();
            }
        } else {
            xml.skipCurrentElement();
        }
    }
    if (xml.hasError())
        return std::nullopt;
    component.desktopIDs = launchables;
    if (launchables.isEmpty() && !appStreamDesktopID(component.id).isEmpty())
        component.desktopIDs << appStreamDesktopID(component.id);
    return component;
}

std::optional<Component> read(const QString &file)
{
    const std::optional<QByteArray> bytes = ProgramScan::readSmallFile(file, fileLimit);
    return bytes ? parse(*bytes) : std::nullopt;
}

QHash<QString, QString> developers(const QStringList &dataFolders)
{
    QHash<QString, QString> names;
    for (const QString &dataFolder : dataFolders) {
        QHash<QString, QString> here;
        for (const char *sub : {"/metainfo", "/appdata"}) {
            const QString folder = dataFolder + QLatin1String(sub);
            QStringList files = ProgramScan::list(folder).value_or(QStringList());
            std::sort(files.begin(), files.end());
            int read = 0;
            for (const QString &file : std::as_const(files)) {
                if (!file.endsWith(QLatin1String(".xml")) || file.startsWith(QLatin1Char('.')))
                    continue;
                if (++read > folderLimit)
                    break;
                const std::optional<Component> component = AppStream::read(folder + QLatin1Char('/') + file);
                if (!component || component->developer.isEmpty())
                    continue;
                for (const QString &id : component->desktopIDs)
                    if (!here.contains(id))
                        here.insert(id, component->developer);
            }
        }
        for (auto it = here.cbegin(); it != here.cend(); ++it)
            if (!names.contains(it.key()))
                names.insert(it.key(), it.value());
    }
    return names;
}

} // namespace AppStream
