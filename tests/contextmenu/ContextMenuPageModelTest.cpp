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

TEST(ContextMenuPageModelTest, StatusCardPerStateAndSystem)
{
    const QString older =
        QStringLiteral("Sistem Ayarları › Gizlilik ve Güvenlik › Uzantılar › Eklenen Uzantılar › Tessaran "
                       "bölümünde Finder uzantılarını aç; menü hemen görünür.");
    const QString fileProviders =
        QStringLiteral("Sistem Ayarları › Genel › Giriş Öğeleri ve Uzantılar › Dosya Sağlayıcılar "
                       "bölümünde Tessaran'i aç; menü hemen görünür.");
    const QString finder =
        QStringLiteral("Sistem Ayarları › Genel › Giriş Öğeleri ve Uzantılar › Finder bölümünde "
                       "Tessaran'i aç; menü hemen görünür.");
    struct Case
    {
        FinderExtensionState state;
        int version;
        QString title;
        QString detail;
        QString button;
    };
    const std::vector<Case> cases = {
        {FinderExtensionState::unknown, 14, QStringLiteral("Finder uzantısı denetleniyor…"), older,
         QStringLiteral("Uzantı Ayarlarını Aç")},
        {FinderExtensionState::unknown, 15, QStringLiteral("Finder uzantısı denetleniyor…"), fileProviders,
         QStringLiteral("Uzantı Ayarlarını Aç")},
        {FinderExtensionState::disabled, 26, QStringLiteral("Finder uzantısı kapalı"), finder,
         QStringLiteral("Uzantı Ayarlarını Aç")},
        {FinderExtensionState::disabled, 13, QStringLiteral("Finder uzantısı kapalı"), older,
         QStringLiteral("Uzantı Ayarlarını Aç")},
        {FinderExtensionState::notRegistered, 15, QStringLiteral("Finder uzantısı kayıtlı değil"),
         QStringLiteral(
             "Uzantı sisteme tanıtılmamış. Kaydettikten sonra Sistem Ayarları'ndan açman gerekir."),
         QStringLiteral("Uzantıyı Kaydet")},
    };
    for (const Case &c : cases) {
        const M::StatusCard card = M::statusCard(c.state, c.version);
        EXPECT_EQ(card.title, c.title);
        EXPECT_EQ(card.detail, c.detail);
        EXPECT_EQ(card.button, c.button);
        EXPECT_FALSE(card.ok);
        EXPECT_TRUE(card.prominent);
    }
    EXPECT_EQ(M::statusCard(FinderExtensionState::notRegistered, 15).action,
              M::StatusCard::Action::registerExtension);
    const M::StatusCard on = M::statusCard(FinderExtensionState::enabled, 15);
    EXPECT_TRUE(on.ok);
    EXPECT_FALSE(on.prominent);
    EXPECT_EQ(on.button, QStringLiteral("Uzantı Ayarları"));
    EXPECT_EQ(on.action, M::StatusCard::Action::openSettings);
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
        QStringLiteral("Yeni dosya Finder'da seçilir; ad düzenleme için Erişilebilirlik izni gerekir."));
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
              (QStringList{QStringLiteral("Yeni Klasör"), QStringLiteral("Bilgi Al"), QStringLiteral("---"),
                           QStringLiteral("Yeni"), QStringLiteral("Terminal'de Aç"),
                           QStringLiteral("Tessaran Dosya Yöneticisi'nde Aç"), QStringLiteral("Yolu Kopyala"),
                           QStringLiteral("Gizli Dosyaları Göster"), QStringLiteral("---"),
                           QStringLiteral("Görünüm Seçeneklerini Göster")}));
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
                  (QStringList{QStringLiteral("Yeni Klasör"), QStringLiteral("Bilgi Al"),
                               QStringLiteral("---"), QStringLiteral("Öğe yok"), QStringLiteral("---"),
                               QStringLiteral("Görünüm Seçeneklerini Göster")}));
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
