#include "winkeys/WinLayoutXkb.h"

#include "platform/AppPaths.h"
#include "platform/FileSystem.h"
#include "platform/ForeignFile.h"
#include "platform/SettingsFile.h"
#include "platform/Trash.h"
#include "shared/ProductName.h"
#include "winkeys/WinLayoutCompose.h"
#include "winkeys/WinLayoutIcon.h"
#include "winkeys/WinScanMap.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QXmlStreamReader>
#include <cerrno>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>
#include <xkbcommon/xkbcommon.h>

namespace {

const QString kHeader = QStringLiteral("// Tessaran'ın kurduğu Windows klavye düzenleri, her biri bir değişke.\n"
                                       "// Tessaran güncellerken bu dosyayı yeniden yazar, kaldırırken siler.\n");

QString xmlText(const QString &text)
{
    return text.toHtmlEscaped();
}

// ISO 639-2 codes, as evdev.xml lists languages.
QString languageCode(WinLayoutID id)
{
    return WinLayouts::language(id) == QLatin1String("tr") ? QStringLiteral("tur") : QStringLiteral("eng");
}

QString keyType(int cap, bool fourLevel)
{
    // Bit 0: Caps Lock acts as Shift; bit 2: also on the AltGr characters.
    if (!fourLevel)
        return (cap & 1) ? QStringLiteral("ALPHABETIC") : QStringLiteral("TWO_LEVEL");
    if (!(cap & 1))
        return QStringLiteral("FOUR_LEVEL");
    return (cap & 4) ? QStringLiteral("FOUR_LEVEL_ALPHABETIC") : QStringLiteral("FOUR_LEVEL_SEMIALPHABETIC");
}

// An empty level is VoidSymbol, not NoSymbol: NoSymbol would let the base layout's symbol there
// show through (the pc layout's ¦ on Shift+AltGr of the key left of Z).
QString levelSymbol(const WinKeyEntry &row, int state)
{
    const auto it = row.outputs.constFind(state);
    if (it == row.outputs.constEnd())
        return QStringLiteral("VoidSymbol");
    const QString name = WinLayoutXkb::keysymName(it->text, it->dead);
    return name.isEmpty() ? QStringLiteral("VoidSymbol") : name;
}

QList<int> keyOrder()
{
    QList<int> order;
    for (const QList<int> &row : WinScanMap::rows())
        order += row;
    order << 0x39 << 0x53;
    return order;
}

// --- evdev.xml -------------------------------------------------------------------------------

struct Span
{
    qsizetype start = -1;
    qsizetype end = -1;
};

struct RulesShape
{
    QString problem;
    Span root;
    qsizetype rootInnerEnd = -1;
    Span layoutList;
    qsizetype layoutListInnerStart = -1;
    qsizetype layoutListInnerEnd = -1;
    qsizetype optionListStart = -1;
    Span ours;
    QMap<QString, QString> ourVariants; // name -> description
    QStringList foreignVariants;        // other variants someone put into our layout, as written
};

// The tag that ends at or just before `after` (the reader's offset runs a character ahead at
// times), found in the text itself: `open` is "<name" or "</name".
Span tagBefore(const QString &text, qsizetype after, const QString &open)
{
    qsizetype from = qMin(after, text.size()) - 1;
    while (from >= 0) {
        const qsizetype at = text.lastIndexOf(open, from);
        if (at < 0)
            return {};
        const qsizetype next = at + open.size();
        if (next < text.size() && (text.at(next).isSpace() || text.at(next) == QLatin1Char('>') ||
                                   text.at(next) == QLatin1Char('/')))
            return {at, text.indexOf(QLatin1Char('>'), next) + 1};
        from = at - 1;
    }
    return {};
}

RulesShape rulesShape(const QString &text)
{
    RulesShape shape;
    QXmlStreamReader xml(text);
    struct Open
    {
        QString name;
        Span tag;
    };
    QList<Open> stack;
    // Every path below is at most this deep; deeper elements are passed over without building
    // theirs, so the work grows with the file and not with its depth.
    constexpr qsizetype deepestPath = 7;
    const auto pathOf = [&stack] {
        if (stack.size() > deepestPath)
            return QString();
        QStringList names;
        for (const Open &open : stack)
            names << open.name;
        return names.join(QLatin1Char('/'));
    };
    const QString root = QStringLiteral("xkbConfigRegistry");
    const QString list = root + QStringLiteral("/layoutList");
    const QString layout = list + QStringLiteral("/layout");
    const QString variant = layout + QStringLiteral("/variantList/variant");
    struct Variant
    {
        Span span;
        QString name;
        QString description;
    };
    qsizetype layoutStart = -1;
    QString layoutName;
    QList<Variant> variants;
    Variant current;

    while (!xml.atEnd()) {
        const QXmlStreamReader::TokenType token = xml.readNext();
        const qsizetype after = xml.characterOffset();
        if (token == QXmlStreamReader::StartElement) {
            const QString name = xml.qualifiedName().toString();
            const Span tag = tagBefore(text, after, QLatin1Char('<') + name);
            if (tag.start < 0) {
                shape.problem = QStringLiteral("XML okunamadı, satır %1").arg(xml.lineNumber());
                return shape;
            }
            if (stack.size() >= WinLayoutXkb::rulesDepthLimit) {
                shape.problem = QStringLiteral("öğeler %1 düzeyden derin iç içe, satır %2")
                                    .arg(WinLayoutXkb::rulesDepthLimit)
                                    .arg(xml.lineNumber());
                return shape;
            }
            stack.append({name, tag});
            const QString path = pathOf();
            if (stack.size() == 1) {
                if (path != root) {
                    shape.problem = QStringLiteral("kök öğe xkbConfigRegistry değil");
                    return shape;
                }
                shape.root.start = tag.start;
            } else if (path == list && shape.layoutList.start < 0) {
                shape.layoutList.start = tag.start;
                shape.layoutListInnerStart = tag.end;
            } else if (path == root + QStringLiteral("/optionList") && shape.optionListStart < 0) {
                shape.optionListStart = tag.start;
            } else if (path == layout) {
                layoutStart = tag.start;
                layoutName.clear();
                variants.clear();
            } else if (path == layout + QStringLiteral("/configItem/name")) {
                layoutName = xml.readElementText().trimmed();
                stack.removeLast();
            } else if (path == variant) {
                current = Variant{{tag.start, -1}, {}, {}};
            } else if (path == variant + QStringLiteral("/configItem/name")) {
                current.name = xml.readElementText().trimmed();
                stack.removeLast();
            } else if (path == variant + QStringLiteral("/configItem/description")) {
                current.description = xml.readElementText().trimmed();
                stack.removeLast();
            }
        } else if (token == QXmlStreamReader::EndElement && !stack.isEmpty()) {
            const QString path = pathOf();
            const Open open = stack.takeLast();
            // "<x/>" ends where it starts; otherwise find "</x>".
            const bool empty = open.tag.end >= 2 && text.mid(open.tag.end - 2, 2) == QLatin1String("/>");
            const Span tag = empty ? Span{open.tag.end, open.tag.end}
                                   : tagBefore(text, after, QStringLiteral("</") + open.name);
            if (tag.start < 0) {
                shape.problem = QStringLiteral("XML okunamadı, satır %1").arg(xml.lineNumber());
                return shape;
            }
            if (path == variant) {
                current.span.end = tag.end;
                variants.append(current);
            } else if (path == layout && layoutName == WinLayoutXkb::layoutName && shape.ours.start < 0) {
                shape.ours = {layoutStart, tag.end};
                for (const Variant &v : variants) {
                    bool ours = false;
                    for (WinLayoutID id : WinLayouts::allCases)
                        ours = ours || v.name == WinLayoutXkb::variantName(id);
                    if (ours)
                        shape.ourVariants.insert(v.name, v.description);
                    else
                        shape.foreignVariants.append(text.mid(v.span.start, v.span.end - v.span.start));
                }
            } else if (path == list && shape.layoutList.end < 0) {
                shape.layoutList.end = tag.end;
                shape.layoutListInnerEnd = tag.start;
            } else if (path == root) {
                shape.root.end = tag.end;
                shape.rootInnerEnd = tag.start;
            }
        }
    }
    if (xml.hasError())
        shape.problem = QStringLiteral("XML bozuk, satır %1").arg(xml.lineNumber());
    else if (shape.root.start < 0)
        shape.problem = QStringLiteral("xkbConfigRegistry öğesi yok");
    return shape;
}

// "<x/>" as "<x></x>", so that something can go inside.
bool expandEmpty(QString &text, qsizetype startTagEnd, const QString &name)
{
    if (startTagEnd < 2 || text.mid(startTagEnd - 2, 2) != QLatin1String("/>"))
        return false;
    text.replace(startTagEnd - 2, 2, QStringLiteral("></") + name + QLatin1Char('>'));
    return true;
}

QString indented(const QStringList &lines, const QString &indent)
{
    QStringList out;
    for (const QString &line : lines)
        out << indent + line;
    return out.join(QLatin1Char('\n'));
}

// Our <layout> element, one line a tag; `foreign` variants go after ours as they were written.
QStringList layoutLines(const QStringList &foreign, bool withOurs)
{
    QStringList lines{
        QStringLiteral("<layout>"),
        QStringLiteral("  <configItem>"),
        QStringLiteral("    <name>") + WinLayoutXkb::layoutName + QStringLiteral("</name>"),
        QStringLiteral("    <shortDescription>tr</shortDescription>"),
        QStringLiteral("    <description>") + xmlText(QStringLiteral("Windows düzenleri — Tessaran")) +
            QStringLiteral("</description>"),
        QStringLiteral("    <languageList>"),
        QStringLiteral("      <iso639Id>tur</iso639Id>"),
        QStringLiteral("      <iso639Id>eng</iso639Id>"),
        QStringLiteral("    </languageList>"),
        QStringLiteral("  </configItem>"),
        QStringLiteral("  <variantList>"),
    };
    if (withOurs)
        for (WinLayoutID id : WinLayouts::allCases) {
            lines << QStringLiteral("    <variant>") << QStringLiteral("      <configItem>")
                  << QStringLiteral("        <name>") + WinLayoutXkb::variantName(id) + QStringLiteral("</name>")
                  << QStringLiteral("        <shortDescription>") + WinLayoutIcon::groupShortName(id) +
                         QStringLiteral("</shortDescription>")
                  << QStringLiteral("        <description>") + xmlText(WinLayouts::displayName(id)) +
                         QStringLiteral("</description>")
                  << QStringLiteral("        <languageList>")
                  << QStringLiteral("          <iso639Id>") + languageCode(id) + QStringLiteral("</iso639Id>")
                  << QStringLiteral("        </languageList>") << QStringLiteral("      </configItem>")
                  << QStringLiteral("    </variant>");
        }
    for (const QString &raw : foreign)
        lines << QStringLiteral("    ") + raw;
    lines << QStringLiteral("  </variantList>") << QStringLiteral("</layout>");
    return lines;
}

// The blanks from the line's start to `pos`, when only blanks stand there.
std::optional<qsizetype> blankLineStart(const QString &text, qsizetype pos, qsizetype notBefore)
{
    qsizetype lineStart = pos;
    while (lineStart > notBefore && (text.at(lineStart - 1) == QLatin1Char(' ') ||
                                     text.at(lineStart - 1) == QLatin1Char('\t')))
        --lineStart;
    if (lineStart > notBefore && text.at(lineStart - 1) == QLatin1Char('\n'))
        return lineStart;
    return std::nullopt;
}

// Puts `lines` before `pos` on lines of their own, indented as the line `pos` stands on (plus
// `extra` when `pos` is a closing tag whose children they become).
void insertLines(QString &text, qsizetype pos, qsizetype notBefore, const QStringList &lines,
                 const QString &extra)
{
    if (const auto lineStart = blankLineStart(text, pos, notBefore)) {
        const QString indent = text.mid(*lineStart, pos - *lineStart) + extra;
        text.insert(*lineStart, indented(lines, indent) + QLatin1Char('\n'));
    } else {
        text.insert(pos, QLatin1Char('\n') + indented(lines, extra));
    }
}

std::optional<QString> decodeUtf8(const QByteArray &bytes)
{
    QStringDecoder decoder(QStringDecoder::Utf8);
    QString text = decoder(bytes);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

// The bytes of a file through the bounded reader; nullopt bytes when it is missing.
struct Read
{
    std::optional<QByteArray> bytes;
    std::optional<WinLayoutXkb::Failure> failure;
};

Read readFile(const QString &path, SettingsFile::Links links)
{
    SettingsFile::ReadResult result = SettingsFile::readBounded(path, SettingsFile::Kind::settings, links);
    switch (result.state) {
    case SettingsFile::State::missing:
        return {};
    case SettingsFile::State::read:
        return {std::move(result.bytes), std::nullopt};
    case SettingsFile::State::damaged:
        break;
    }
    if (result.problem == SettingsFile::Problem::error)
        return {std::nullopt, WinLayoutXkb::Failure{result.code, path, QString()}};
    return {std::nullopt, WinLayoutXkb::Failure{0, path,
                                                QStringLiteral("okunamadı (") + SettingsFile::problemText(result) +
                                                    QStringLiteral("); dosyaya dokunulmadı.")}};
}

struct Rules
{
    std::optional<QString> text;
    std::optional<WinLayoutXkb::Failure> failure;
    std::optional<QByteArray> bytes; // as read
};

// The user's evdev.xml may be a link into their dotfiles: read through it, write its target.
Rules readRules(const QString &path)
{
    Read read = readFile(path, SettingsFile::Links::follow);
    if (read.failure)
        return {std::nullopt, read.failure, std::nullopt};
    if (!read.bytes)
        return {};
    const auto text = decodeUtf8(*read.bytes);
    if (!text)
        return {std::nullopt, WinLayoutXkb::Failure{0, path, QStringLiteral("UTF-8 değil; dosyaya dokunulmadı.")},
                std::nullopt};
    return {text, std::nullopt, std::move(read.bytes)};
}

// The rules and `edit` of them. Caught half written by another program (the desktop's keyboard
// settings, a dotfiles sync), they can look broken: read again while they keep changing.
template <class Edit>
std::pair<Rules, WinLayoutXkb::RulesEdit> readRulesAndEdit(const QString &path, const Edit &edit)
{
    for (int attempt = 0;; ++attempt) {
        Rules rules = readRules(path);
        WinLayoutXkb::RulesEdit edited = rules.failure ? WinLayoutXkb::RulesEdit{} : edit(rules.text);
        const bool broken = rules.text && !edited.text;
        if (!broken || attempt == 4 || !ForeignFile::changedAfterAMoment(path, SettingsFile::Kind::settings, rules.bytes))
            return {std::move(rules), std::move(edited)};
    }
}

std::optional<WinLayoutXkb::Failure> failed(const std::optional<FileSystem::Error> &error, const QString &path)
{
    if (!error)
        return std::nullopt;
    return WinLayoutXkb::Failure{error->code, path, QString()};
}

std::optional<WinLayoutXkb::Failure> malformed(const QString &path, const QString &problem)
{
    return WinLayoutXkb::Failure{0, path, problem + QStringLiteral("; dosyaya dokunulmadı.")};
}

// One Compose file as it is and as it is to be.
struct ComposeEdit
{
    QString path;
    std::optional<QString> before; // nullopt: not there
    WinLayoutCompose::Edit edit;
};

// Reads every file and works out its edit before anything is written; the first file that cannot
// be read or edited is the failure.
std::optional<WinLayoutXkb::Failure> composeEdits(const QStringList &paths, bool adding, const QStringList &leftOut,
                                                  QList<ComposeEdit> *edits)
{
    for (const QString &path : paths) {
        // Written, it would put a file in the link's place that taking the block out then deletes.
        const QFileInfo info(path);
        if (adding && info.isSymLink() && !info.exists())
            return WinLayoutXkb::Failure{0, path, ForeignFile::danglingLink};
        const Rules read = readRules(path); // the user's file may be a link into their dotfiles too
        if (read.failure)
            return read.failure;
        if (!adding && !read.text)
            continue;
        ComposeEdit item{path, read.text, adding ? WinLayoutCompose::withBlock(read.text, leftOut)
                                                 : WinLayoutCompose::withoutBlock(*read.text)};
        if (!item.edit.problem.isEmpty())
            return malformed(path, item.edit.problem);
        edits->append(item);
    }
    return std::nullopt;
}

// A file left alone as refused, for this reason.
ForeignFile::Edit refused(const QString &problem)
{
    ForeignFile::Edit out;
    out.failure = problem + QStringLiteral("; dosyaya dokunulmadı.");
    return out;
}

// One of the user's text files as it is when it is written: a change another program makes
// meanwhile is read again and kept, and a link is written where it points. A file that is no UTF-8
// is left alone; taking out leaves a missing file missing. `edit` works on the text as it then is;
// `check` judges the text read back (nullopt: no file) before the edit counts as done.
std::optional<WinLayoutXkb::Failure> rewriteText(
    const QString &path, bool adding, const std::function<ForeignFile::Edit(const std::optional<QString> &)> &edit,
    const std::function<std::optional<QString>(const std::optional<QString> &)> &check)
{
    ForeignFile::Hooks hooks;
    hooks.readBack = [&check](const std::optional<QByteArray> &after) -> std::optional<QString> {
        const std::optional<QString> text = after ? decodeUtf8(*after) : std::nullopt;
        if (after && !text)
            return QStringLiteral("yazılan dosya UTF-8 değil");
        return check(text);
    };
    const ForeignFile::Result result = ForeignFile::rewrite(
        path, SettingsFile::Kind::settings,
        [&](const std::optional<QByteArray> &before) {
            std::optional<QString> text;
            if (before) {
                text = decodeUtf8(*before);
                if (!text)
                    return refused(QStringLiteral("UTF-8 değil"));
            }
            if (!adding && !text)
                return ForeignFile::Edit{};
            return edit(text);
        },
        hooks);
    if (!result.ok())
        return WinLayoutXkb::Failure{result.code, result.target, result.code ? QString() : result.why};
    return std::nullopt;
}

// Each file as it is when it is written: what another program changed since the edits were worked
// out, or changes while ours is written, is read again and kept.
std::optional<WinLayoutXkb::Failure> applyComposeEdits(const QList<ComposeEdit> &edits, bool adding,
                                                       const QStringList &leftOut = {})
{
    for (const ComposeEdit &item : edits) {
        const bool link = QFileInfo(item.path).isSymLink();
        const auto edit = [&](const std::optional<QString> &text) {
            const WinLayoutCompose::Edit made =
                adding ? WinLayoutCompose::withBlock(text, leftOut) : WinLayoutCompose::withoutBlock(*text);
            if (!made.problem.isEmpty())
                return refused(made.problem);
            ForeignFile::Edit out;
            // A file that holds only what we wrote goes; a link to one is the user's and keeps its
            // target.
            if (made.remove && !link) {
                out.kind = ForeignFile::Edit::Kind::remove;
                return out;
            }
            out.kind = ForeignFile::Edit::Kind::write;
            out.bytes = (made.remove ? WinLayoutCompose::includeLocale + QLatin1Char('\n') : *made.text).toUtf8();
            return out;
        };
        // Said done only once the Compose parser takes the file as it now is.
        const auto check = [&](const std::optional<QString> &text) -> std::optional<QString> {
            if (text && !WinLayoutCompose::parses(*text))
                return QStringLiteral("yazılan dosyayı Compose okuyucusu kabul etmiyor");
            if (adding && !(text && WinLayoutCompose::hasCurrentBlock(*text, leftOut)))
                return QStringLiteral("yazılan dosyada Tessaran bölümü yok");
            return std::nullopt;
        };
        if (auto failure = rewriteText(item.path, adding, edit, check))
            return failure;
    }
    return std::nullopt;
}

// The user's evdev.xml as it is when it is written; the file read back must list our layouts (or
// no longer list them) before the edit counts as done.
std::optional<WinLayoutXkb::Failure> applyRulesEdit(const QString &path, bool adding)
{
    const bool link = QFileInfo(path).isSymLink();
    const auto edit = [&](const std::optional<QString> &text) {
        const WinLayoutXkb::RulesEdit made =
            adding ? WinLayoutXkb::withLayouts(text) : WinLayoutXkb::withoutLayouts(*text);
        if (!made.text)
            return refused(made.problem);
        ForeignFile::Edit out;
        if (made.text == text)
            return out;
        // A file that lists only what we wrote goes; a link to one is the user's and keeps its target.
        if (!adding && *made.text == WinLayoutXkb::emptyRules() && !link) {
            out.kind = ForeignFile::Edit::Kind::remove;
            return out;
        }
        out.kind = ForeignFile::Edit::Kind::write;
        out.bytes = made.text->toUtf8();
        return out;
    };
    const auto check = [adding](const std::optional<QString> &text) -> std::optional<QString> {
        if (text && !WinLayoutXkb::withoutLayouts(*text).text)
            return QStringLiteral("yazılan dosya okunabilir bir evdev.xml değil");
        if (adding != (text && WinLayoutXkb::listsLayouts(*text)))
            return adding ? QStringLiteral("yazılan dosyada Tessaran düzenleri yok")
                          : QStringLiteral("yazılan dosyada Tessaran düzenleri duruyor");
        return std::nullopt;
    };
    return rewriteText(path, adding, edit, check);
}

} // namespace

namespace WinLayoutXkb {

QString defaultRoot()
{
    return AppPaths::configHome() + QStringLiteral("/xkb");
}

QString symbolsPath(const QString &root)
{
    return root + QStringLiteral("/symbols/") + layoutName;
}

QString rulesPath(const QString &root)
{
    return root + QStringLiteral("/rules/evdev.xml");
}

QString variantName(WinLayoutID id)
{
    return WinLayouts::toString(id);
}

QString keysymName(const QString &character, bool dead)
{
    if (dead) {
        static const QHash<QString, QString> deadNames{
            {QStringLiteral("^"), QStringLiteral("dead_circumflex")},
            {QStringLiteral("´"), QStringLiteral("dead_acute")},
            {QStringLiteral("`"), QStringLiteral("dead_grave")},
            {QStringLiteral("¨"), QStringLiteral("dead_diaeresis")},
            {QStringLiteral("~"), QStringLiteral("dead_tilde")},
            {QStringLiteral("¸"), QStringLiteral("dead_cedilla")},
            {QStringLiteral("˘"), QStringLiteral("dead_breve")},
            {QStringLiteral("ˇ"), QStringLiteral("dead_caron")},
            {QStringLiteral("˙"), QStringLiteral("dead_abovedot")},
            {QStringLiteral("˛"), QStringLiteral("dead_ogonek")},
            {QStringLiteral("˝"), QStringLiteral("dead_doubleacute")},
            {QStringLiteral("°"), QStringLiteral("dead_abovering")},
            {QStringLiteral("¯"), QStringLiteral("dead_macron")},
        };
        if (const auto it = deadNames.constFind(character); it != deadNames.constEnd())
            return *it;
        // A dead key XKB has no keysym for types its character.
    }
    const QList<uint> scalars = character.toUcs4();
    if (scalars.size() != 1 || scalars.first() < 0x20 || (scalars.first() >= 0x7f && scalars.first() < 0xa0))
        return QString();
    const xkb_keysym_t keysym = xkb_utf32_to_keysym(scalars.first());
    char name[64];
    if (keysym == XKB_KEY_NoSymbol || xkb_keysym_get_name(keysym, name, sizeof name) <= 0)
        return QStringLiteral("U%1").arg(scalars.first(), 4, 16, QLatin1Char('0')).toUpper();
    return QString::fromLatin1(name);
}

bool usesAltGr(WinLayoutID id)
{
    const WinLayoutSource source = WinLayouts::source(id);
    for (const WinKeyEntry &row : source.keys)
        if (row.outputs.contains(6) || row.outputs.contains(7))
            return true;
    return false;
}

QString symbolsBlock(WinLayoutID id, const WinLayoutBuildOptions &options)
{
    const WinLayoutSource source = WinLayouts::source(id);
    const bool fourLevel = usesAltGr(id);
    QStringList lines;
    lines << (id == WinLayouts::allCases.front() ? QStringLiteral("default partial alphanumeric_keys")
                                                 : QStringLiteral("partial alphanumeric_keys"));
    lines << QStringLiteral("xkb_symbols \"") + variantName(id) + QStringLiteral("\" {");
    lines << QStringLiteral("    name[Group1] = \"") + WinLayouts::displayName(id) + QStringLiteral("\";");
    if (fourLevel) {
        lines << QStringLiteral("    include \"level3(ralt_switch)\"");
        // Both Alt keys as AltGr, when asked: the left one is then no Alt for shortcuts.
        if (options.altGr == AltGrMode::bothOptions)
            lines << QStringLiteral("    include \"level3(lalt_switch)\"");
    }
    lines << QString();
    const QList<int> states = fourLevel ? QList<int>{0, 1, 6, 7} : QList<int>{0, 1};
    for (int scancode : keyOrder()) {
        const auto it = source.keys.constFind(scancode);
        const QString key = WinScanMap::xkbKeyName(scancode);
        if (it == source.keys.constEnd() || key.isEmpty())
            continue;
        QString type;
        QStringList symbols;
        if (scancode == 0x53) {
            // The keypad's decimal key deletes without Num Lock, as everywhere.
            type = QStringLiteral("KEYPAD");
            const QString text = it->outputs.value(0).text;
            symbols << QStringLiteral("KP_Delete")
                    << (text == QLatin1String(".") ? QStringLiteral("KP_Decimal") : keysymName(text, false));
        } else if (scancode == 0x39) {
            // Space types a blank with AltGr too, as on Windows.
            type = keyType(0, fourLevel);
            for (qsizetype i = 0; i < states.size(); ++i)
                symbols << QStringLiteral("space");
        } else {
            type = keyType(it->cap, fourLevel);
            for (int state : states)
                symbols << levelSymbol(*it, state);
        }
        lines << QStringLiteral("    key <%1> { type[Group1] = \"%2\", [ %3 ] };")
                     .arg(key, type, symbols.join(QStringLiteral(", ")));
    }
    lines << QStringLiteral("};");
    return lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

QString symbolsText(const WinLayoutBuildOptions &options)
{
    QString text = kHeader;
    for (WinLayoutID id : WinLayouts::allCases)
        text += QLatin1Char('\n') + symbolsBlock(id, options);
    return text;
}

bool isOwnSymbols(const QString &text)
{
    if (!text.startsWith(kHeader))
        return false;
    static const QRegularExpression block(QStringLiteral("xkb_symbols\\s+\"([^\"]*)\""));
    for (auto it = block.globalMatch(text); it.hasNext();) {
        const QString name = it.next().captured(1);
        bool ours = false;
        for (WinLayoutID id : WinLayouts::allCases)
            ours = ours || name == variantName(id);
        if (!ours)
            return false;
    }
    return true;
}

QString emptyRules()
{
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                          "<!DOCTYPE xkbConfigRegistry SYSTEM \"xkb.dtd\">\n"
                          "<xkbConfigRegistry version=\"1.1\">\n"
                          "  <layoutList>\n"
                          "  </layoutList>\n"
                          "</xkbConfigRegistry>\n");
}

RulesEdit withLayouts(const std::optional<QString> &existing)
{
    QString text = existing.value_or(emptyRules());
    RulesShape shape = rulesShape(text);
    if (!shape.problem.isEmpty())
        return {std::nullopt, shape.problem};
    // An empty root or list is opened first, then read again.
    if (shape.layoutList.start >= 0 ? expandEmpty(text, shape.layoutListInnerStart, QStringLiteral("layoutList"))
                                    : shape.root.end >= 0 &&
                                          expandEmpty(text, shape.root.end, QStringLiteral("xkbConfigRegistry")))
        shape = rulesShape(text);
    if (!shape.problem.isEmpty())
        return {std::nullopt, shape.problem};

    if (shape.ours.start >= 0) {
        const auto lineStart = blankLineStart(text, shape.ours.start, 0);
        const QString indent = lineStart ? text.mid(*lineStart, shape.ours.start - *lineStart) : QString();
        QString element = indented(layoutLines(shape.foreignVariants, true), indent);
        element.remove(0, indent.size()); // the first line keeps the text's own indentation
        text.replace(shape.ours.start, shape.ours.end - shape.ours.start, element);
    } else if (shape.layoutList.start >= 0) {
        insertLines(text, shape.layoutListInnerEnd, shape.layoutListInnerStart, layoutLines({}, true),
                    QStringLiteral("  "));
    } else {
        QStringList lines{QStringLiteral("<layoutList>")};
        lines << indented(layoutLines({}, true), QStringLiteral("  ")).split(QLatin1Char('\n'));
        lines << QStringLiteral("</layoutList>");
        if (shape.optionListStart >= 0)
            insertLines(text, shape.optionListStart, shape.root.start, lines, QString());
        else
            insertLines(text, shape.rootInnerEnd, shape.root.start, lines, QStringLiteral("  "));
    }
    return {text, QString()};
}

RulesEdit withoutLayouts(const QString &existing)
{
    QString text = existing;
    // A layout of ours listed twice (an older copy pasted by hand) goes as a whole too.
    for (int pass = 0; pass < 16; ++pass) {
        const RulesShape shape = rulesShape(text);
        if (!shape.problem.isEmpty())
            return {std::nullopt, shape.problem};
        if (shape.ours.start < 0 || (shape.ourVariants.isEmpty() && !shape.foreignVariants.isEmpty()))
            break;
        const auto lineStart = blankLineStart(text, shape.ours.start, 0);
        if (!shape.foreignVariants.isEmpty()) {
            const QString indent = lineStart ? text.mid(*lineStart, shape.ours.start - *lineStart) : QString();
            QString element = indented(layoutLines(shape.foreignVariants, false), indent);
            element.remove(0, indent.size());
            text.replace(shape.ours.start, shape.ours.end - shape.ours.start, element);
            continue;
        }
        // The line break and indentation before the element go with it, as they came in with it.
        const qsizetype from = lineStart ? *lineStart - 1 : shape.ours.start;
        text.remove(from, shape.ours.end - from);
    }
    return {text, QString()};
}

bool listsLayouts(const QString &text)
{
    const RulesShape shape = rulesShape(text);
    if (!shape.problem.isEmpty() || shape.ours.start < 0)
        return false;
    for (WinLayoutID id : WinLayouts::allCases)
        if (shape.ourVariants.value(variantName(id)) != WinLayouts::displayName(id))
            return false;
    return true;
}

std::optional<Failure> install(const QString &root, const WinLayoutBuildOptions &options,
                               const QStringList &composeFiles, const QStringList &composeLeftOut)
{
    // Everything is read and checked before the first write, so a refusal writes nothing.
    const QString rules = rulesPath(root);
    const auto [existing, edit] = readRulesAndEdit(rules, withLayouts);
    if (existing.failure)
        return existing.failure;
    if (!edit.text)
        return malformed(rules, edit.problem);
    // Written, it would put a file in the link's place that taking our layouts out then deletes.
    if (const QFileInfo info(rules); info.isSymLink() && !info.exists())
        return Failure{0, rules, ForeignFile::danglingLink};

    const QString symbols = symbolsPath(root);
    const Read old = readFile(symbols, SettingsFile::Links::refuse);
    if (old.failure)
        return old.failure;
    if (old.bytes && !isOwnSymbols(QString::fromUtf8(*old.bytes)))
        return Failure{0, symbols,
                       ProductName::genitive() +
                           QStringLiteral(" yazdığı bir dosya değil; üzerine yazılmadı.")};
    QList<ComposeEdit> compose;
    if (auto failure = composeEdits(composeFiles, true, composeLeftOut, &compose))
        return failure;

    for (const QString &folder : QStringList{QFileInfo(symbols).path(), QFileInfo(rules).path()})
        if (auto failure = failed(FileSystem::makePath(folder), folder))
            return failure;
    const QByteArray text = symbolsText(options).toUtf8();
    if (!old.bytes || *old.bytes != text)
        if (auto failure = failed(FileSystem::atomicWrite(symbols, text), symbols))
            return failure;
    if (edit.text != existing.text)
        if (auto failure = applyRulesEdit(rules, true))
            return failure;
    return applyComposeEdits(compose, true, composeLeftOut);
}

std::optional<Failure> uninstall(const QString &root, const QStringList &composeFiles)
{
    const QString rules = rulesPath(root);
    const auto [existing, edit] = readRulesAndEdit(rules, [](const std::optional<QString> &text) {
        // No file: nothing to take out.
        return text ? withoutLayouts(*text) : RulesEdit{};
    });
    if (existing.failure)
        return existing.failure;
    std::optional<QString> remaining;
    if (existing.text) {
        if (!edit.text)
            return malformed(rules, edit.problem);
        remaining = edit.text;
    }
    const QString symbols = symbolsPath(root);
    const Read old = readFile(symbols, SettingsFile::Links::refuse);
    if (old.failure)
        return old.failure;
    QList<ComposeEdit> compose;
    if (auto failure = composeEdits(composeFiles, false, {}, &compose))
        return failure;

    if (remaining && remaining != existing.text)
        if (auto failure = applyRulesEdit(rules, false))
            return failure;
    // Someone else's file of that name stays; ours goes to the Trash, where it can be taken back.
    if (old.bytes && isOwnSymbols(QString::fromUtf8(*old.bytes))) {
        const FileSystem::Trashed trashed = FileSystem::moveToTrash(symbols);
        if (trashed.error && trashed.error->code != ENOENT)
            return Failure{trashed.error->code, symbols, QString()};
    }
    return applyComposeEdits(compose, false);
}

bool installed(const QString &root)
{
    const Read read = readFile(symbolsPath(root), SettingsFile::Links::refuse);
    return read.bytes && isOwnSymbols(QString::fromUtf8(*read.bytes));
}

State state(const QString &root, const WinLayoutBuildOptions &options, const QStringList &composeFiles,
            const QStringList &composeLeftOut)
{
    // Each file read once and evdev.xml parsed once: it may be large.
    State state;
    const Read symbols = readFile(symbolsPath(root), SettingsFile::Links::refuse);
    const QString written = symbols.bytes ? QString::fromUtf8(*symbols.bytes) : QString();
    state.installed = symbols.bytes && isOwnSymbols(written);
    const QString path = rulesPath(root);
    const Rules rules = readRules(path);
    bool rulesCurrent = false;
    if (rules.failure) {
        state.rulesProblem = rules.failure;
    } else if (rules.text) {
        const RulesEdit edit = withLayouts(*rules.text);
        if (!edit.text)
            state.rulesProblem = malformed(path, edit.problem);
        // Our entry as we write it now; one an older version wrote (other short names) is offered
        // as an update.
        rulesCurrent = edit.text == *rules.text;
    }
    QList<ComposeEdit> compose;
    if (!state.rulesProblem)
        state.rulesProblem = composeEdits(composeFiles, true, composeLeftOut, &compose);
    // So is an install from before the dead keys' Compose block.
    bool composeCurrent = true;
    for (const ComposeEdit &item : compose)
        composeCurrent = composeCurrent && item.before && WinLayoutCompose::hasCurrentBlock(*item.before, composeLeftOut);
    state.current = state.installed && !state.rulesProblem && rulesCurrent && composeCurrent &&
                    *symbols.bytes == symbolsText(options).toUtf8();
    return state;
}

bool rulesLarge(const QString &root)
{
    struct stat st;
    return ::stat(QFile::encodeName(rulesPath(root)).constData(), &st) == 0 && S_ISREG(st.st_mode) &&
           st.st_size > rulesReadOnCaller;
}

bool current(const QString &root, const WinLayoutBuildOptions &options, const QStringList &composeFiles,
             const QStringList &composeLeftOut)
{
    const Read symbols = readFile(symbolsPath(root), SettingsFile::Links::refuse);
    if (!symbols.bytes || *symbols.bytes != symbolsText(options).toUtf8())
        return false;
    const Rules rules = readRules(rulesPath(root));
    // Our entry as an older version wrote it (other short names) is offered as an update too.
    if (!rules.text || !listsLayouts(*rules.text) || withLayouts(*rules.text).text != *rules.text)
        return false;
    // So is an install from before the dead keys' Compose block.
    for (const QString &path : composeFiles) {
        const Rules compose = readRules(path);
        if (!compose.text || !WinLayoutCompose::hasCurrentBlock(*compose.text, composeLeftOut))
            return false;
    }
    return true;
}

} // namespace WinLayoutXkb
