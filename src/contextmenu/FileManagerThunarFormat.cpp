#include "contextmenu/FileManagerFormat.h"

#include "platform/AppPaths.h"
#include "platform/ContentTypes.h"
#include "platform/FileSystem.h"
#include "platform/ForeignFile.h"
#include "platform/SettingsFile.h"

#include <QFileInfo>
#include <QMap>
#include <QSet>
#include <QStringDecoder>
#include <QXmlStreamReader>

namespace {

// Thunar tells files by their names only: the types' names as the MIME database has them. A
// pattern of the user's database that XML cannot carry (a control character) is left out, as a
// title is: the file must stay one that XML readers take.
QStringList fmThunarPatterns(const QStringList &types)
{
    QStringList patterns;
    for (const QString &name : types) {
        for (const QString &glob : ContentTypes::globPatterns(name))
            if (!glob.contains(QLatin1Char(';')) && fmXmlCarries(glob) && !patterns.contains(glob))
                patterns.append(glob);
    }
    return patterns;
}

// `patterns`: the action's types' patterns; none for an action of every file.
QString fmThunarAction(const FmAction &action, const QString &extension, const QStringList &patterns)
{
    QStringList words;
    for (const QString &arg : fmArgs(extension, action)) {
        QString word = fmShellQuote(arg);
        word.replace(QLatin1Char('%'), QStringLiteral("%%"));
        words.append(word);
    }
    // Thunar quotes each path it puts in for %F and %f.
    const QString command =
        words.join(QLatin1Char(' ')) + (action.kind == 0 ? QStringLiteral(" %F") : QStringLiteral(" %f"));
    QString xml = QStringLiteral("<action>\n\t<icon>") + fmXml(action.icon) +
                  QStringLiteral("</icon>\n\t<name>") + fmXml(action.title) + QStringLiteral("</name>\n");
    if (!action.submenu.isEmpty())
        xml += QStringLiteral("\t<submenu>") + fmXml(action.submenu) + QStringLiteral("</submenu>\n");
    xml += QStringLiteral("\t<unique-id>") + fmId(action) + QStringLiteral("</unique-id>\n\t<command>") +
           fmXml(command) +
           QStringLiteral("</command>\n\t<description>Tessaran</description>\n\t<patterns>") +
           (action.mimeTypes.isEmpty() ? QStringLiteral("*") : fmXml(patterns.join(QLatin1Char(';')))) +
           QStringLiteral("</patterns>\n");
    if (action.kind == 1) {
        xml += QStringLiteral("\t<directories/>\n");
    } else {
        if (!action.filesOnly)
            xml += QStringLiteral("\t<directories/>\n");
        xml += QStringLiteral(
            "\t<audio-files/>\n\t<image-files/>\n\t<other-files/>\n\t<text-files/>\n\t<video-files/>\n");
    }
    return xml + QStringLiteral("</action>");
}

// Thunar shows the items menu's commands on the folder background too (for the folder itself):
// of the background only "Yeni" is written, for folders. An action whose text XML cannot carry
// (a template named with a control character) is left out, one line on `refused` for each:
// written raw, Thunar would take it but no XML reader after it, ours included.
QStringList fmThunarActions(const QList<FmAction> &actions, const QString &extension,
                            QStringList *refused = nullptr)
{
    QStringList out;
    for (const FmAction &action : actions) {
        if (!((action.kind == 0 && action.count != 2) || action.submenu == fmNewMenu))
            continue;
        const QStringList patterns = fmThunarPatterns(action.mimeTypes);
        if (!action.mimeTypes.isEmpty() && patterns.isEmpty())
            continue; // types no file name tells

        const bool carried = fmXmlCarries(action.title) && fmXmlCarries(action.icon) &&
                             fmXmlCarries(action.submenu) && fmXmlCarries(action.command) &&
                             fmXmlCarries(extension);
        if (!carried) {
            if (refused) {
                QString shown = fmXmlReadable(action.title);
                for (QChar &c : shown)
                    if (c.unicode() < 0x20)
                        c = QChar(0xFFFD);
                refused->append(QStringLiteral("Thunar'a eklenmedi: “") + shown +
                                QStringLiteral("” adında XML'in taşıyamadığı bir karakter var."));
            }
            continue;
        }
        out.append(fmThunarAction(action, extension, patterns));
    }
    return out;
}

struct ThunarDocument
{
    std::optional<QByteArray> bytes; // as read; none when there was no file
    QString text;
    struct Span
    {
        qsizetype begin = 0;
        qsizetype end = 0;
    };
    QList<Span> ours;        // our <action> elements, in order
    qsizetype closeTag = -1; // where "</actions>" starts; -1 for "<actions/>"
    Span emptyRoot;          // the "<actions/>" tag when the root is empty
};

QString fmThunarPath()
{
    return AppPaths::configHome() + QStringLiteral("/Thunar/uca.xml");
}

// nullopt with `error` set when the file is there but not a custom-actions document.
std::optional<ThunarDocument> fmThunarParse(const QByteArray &bytes, const QString &path, QString *error);

// The document as read (nullopt: no file yet), or nullopt with `error` set.
std::optional<ThunarDocument> fmThunarDocument(const std::optional<QByteArray> &bytes, const QString &path,
                                               QString *error)
{
    if (bytes)
        return fmThunarParse(*bytes, path, error);
    ThunarDocument doc;
    doc.text = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<actions>\n</actions>\n");
    doc.closeTag = doc.text.indexOf(QStringLiteral("</actions>"));
    return doc;
}

std::optional<ThunarDocument> fmThunarRead(const QString &path, QString *error)
{
    const SettingsFile::ReadResult read =
        SettingsFile::readBounded(path, SettingsFile::Kind::settings, SettingsFile::Links::follow);
    if (read.state == SettingsFile::State::damaged) {
        *error = QStringLiteral("Thunar'ın özel eylemleri okunamadı: ") + path;
        return std::nullopt;
    }
    return fmThunarDocument(read.state == SettingsFile::State::read ? std::optional(read.bytes) : std::nullopt,
                            path, error);
}

// The document these bytes of `path` hold, as Thunar reads it.
std::optional<ThunarDocument> fmThunarParse(const QByteArray &bytes, const QString &path, QString *error)
{
    ThunarDocument doc;
    doc.bytes = bytes;
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    doc.text = decoder.decode(bytes);
    const QString malformed = QStringLiteral("Thunar'ın özel eylemleri bozuk, dokunulmadı: ") + path;
    if (decoder.hasError()) {
        *error = malformed;
        return std::nullopt;
    }
    // Thunar itself reads characters XML forbids (a control character in a name): so do we, as
    // stand-ins of the same length, or a file with one, however it came, could never be cleaned.
    QXmlStreamReader reader(fmXmlReadable(doc.text));
    int depth = 0;
    qsizetype actionBegin = -1;
    bool inId = false;
    QString id;
    while (!reader.atEnd()) {
        const auto token = reader.readNext();
        const qsizetype offset = reader.characterOffset();
        if (token == QXmlStreamReader::StartElement) {
            ++depth;
            if (depth == 1 && reader.name() != QLatin1String("actions")) {
                *error = malformed;
                return std::nullopt;
            }
            if (depth == 2 && reader.name() == QLatin1String("action")) {
                actionBegin = doc.text.lastIndexOf(QStringLiteral("<action"), offset - 1);
                id.clear();
            }
            inId = depth == 3 && reader.name() == QLatin1String("unique-id");
        } else if (token == QXmlStreamReader::Characters) {
            if (inId)
                id += reader.text();
        } else if (token == QXmlStreamReader::EndElement) {
            inId = false;
            if (depth == 2 && reader.name() == QLatin1String("action") && actionBegin >= 0) {
                if (id.trimmed().startsWith(fmPrefix))
                    doc.ours.append({actionBegin, offset});
                actionBegin = -1;
            }
            if (depth == 1) {
                const qsizetype close = doc.text.lastIndexOf(QStringLiteral("</actions"), offset - 1);
                const qsizetype open = doc.text.lastIndexOf(QLatin1Char('<'), offset - 1);
                if (close >= 0 && close == open) {
                    doc.closeTag = close;
                } else {
                    doc.emptyRoot = {open, offset};
                }
            }
            --depth;
        }
    }
    if (reader.hasError() || (doc.closeTag < 0 && doc.emptyRoot.end == 0)) {
        *error = malformed;
        return std::nullopt;
    }
    return doc;
}

QStringList fmThunarOurs(const ThunarDocument &doc)
{
    QStringList ours;
    for (const auto &span : doc.ours)
        ours.append(doc.text.mid(span.begin, span.end - span.begin));
    return ours;
}

// The document without our actions (and the line each stood on), with `actions` before the
// closing tag.
QString fmThunarRewrite(const ThunarDocument &doc, const QStringList &actions)
{
    QString out;
    qsizetype at = 0;
    const auto copyUpTo = [&](qsizetype end) {
        out += doc.text.mid(at, end - at);
        at = end;
    };
    for (const auto &span : doc.ours) {
        qsizetype begin = span.begin;
        while (begin > at &&
               (doc.text.at(begin - 1) == QLatin1Char(' ') || doc.text.at(begin - 1) == QLatin1Char('\t')))
            --begin;
        qsizetype end = span.end;
        if (end < doc.text.size() && doc.text.at(end) == QLatin1Char('\n'))
            ++end;
        copyUpTo(begin);
        at = end;
    }
    QString added;
    for (const QString &action : actions)
        added += action + QLatin1Char('\n');
    if (doc.closeTag >= 0) {
        copyUpTo(doc.closeTag);
        if (!added.isEmpty() && !out.endsWith(QLatin1Char('\n')))
            out += QLatin1Char('\n');
        out += added;
    } else {
        copyUpTo(doc.emptyRoot.begin);
        out += QStringLiteral("<actions>\n") + added + QStringLiteral("</actions>");
        at = doc.emptyRoot.end;
    }
    copyUpTo(doc.text.size());
    return out;
}

// An action by what Thunar takes from it: each element's text ("" for an empty one).
QMap<QString, QString> fmThunarFields(const QString &action)
{
    QMap<QString, QString> fields;
    QXmlStreamReader reader(fmXmlReadable(action));
    int depth = 0;
    QString name;
    while (!reader.atEnd()) {
        const auto token = reader.readNext();
        if (token == QXmlStreamReader::StartElement) {
            if (++depth == 2) {
                name = reader.name().toString();
                fields[name] = QString();
            }
        } else if (token == QXmlStreamReader::Characters && depth == 2) {
            fields[name] += reader.text();
        } else if (token == QXmlStreamReader::EndElement) {
            --depth;
        }
    }
    return fields;
}

// Whether Thunar's copies of our actions say what ours say, in order. Its editor writes every
// action again in its own form (an empty range, a submenu element for each): each element we
// write, with its text, is what counts.
bool fmThunarSame(const QStringList &there, const QStringList &rendered)
{
    if (there.size() != rendered.size())
        return false;
    for (qsizetype i = 0; i < there.size(); ++i) {
        const QMap<QString, QString> theirs = fmThunarFields(there.at(i));
        const QMap<QString, QString> ours = fmThunarFields(rendered.at(i));
        for (auto field = ours.cbegin(); field != ours.cend(); ++field)
            if (!theirs.contains(field.key()) || theirs.value(field.key()) != field.value())
                return false;
    }
    return true;
}

// Whether these bytes, read back with our own reader, hold exactly these actions of ours. Asked
// of what is about to be written: a file our reader cannot take back would stop every later
// registration and removal, so it never takes the place of the one there.
bool fmThunarHolds(const QByteArray &bytes, const QString &path, const QStringList &actions)
{
    QString error;
    const auto back = fmThunarParse(bytes, path, &error);
    return back && fmThunarOurs(*back) == actions;
}
} // namespace

QString ThunarFormat::folder() const
{
    return AppPaths::configHome() + QStringLiteral("/Thunar");
}

QStringList ThunarFormat::desktopEntries() const
{
    return {QStringLiteral("thunar.desktop"), QStringLiteral("Thunar.desktop")};
}

QStringList ThunarFormat::programs() const
{
    return {QStringLiteral("thunar")};
}

namespace {

// uca.xml with `actions` as ours (none: ours taken out), through the shared writer: a file our
// reader cannot take, before or after, is left as it is. The line that says why not, or nothing;
// `target` is the file written.
std::optional<QString> fmThunarPut(const QStringList &actions, const QString &failure,
                                   const QString &unreadable, bool *written, QString *target)
{
    const QString path = fmThunarPath();
    QString said; // the transform's own words, which stand as they are
    ForeignFile::Hooks hooks;
    hooks.readBack = [&](const std::optional<QByteArray> &after) -> std::optional<QString> {
        QString error;
        const auto doc = fmThunarDocument(after, path, &error);
        if (doc && fmThunarSame(fmThunarOurs(*doc), actions))
            return std::nullopt;
        return doc ? QStringLiteral("yazılan dosyada eylemlerimiz beklendiği gibi değil") : error;
    };
    const ForeignFile::Result result = ForeignFile::rewrite(
        path, SettingsFile::Kind::settings,
        [&](const std::optional<QByteArray> &before) {
            ForeignFile::Edit edit;
            QString error;
            const auto doc = fmThunarDocument(before, path, &error);
            if (!doc) {
                // Nothing of ours in it is nothing to take out.
                if (actions.isEmpty() && !before->contains(QByteArray("<unique-id>" + fmPrefix.toUtf8())))
                    return edit;
                said = error;
                edit.failure = error;
                return edit;
            }
            if (fmThunarSame(fmThunarOurs(*doc), actions))
                return edit;
            // A file our reader could not take back would stop every later registration and
            // removal: it never takes the place of the one there.
            const QByteArray text = fmThunarRewrite(*doc, actions).toUtf8();
            if (!fmThunarHolds(text, path, actions)) {
                said = unreadable + path;
                edit.failure = said;
                return edit;
            }
            edit.kind = ForeignFile::Edit::Kind::write;
            edit.bytes = text;
            return edit;
        },
        hooks);
    if (written)
        *written = result.kind == ForeignFile::Result::Kind::written;
    if (target)
        *target = result.target;
    if (result.ok())
        return std::nullopt;
    if (!said.isEmpty())
        return said;
    return failure + result.target + QStringLiteral(" (") + result.why + QLatin1Char(')');
}

} // namespace

void ThunarFormat::write(const QList<FmAction> &all, const QString &extension, FmWrite &out) const
{
    QStringList refused;
    const QStringList actions = fmThunarActions(all, extension, &refused);
    out.result.errors += refused;
    // Its place in the list of files now; the file itself once the batch is on disk, so that every
    // file is made before any is flushed.
    if (!actions.isEmpty())
        out.result.written.append({format(), fmThunarPath(), int(actions.size())});
    out.afterCommit.append([actions, &out] {
        QString target;
        const auto failed = fmThunarPut(
            actions, QStringLiteral("Thunar'ın özel eylemleri yazılamadı: "),
            QStringLiteral("Thunar'ın özel eylemleri yazıldığı gibi okunamazdı; önceki hâli yerinde bırakıldı: "),
            nullptr, &target);
        for (WrittenActions &written : out.result.written)
            if (written.format == FileManagerFormat::thunar)
                written.path = target;
        if (failed) {
            out.result.errors.append(*failed);
            out.result.written.removeIf([](const WrittenActions &w) { return w.format == FileManagerFormat::thunar; });
        }
    });
}

QStringList ThunarFormat::remove(QStringList &failures) const
{
    bool written = false;
    QString target;
    const QString failure = QStringLiteral("Thunar'daki eylemler kaldırılamadı: ");
    if (const auto failed = fmThunarPut({}, failure, failure, &written, &target)) {
        failures.append(*failed);
        return {};
    }
    return written ? QStringList{target} : QStringList{};
}

ActionsState ThunarFormat::state(const QList<FmAction> &actions, const QString &extension) const
{
    QString error;
    const auto doc = fmThunarRead(fmThunarPath(), &error);
    if (!doc || doc->ours.isEmpty())
        return ActionsState::notRegistered;
    return fmThunarSame(fmThunarOurs(*doc), fmThunarActions(actions, extension)) ? ActionsState::registered
                                                                                  : ActionsState::stale;
}

QStringList ThunarFormat::removedThere(const QList<FmAction> &actions, const QString &extension) const
{
    QString error;
    const auto doc = fmThunarRead(fmThunarPath(), &error);
    if (!doc || doc->ours.isEmpty())
        return {};
    QSet<QString> there;
    for (const QString &action : fmThunarOurs(*doc))
        there.insert(fmThunarFields(action).value(QStringLiteral("unique-id")).trimmed());
    QStringList titles;
    for (const QString &action : fmThunarActions(actions, extension)) {
        const QMap<QString, QString> fields = fmThunarFields(action);
        if (!there.contains(fields.value(QStringLiteral("unique-id")).trimmed()))
            titles.append(fields.value(QStringLiteral("name")));
    }
    titles.removeDuplicates();
    return titles;
}
