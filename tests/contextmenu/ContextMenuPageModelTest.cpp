#include "contextmenu/ContextMenuPageModel.h"

#include "QtPrint.h"
#include "shared/NewFileCatalog.h"

#include <gtest/gtest.h>

namespace {

namespace M = ContextMenuPageModel;
using K = ContextMenuItemKind;

QStringList titles(const QList<M::PreviewRow> &rows)
{
    QStringList out;
    for (const M::PreviewRow &r : rows)
        out.append(r.kind == M::PreviewRow::Kind::separator ? QStringLiteral("---") : r.title);
    return out;
}

ContextMenuConfig withOnly(std::initializer_list<K> on)
{
    ContextMenuConfig c;
    for (ContextMenuEntry &e : c.items)
        e.enabled = std::find(on.begin(), on.end(), e.kind) != on.end();
    return c;
}

FileManagerStatus manager(FileManagerFormat format, const char *title, ActionsState state,
                          bool present = true)
{
    return {{format, QString::fromUtf8(title), present}, state};
}

// The card says which file managers were found, what registering does there and how each one
// stands; nothing of another system's settings screens.
TEST(ContextMenuPageModelTest, StatusCardPerStateNamesTheFileManagers)
{
    using S = ActionsState;
    const QList<FileManagerStatus> none = {manager(FileManagerFormat::dolphin, "Dolphin", S::notRegistered),
                                           manager(FileManagerFormat::thunar, "Thunar", S::notRegistered)};
    const QList<FileManagerStatus> mixed = {manager(FileManagerFormat::dolphin, "Dolphin", S::registered),
                                            manager(FileManagerFormat::thunar, "Thunar", S::stale),
                                            manager(FileManagerFormat::nemo, "Nemo", S::registered, false)};
    const QList<FileManagerStatus> all = {manager(FileManagerFormat::dolphin, "Dolphin", S::registered),
                                          manager(FileManagerFormat::thunar, "Thunar", S::registered)};
    struct Case
    {
        const char *name;
        FinderExtensionState state;
        QList<FileManagerStatus> managers;
        bool menuOn;
        QString title;
        QString detail;
        QString button;
        bool prominent;
        bool enabled;
        QStringList rows;
    };
    const std::vector<Case> cases = {
        {"not asked yet",
         FinderExtensionState::unknown,
         {},
         true,
         "Dosya yöneticisi eylemleri denetleniyor…",
         "Bu masaüstünün dosya yöneticilerine ve eylem dosyalarına bakılıyor.",
         "Uzantıyı Kaydet",
         true,
         true,
         {}},
        {"none registered",
         FinderExtensionState::notRegistered,
         none,
         true,
         "Dosya yöneticisi eylemleri kayıtlı değil",
         "Kaydet, menüyü aşağıdaki dosya yöneticilerine sağ tık eylemleri olarak yazar; her eylem seçilen "
         "öğelerle TessaranFinder'ı başlatır. Sonraki her değişiklik eylemleri hemen yeniden yazar.",
         "Uzantıyı Kaydet",
         true,
         true,
         {"Dolphin\tkayıtlı değil", "Thunar\tkayıtlı değil"}},
        {"module off",
         FinderExtensionState::notRegistered,
         none,
         false,
         "Dosya yöneticisi eylemleri kayıtlı değil",
         "Modül kapalıyken eylemler dosya yöneticilerinden kaldırılır; açılınca kaydedilenlere yeniden "
         "yazılır.",
         "Uzantıyı Kaydet",
         true,
         true,
         {"Dolphin\tkayıtlı değil", "Thunar\tkayıtlı değil"}},
        {"nothing found",
         FinderExtensionState::notRegistered,
         {},
         true,
         "Dosya yöneticisi bulunamadı",
         "Bu masaüstünde sağ tık eylemlerini okuyan bir dosya yöneticisi (PCManFM-Qt, Caja, Dolphin, Nemo, "
         "Thunar, Nautilus) kurulu değil. Birini kurunca buradan kaydedebilirsin.",
         "Uzantıyı Kaydet",
         true,
         false,
         {}},
        {"stale and gone",
         FinderExtensionState::stale,
         mixed,
         true,
         "Dosya yöneticisi eylemleri güncel değil",
         "Eylemler bazı dosya yöneticilerinde eksik ya da eski bir ayardan yazılmış. Kaydet, bulunanların "
         "hepsine bugünkü menüyü yazar.",
         "Uzantıyı Kaydet",
         true,
         true,
         {"Dolphin\tkayıtlı", "Thunar\teski", "Nemo (bulunamadı)\tkayıtlı"}},
        {"all registered",
         FinderExtensionState::enabled,
         all,
         true,
         "Dosya yöneticisi eylemleri kayıtlı",
         "Dosya yöneticinde bir öğeye ya da klasörün boş yerine sağ tıkla. Buradaki değişiklikler eylemleri "
         "hemen yeniden yazar; açık bir dosya yöneticisi yeni menüyü yeniden açılınca gösterebilir.",
         "Yeniden Kaydet",
         false,
         true,
         {"Dolphin\tkayıtlı", "Thunar\tkayıtlı"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const M::StatusCard card = M::statusCard(c.state, c.managers, c.menuOn);
        EXPECT_EQ(card.title, c.title);
        EXPECT_EQ(card.detail, c.detail);
        EXPECT_EQ(card.button, c.button);
        EXPECT_EQ(card.prominent, c.prominent);
        EXPECT_EQ(card.buttonEnabled, c.enabled);
        EXPECT_EQ(card.ok, c.state == FinderExtensionState::enabled);
        QStringList rows;
        for (const M::StatusCard::Row &r : card.rows)
            rows.append(r.title + u'\t' + r.state);
        EXPECT_EQ(rows, c.rows);
        EXPECT_FALSE(card.detail.contains(QStringLiteral("Sistem Ayarları")));
    }
}

// A file manager that needs a part of its own to show the actions (Caja without caja-actions):
// said on the card whatever the files' state, and the seal is not green.
TEST(ContextMenuPageModelTest, StatusCardSaysWhatAFileManagerLacks)
{
    const QString lacks = QStringLiteral("Caja bu eylemleri caja-actions eklentisiyle gösterir; caja-actions kurulu "
                                         "değil (paketi: caja-actions).");
    FileManagerInfo caja{FileManagerFormat::fileManagerActions, QStringLiteral("PCManFM-Qt ve Caja"), true, lacks};
    for (const FinderExtensionState state : {FinderExtensionState::enabled, FinderExtensionState::notRegistered}) {
        const ActionsState files =
            state == FinderExtensionState::enabled ? ActionsState::registered : ActionsState::notRegistered;
        const M::StatusCard card = M::statusCard(state, {{caja, files}}, true);
        EXPECT_FALSE(card.ok);
        EXPECT_TRUE(card.detail.endsWith(QLatin1Char(' ') + lacks)) << card.detail.toStdString();
    }
    caja.missing.clear();
    EXPECT_TRUE(M::statusCard(FinderExtensionState::enabled, {{caja, ActionsState::registered}}, true).ok);
}

TEST(ContextMenuPageModelTest, ItemRowTitlesNotesAndMoves)
{
    ContextMenuConfig c;
    EXPECT_EQ(M::itemTitle(c, K::terminal), QStringLiteral("Terminal'de Aç"));
    c.terminalName = QStringLiteral("iTerm");
    EXPECT_EQ(M::itemTitle(c, K::terminal), QStringLiteral("iTerm'de Aç"));
    EXPECT_EQ(M::itemTitle(c, K::copyPath), QStringLiteral("Yolu Kopyala"));

    EXPECT_EQ(M::itemNote(c, K::vscode), QStringLiteral("Kurulu değil"));
    EXPECT_EQ(M::itemNote(c, K::cutPaste), std::nullopt);
    EXPECT_EQ(M::itemNote(c, K::filesOpen), std::nullopt);
    c.vscodePath = QStringLiteral("/Applications/Visual Studio Code.app");
    c.cutPaths = {QStringLiteral("/a")};
    c.filesAvailable = false;
    EXPECT_EQ(M::itemNote(c, K::vscode), std::nullopt);
    EXPECT_EQ(M::itemNote(c, K::cutPaste), QStringLiteral("1 öğe kesildi"));
    EXPECT_EQ(M::itemNote(c, K::filesOpen), QStringLiteral("Dosya Yöneticisi kapalı"));
    EXPECT_EQ(M::itemNote(c, K::newItem), std::nullopt);

    EXPECT_FALSE(M::canMoveUp(c, c.items.first()));
    EXPECT_TRUE(M::canMoveDown(c, c.items.first()));
    EXPECT_TRUE(M::canMoveUp(c, c.items.last()));
    EXPECT_FALSE(M::canMoveDown(c, c.items.last()));
    EXPECT_TRUE(M::canMoveUp(c, c.items.at(3)) && M::canMoveDown(c, c.items.at(3)));

    EXPECT_EQ(M::itemListHeight(8), 376);
    EXPECT_EQ(
        M::renameDetail(false),
        QStringLiteral("Yeni dosya dosya yöneticisinde seçilir; ad düzenleme için Erişilebilirlik izni gerekir."));
    // X11 asks no such permission and no keystroke reaches the file manager: said as it is, never
    // as a permission to grant. (It named the Accessibility permission here too.)
    EXPECT_EQ(M::renameDetail(true, false),
              QStringLiteral("Yeni dosya dosya yöneticisinde seçilir; bu masaüstünde ad düzenlemesi dışarıdan "
                             "başlatılamadığı için adını F2 ile sen değiştirirsin."));
}

TEST(ContextMenuPageModelTest, PreviewMainMenu)
{
    ContextMenuConfig c;
    c.cutPaths = {};
    // Default: every item on, no editor, nothing cut; "Birlikte Aç" never shows.
    EXPECT_EQ(M::visibleKinds(c),
              (QList<K>{K::newItem, K::terminal, K::filesOpen, K::copyPath, K::hiddenFiles}));
    const QList<M::PreviewRow> rows = M::previewMainMenu(c);
    EXPECT_EQ(titles(rows),
              (QStringList{QStringLiteral("Yeni Klasör"), QStringLiteral("Yapıştır"), QStringLiteral("---"),
                           QStringLiteral("Yeni"), QStringLiteral("Terminal'de Aç"),
                           QStringLiteral("Tessaran Dosya Yöneticisi'nde Aç"), QStringLiteral("Yolu Kopyala"),
                           QStringLiteral("Gizli Dosyaları Göster"), QStringLiteral("---"),
                           QStringLiteral("Özellikler")}));
    EXPECT_TRUE(rows.at(3).highlighted && rows.at(3).submenu);
    EXPECT_FALSE(rows.at(4).highlighted || rows.at(4).submenu || rows.at(4).system);
    EXPECT_TRUE(rows.at(0).system);

    c.cutPaths = {QStringLiteral("/a")};
    c.vscodePath = QStringLiteral("/Applications/Code.app");
    c.hiddenShown = true;
    c.filesAvailable = false; // still shown
    EXPECT_EQ(M::visibleKinds(c), (QList<K>{K::newItem, K::terminal, K::filesOpen, K::vscode, K::copyPath,
                                            K::cutPaste, K::hiddenFiles}));
    const QStringList t = titles(M::previewMainMenu(c));
    EXPECT_TRUE(t.contains(QStringLiteral("Buraya Taşı")));
    EXPECT_TRUE(t.contains(QStringLiteral("Gizli Dosyaları Gizle")));

    c.enabled = false;
    EXPECT_EQ(titles(M::previewMainMenu(c)).at(3), QStringLiteral("Tessaran kapalı"));
    EXPECT_EQ(titles(M::previewMainMenu(c)).at(4), QStringLiteral("Yeni"));

    for (const ContextMenuConfig &none : {withOnly({}), withOnly({K::openWith})}) {
        EXPECT_EQ(titles(M::previewMainMenu(none)),
                  (QStringList{QStringLiteral("Yeni Klasör"), QStringLiteral("Yapıştır"),
                               QStringLiteral("---"), QStringLiteral("Öğe yok"), QStringLiteral("---"),
                               QStringLiteral("Özellikler")}));
    }
}

TEST(ContextMenuPageModelTest, PreviewSubmenu)
{
    ContextMenuConfig c;
    for (int i = 0; i < 10; ++i)
        c.newEntries.append(MenuNewEntry{QString::number(i),
                                         QStringLiteral("Tür %1").arg(i),
                                         {},
                                         i == 0 ? std::optional<QString>{} : QStringLiteral("txt"),
                                         i == 5});
    QList<UserTemplate> templates;
    for (const char *name : {"a.docx", "b", "c.txt", "d.txt", "e.txt"})
        templates.append(UserTemplate{QString::fromLatin1(name)});
    const QList<M::PreviewRow> rows = M::previewSubmenu(c, templates);
    EXPECT_EQ(titles(rows),
              (QStringList{QStringLiteral("Tür 0"), QStringLiteral("Tür 1"), QStringLiteral("Tür 2"),
                           QStringLiteral("Tür 3"), QStringLiteral("Tür 4"), QStringLiteral("---"),
                           QStringLiteral("Tür 5"), QStringLiteral("Tür 6"), QStringLiteral("Tür 7"),
                           QStringLiteral("+2 tür daha"), QStringLiteral("---"), QStringLiteral("a"),
                           QStringLiteral("b"), QStringLiteral("c")}));
    EXPECT_EQ(rows.first().iconExt, QStringLiteral("folder"));
    EXPECT_EQ(rows.at(1).iconExt, QStringLiteral("txt"));
    EXPECT_TRUE(rows.at(9).system);

    EXPECT_EQ(titles(M::previewSubmenu(c, {})).last(),
              QStringLiteral("+2 tür daha")); // no separator without templates
    EXPECT_TRUE(M::previewSubmenu(withOnly({K::terminal}), templates).isEmpty()); // "Yeni" off: no submenu
}

TEST(ContextMenuPageModelTest, TypeRowsAndCaptions)
{
    const NewFileType docx = *NewFileCatalog::type(QStringLiteral("docx"));
    struct Case
    {
        DetectedType item;
        bool shown;
        M::TypeRowLook look;
    };
    const std::vector<Case> cases = {
        {{docx, QStringLiteral("Word"), true},
         true,
         {false, QStringLiteral("Word kurulu"), true, QStringLiteral("Menüden kaldır")}},
        {{docx, QStringLiteral("Word"), true},
         false,
         {false, QStringLiteral("Word kurulu"), true, QStringLiteral("Menüye ekle")}},
        {{docx, std::nullopt, true}, true, {false, QString(), false, QStringLiteral("Menüden kaldır")}},
        {{docx, std::nullopt, true}, false, {false, QString(), false, QStringLiteral("Menüye ekle")}},
        {{docx, std::nullopt, false},
         true,
         {false, QStringLiteral("Yine de gösteriliyor"), false, QStringLiteral("Yine de göster")}},
        {{docx, std::nullopt, false},
         false,
         {true, QStringLiteral("Kurulu değil"), false, QStringLiteral("Yine de göster")}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(M::typeRowLook(c.item, c.shown), c.look) << c.look.help.toStdString();
    EXPECT_EQ(M::groupCaption(NewFileGroup::iwork), QStringLiteral("IWORK"));
    EXPECT_EQ(M::groupCaption(NewFileGroup::basic), QStringLiteral("TEMEL"));
    EXPECT_EQ(M::trashQuestion(UserTemplate{QStringLiteral("fatura.docx")}),
              QStringLiteral("“fatura.docx” şablonu Çöp Sepeti'ne taşınsın mı?"));
}

} // namespace
