#include "app/Module.h"

#include "app/ShortcutStore.h"

namespace {

enum class ModuleTint
{
    green,
    blue,
    indigo,
    purple,
    teal,
    pink,
    cyan,
    mint,
    gray
};

QColor moduleSystemColor(ModuleTint tint, bool dark)
{
    // The platform's named colours in their light and dark variants.
    switch (tint) {
    case ModuleTint::green:
        return dark ? QColor(48, 209, 88) : QColor(52, 199, 89);
    case ModuleTint::blue:
        return dark ? QColor(10, 132, 255) : QColor(0, 122, 255);
    case ModuleTint::indigo:
        return dark ? QColor(94, 92, 230) : QColor(88, 86, 214);
    case ModuleTint::purple:
        return dark ? QColor(191, 90, 242) : QColor(175, 82, 222);
    case ModuleTint::teal:
        return dark ? QColor(64, 200, 224) : QColor(48, 176, 199);
    case ModuleTint::pink:
        return dark ? QColor(255, 55, 95) : QColor(255, 45, 85);
    case ModuleTint::cyan:
        return dark ? QColor(100, 210, 255) : QColor(50, 173, 230);
    case ModuleTint::mint:
        return dark ? QColor(99, 230, 226) : QColor(0, 199, 190);
    case ModuleTint::gray:
        return QColor(142, 142, 147);
    }
    return QColor(142, 142, 147);
}

} // namespace

const QList<Module> &Module::all()
{
    static const QList<Module> catalog = {
        {QStringLiteral("taskmgr"), QStringLiteral("Görev Yöneticisi"), QStringLiteral("chart.bar.xaxis"),
         QStringLiteral("Ctrl+Shift+Esc · çalışan uygulamalar, CPU/RAM, görevi sonlandır"), true},
        {QStringLiteral("files"), QStringLiteral("Dosya Yöneticisi"), QStringLiteral("folder"),
         QStringLiteral("⌥⌘E · Windows Gezgini gibi ayrı pencere, adres çubuğu, sağ tık"), true},
        {QStringLiteral("taskbar"), QStringLiteral("Görev Çubuğu"), QStringLiteral("dock.rectangle"),
         QStringLiteral("Önizlemeli alt görev çubuğu, her ekranda"), false},
        {QStringLiteral("alttab"), QStringLiteral("Alt-Tab"), QStringLiteral("rectangle.stack"),
         QStringLiteral("⌥⇥ · Windows Alt+Tab gibi pencereler arasında önizlemeli geçiş"), true},
        {QStringLiteral("snap"), QStringLiteral("Pencere Yaslama"), QStringLiteral("rectangle.split.2x1"),
         QStringLiteral("Yarım, çeyrek, üçte bir; kenara sürükleyince yasla"), true},
        {QStringLiteral("mouse"), QStringLiteral("Fare"), QStringLiteral("computermouse"),
         QStringLiteral("Cihaz başına kaydırma yönü, hız, ivme, yan tuşlar"), true},
        {QStringLiteral("mixer"), QStringLiteral("Ses Karıştırıcı"), QStringLiteral("speaker.wave.2"),
         QStringLiteral("Uygulama bazlı ses, ince ses adımı"), false},
        {QStringLiteral("keys"), QStringLiteral("Windows Klavyesi"), QStringLiteral("keyboard"),
         QStringLiteral("Windows Türkçe Q/F ve ABD düzenleri, Ctrl ↔ ⌘, Home/End"), true},
        {QStringLiteral("redquit"), QStringLiteral("Kırmızı Tuşla Çık"), QStringLiteral("xmark"),
         QStringLiteral("Son pencere kapanınca uygulama çıksın (Windows gibi)"), true},
        {QStringLiteral("contextmenu"), QStringLiteral("Sağ Tık Menüsü"),
         QStringLiteral("contextualmenu.and.cursorarrow"),
         QStringLiteral("Finder'da Yeni ▸, Birlikte Aç, Terminal'de Aç, Kes/Taşı"), true},
        {QStringLiteral("programs"), QStringLiteral("Programlar"), QStringLiteral("square.grid.3x3.square"),
         QStringLiteral("Programlar ve Özellikler · kaldır, artıkları temizle"), true},
        {QStringLiteral("permissions"), QStringLiteral("İzinler"), QStringLiteral("hand.raised"),
         QStringLiteral("Hangi uygulama kameraya, ekrana, dosyalara erişebiliyor"), true},
        {QStringLiteral("doctor"), QStringLiteral("Ortam Sağlığı"), QStringLiteral("stethoscope"),
         QStringLiteral("Xcode araçları, Homebrew, git, SSH, PATH tek ekranda"), true},
        {QStringLiteral("envvars"), QStringLiteral("Ortam Değişkenleri"), QStringLiteral("dollarsign.square"),
         QStringLiteral("Kullanıcı/sistem değişkenleri, PATH düzenleyici"), true},
    };
    return catalog;
}

std::optional<Module> Module::find(const QString &id)
{
    for (const Module &module : all()) {
        if (module.id == id)
            return module;
    }
    return std::nullopt;
}

QColor Module::color(bool dark) const
{
    static const QHash<QString, ModuleTint> tints = {
        {QStringLiteral("taskmgr"), ModuleTint::green},    {QStringLiteral("files"), ModuleTint::blue},
        {QStringLiteral("taskbar"), ModuleTint::indigo},   {QStringLiteral("alttab"), ModuleTint::purple},
        {QStringLiteral("snap"), ModuleTint::teal},        {QStringLiteral("mixer"), ModuleTint::pink},
        {QStringLiteral("keys"), ModuleTint::indigo},      {QStringLiteral("mouse"), ModuleTint::blue},
        {QStringLiteral("contextmenu"), ModuleTint::cyan}, {QStringLiteral("envvars"), ModuleTint::mint},
        {QStringLiteral("programs"), ModuleTint::indigo},  {QStringLiteral("permissions"), ModuleTint::blue},
        {QStringLiteral("doctor"), ModuleTint::pink},
    };
    // Its own red, the same in both appearances.
    if (id == QLatin1String("redquit"))
        return QColor::fromRgbF(1.0f, 0.37f, 0.34f, 1.0f);
    return moduleSystemColor(tints.value(id, ModuleTint::gray), dark);
}

QString Module::detail() const
{
    static const QHash<QString, QString> details = {
        {QStringLiteral("taskmgr"),
         QStringLiteral("Çalışan uygulamaları, işlemci ve bellek kullanımını gör, takılanı kapat.")},
        {QStringLiteral("files"),
         QStringLiteral("Windows Gezgini düzeninde, adres çubuklu dosya yöneticisi.")},
        {QStringLiteral("taskbar"),
         QStringLiteral("Ekranın altında açık pencereleri gösteren, önizlemeli görev çubuğu.")},
        {QStringLiteral("alttab"),
         QStringLiteral("Uygulamalar arasında değil, pencereler arasında önizlemeli geçiş.")},
        {QStringLiteral("snap"),
         QStringLiteral("Kısayolla ya da kenara sürükleyerek yarım, çeyrek, üçte bir.")},
        {QStringLiteral("mouse"),
         QStringLiteral("Fare ve trackpad için ayrı kaydırma, hız, ivme ve yan tuşlar.")},
        {QStringLiteral("mixer"),
         QStringLiteral("Her uygulamanın sesini ayrı ayarla, ince ses adımı kullan.")},
        {QStringLiteral("keys"),
         QStringLiteral("Windows'taki tuş yerleşimi ve kısayollar: AltGr sembolleri, Ctrl ↔ ⌘, Home/End.")},
        {QStringLiteral("redquit"),
         QStringLiteral("Son penceresi kapanan uygulama tamamen çıkar (Windows gibi).")},
        {QStringLiteral("programs"), QStringLiteral("Windows'taki Programlar ve Özellikler: kurulu "
                                                    "uygulamalar, boyut, kaldırma ve artık temizliği.")},
        {QStringLiteral("doctor"),
         QStringLiteral("Xcode araçları, Homebrew, git, SSH, PATH ve dil sürümleri tek ekranda; sorun varsa "
                        "kopyalanabilir düzeltme.")},
        {QStringLiteral("permissions"), QStringLiteral("Windows'taki Gizlilik ayarları gibi: hangi uygulama "
                                                       "kameraya, ekrana, dosyalara erişebiliyor.")},
        {QStringLiteral("envvars"),
         QStringLiteral("Windows'taki Ortam Değişkenleri penceresi: değişkenler ve PATH, grafik olarak.")},
        {QStringLiteral("contextmenu"),
         QStringLiteral(
             "Finder'da Windows gibi sağ tık: Yeni ▸ dosya türleri, Birlikte Aç, Terminal'de Aç, Kes/Taşı.")},
    };
    return details.value(id, summary);
}

QStringList Module::shortcutCaps() const
{
    return shortcutCaps(ShortcutStore::shared());
}

QStringList Module::shortcutCaps(const ShortcutStore &store) const
{
    static const QHash<QString, QString> shortcutIDs = {
        {QStringLiteral("taskmgr"), QStringLiteral("taskmgr.show")},
        {QStringLiteral("alttab"), QStringLiteral("alttab.all")},
        {QStringLiteral("files"), QStringLiteral("files.open")},
    };
    const auto it = shortcutIDs.constFind(id);
    if (it == shortcutIDs.constEnd())
        return {};
    const auto shortcut = store.shortcut(*it);
    if (!shortcut)
        return {};
    return shortcut->displayText();
}

QStringList Module::highlights() const
{
    static const QHash<QString, QStringList> lists = {
        {QStringLiteral("files"),
         {QStringLiteral("Windows Gezgini düzeni ve yazılabilir adres çubuğu"),
          QStringLiteral("Enter ile aç, F2 ile yeniden adlandır, Backspace ile geri"),
          QStringLiteral("Kes-yapıştır, sekmeler, sağ tıkta 'Yeni → Metin Belgesi'")}},
        {QStringLiteral("taskbar"),
         {QStringLiteral("Ekranın altında bütün açık pencereler"),
          QStringLiteral("Üzerine gelince canlı önizleme"), QStringLiteral("Her ekranda ayrı görev çubuğu")}},
        {QStringLiteral("alttab"),
         {QStringLiteral("Uygulama değil, pencere bazlı geçiş"), QStringLiteral("Küçük canlı önizlemeler"),
          QStringLiteral("⌥Tab ile Windows'taki Alt+Tab alışkanlığı")}},
        {QStringLiteral("mixer"),
         {QStringLiteral("Uygulama bazında ses düzeyi"), QStringLiteral("İnce ses adımı (yarım çentik)"),
          QStringLiteral("Çıkış cihazını tek tıkla seçme")}},
        {QStringLiteral("keys"),
         {QStringLiteral("Ctrl ve Cmd tuşlarını yer değiştirme"),
          QStringLiteral("Home/End ile satır başı ve sonu"),
          QStringLiteral("Windows Türkçe Q yerleşimi (@, #, AltGr)")}},
    };
    return lists.value(id);
}
