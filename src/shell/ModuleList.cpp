// The modules of the suite, one descriptor each: texts, colour, switch default, shortcut, page,
// services and menu-bar entry. The module services (ModuleServices) are taken at the call, never
// when the list is built, so that listing the modules starts none.
#include "shell/ModuleList.h"

#include "app/AppState.h"
#include "app/HotKeyIDs.h"
#include "app/ModuleIds.h"
#include "app/ShortcutStore.h"
#include "contextmenu/ContextMenuStore.h"
#include "contextmenu/views/ContextMenuContent.h"
#include "doctor/DoctorStore.h"
#include "doctor/views/DoctorContent.h"
#include "env/EnvStore.h"
#include "env/views/EnvContent.h"
#include "files/engine/FileWindowRegistry.h"
#include "files/engine/FilesEngine.h"
#include "files/windows/FilesPageContent.h"
#include "files/windows/FilesWindows.h"
#include "mouse/MouseService.h"
#include "mouse/views/MouseContent.h"
#include "permissions/PermissionHealth.h"
#include "permissions/PermissionsStore.h"
#include "permissions/views/PermissionsContent.h"
#include "platform/ProcessTable.h"
#include "programs/ProgramsStore.h"
#include "programs/views/ProgramsContent.h"
#include "quitonclose/RedQuitService.h"
#include "quitonclose/views/RedQuitContent.h"
#include "sdk/SdkStore.h"
#include "sdk/views/SdkPanel.h"
#include "shell/CoreStores.h"
#include "shell/FilesComposition.h"
#include "shell/ModuleServices.h"
#include "shell/PageSwitch.h"
#include "snapping/SnapAction.h"
#include "snapping/SnapService.h"
#include "snapping/views/SnapContent.h"
#include "switcher/AltTabService.h"
#include "switcher/views/AltTabContent.h"
#include "taskmanager/TaskManagerTabState.h"
#include "taskmanager/views/TaskManagerPage.h"
#include "winkeys/WinKeysService.h"
#include "winkeys/views/WinKeysContent.h"
#include "winkeys/views/WinKeysMenu.h"

namespace {

// Pages that re-check their permissions run apply() again afterwards.
std::function<void()> reapply(AppState &state)
{
    return [&state] { state.apply(); };
}

void openFilesWindow()
{
    if (FileWindowRegistry *windows = ModuleServices::shared().fileWindows())
        windows->openNew();
}

ModuleDescriptor taskManager()
{
    ModuleDescriptor m;
    m.id = ModuleIds::taskManager;
    m.title = QStringLiteral("Görev Yöneticisi");
    m.symbol = QStringLiteral("chart.bar.xaxis");
    m.summary = QStringLiteral("Ctrl+Shift+Esc · çalışan uygulamalar, CPU/RAM, görevi sonlandır");
    m.description = QStringLiteral("Çalışan uygulamaları, işlemci ve bellek kullanımını gör, takılanı kapat.");
    m.tint = ModuleTint::green;
    m.defaultOn = true;
    m.shortcutID = QStringLiteral("taskmgr.show");
    m.page = [](const PageContext &context) {
        ModuleServices &services = ModuleServices::shared();
        return new TaskManagerPage(context.tasks, services.startup(), services.taskTab(), context.workspace,
                                   context.dialogs, context.desktop, context.pasteboard, context.defaults);
    };
    m.services.firstHotKey = HotKeyID::taskManager;
    m.services.hotKeyPressed = [](AppState &state, const QString &) { state.showMain(ModuleIds::taskManager); };
    m.tray = {QStringLiteral("Görev Yöneticisi'ni aç"), [](AppState &state) { state.showMain(ModuleIds::taskManager); }, {}};
    return m;
}

ModuleDescriptor files()
{
    ModuleDescriptor m;
    m.id = ModuleIds::files;
    m.title = QStringLiteral("Dosya Yöneticisi");
    m.symbol = QStringLiteral("folder");
    m.summary = QStringLiteral("Alt+Super+E · Windows Gezgini gibi ayrı pencere, adres çubuğu, sağ tık");
    m.description = QStringLiteral("Windows Gezgini düzeninde, adres çubuklu dosya yöneticisi.");
    m.tint = ModuleTint::blue;
    m.defaultOn = true;
    m.shortcutID = QStringLiteral("files.open");
    m.comingHighlights = {QStringLiteral("Windows Gezgini düzeni ve yazılabilir adres çubuğu"),
                          QStringLiteral("Enter ile aç, F2 ile yeniden adlandır, Backspace ile geri"),
                          QStringLiteral("Kes-yapıştır, sekmeler, sağ tıkta 'Yeni → Metin Belgesi'")};
    m.page = [](const PageContext &context) {
        // The settings through the defaults the page is built with, as every page reads them.
        FilesEngine &files = FilesComposition::engine();
        return new FilesPageContent(FilesComposition::windows(), files.quickAccess(),
                                    FilesSettings(context.defaults, files.notifications()),
                                    context.state.shortcuts());
    };
    m.services.follow = [](bool on) {
        ModuleServices &services = ModuleServices::shared();
        services.contextMenu().setFilesAvailable(on);
        if (!on) {
            if (FileWindowRegistry *windows = services.fileWindows())
                windows->closeAll();
        }
    };
    m.services.firstHotKey = HotKeyID::filesOpen;
    m.services.hotKeyPressed = [](AppState &, const QString &) { openFilesWindow(); };
    m.tray = {QStringLiteral("Dosya Yöneticisi'ni aç"), [](AppState &) { openFilesWindow(); }, {}};
    return m;
}

ModuleDescriptor taskbar()
{
    ModuleDescriptor m;
    m.id = ModuleIds::taskbar;
    m.title = QStringLiteral("Görev Çubuğu");
    m.symbol = QStringLiteral("dock.rectangle");
    m.summary = QStringLiteral("Önizlemeli alt görev çubuğu, her ekranda");
    m.description = QStringLiteral("Ekranın altında açık pencereleri gösteren, önizlemeli görev çubuğu.");
    m.tint = ModuleTint::indigo;
    m.ready = false;
    m.comingHighlights = {QStringLiteral("Ekranın altında bütün açık pencereler"),
                          QStringLiteral("Üzerine gelince canlı önizleme"),
                          QStringLiteral("Her ekranda ayrı görev çubuğu")};
    return m;
}

ModuleDescriptor altTab()
{
    ModuleDescriptor m;
    m.id = ModuleIds::altTab;
    m.title = QStringLiteral("Alt-Tab");
    m.symbol = QStringLiteral("rectangle.stack");
    m.summary = QStringLiteral("Alt+Tab · Windows'taki gibi pencereler arasında önizlemeli geçiş");
    m.description = QStringLiteral("Uygulamalar arasında değil, pencereler arasında önizlemeli geçiş.");
    m.tint = ModuleTint::purple;
    m.shortcutID = QStringLiteral("alttab.all");
    m.comingHighlights = {QStringLiteral("Uygulama değil, pencere bazlı geçiş"),
                          QStringLiteral("Küçük canlı önizlemeler"),
                          QStringLiteral("Windows'taki Alt+Tab alışkanlığı")};
    m.page = [](const PageContext &context) {
        return new AltTabContent(ModuleServices::shared().altTab(), reapply(context.state),
                                 context.state.shortcuts(), context.dialogs,
                                 ModuleServices::shared().health(), context.desktop, ProcessTable::shared());
    };
    // The switcher registers its keys itself (with their ⇧ variants and the takeover of ⌘Tab).
    m.services.ownHotKeys = [](bool on, QSet<QString> &failed) {
        ModuleServices::shared().altTab().apply(on, failed);
    };
    return m;
}

ModuleDescriptor snap()
{
    ModuleDescriptor m;
    m.id = ModuleIds::snap;
    m.title = QStringLiteral("Pencere Yaslama");
    m.symbol = QStringLiteral("rectangle.split.2x1");
    m.summary = QStringLiteral("Yarım, çeyrek, üçte bir; kenara sürükleyince yasla");
    m.description = QStringLiteral("Kısayolla ya da kenara sürükleyerek yarım, çeyrek, üçte bir.");
    m.tint = ModuleTint::teal;
    m.defaultOn = true;
    m.page = [](const PageContext &context) {
        auto *content = new SnapContent(ModuleServices::shared().snap(), context.state.shortcuts(),
                                        context.dialogs, ModuleServices::shared().health(), context.workspace,
                                        context.desktop, ProcessTable::shared());
        QObject::connect(&context.state, &AppState::enabledChanged, content, &SnapContent::refreshShortcuts);
        return content;
    };
    m.services.firstHotKey = HotKeyID::firstSnap;
    m.services.hotKeyPressed = [](AppState &, const QString &shortcutID) {
        if (const auto action = SnapActions::fromRawValue(shortcutID.section(u'.', 1)))
            ModuleServices::shared().snap().perform(*action);
    };
    m.services.afterHotKeys = [](bool on) { ModuleServices::shared().snap().setRunning(on); };
    m.services.builtInShortcuts = [] { return SnapActions::moduleShortcuts(); };
    m.services.previewDemo = [] { ModuleServices::shared().snap().showPreviewDemo(); };
    return m;
}

ModuleDescriptor mouse()
{
    ModuleDescriptor m;
    m.id = ModuleIds::mouse;
    m.title = QStringLiteral("Fare");
    m.symbol = QStringLiteral("computermouse");
    m.summary = QStringLiteral("Cihaz başına kaydırma yönü, hız, ivme, yan tuşlar");
    m.description = QStringLiteral("Fare ve trackpad için ayrı kaydırma, hız, ivme ve yan tuşlar.");
    m.tint = ModuleTint::blue;
    m.page = [](const PageContext &context) {
        return new MouseContent(ModuleServices::shared().mouse(), reapply(context.state),
                                ModuleServices::shared().health(), context.desktop, ProcessTable::shared());
    };
    m.services.follow = [](bool on) { ModuleServices::shared().mouse().setWanted(on); };
    return m;
}

ModuleDescriptor mixer()
{
    ModuleDescriptor m;
    m.id = ModuleIds::mixer;
    m.title = QStringLiteral("Ses Karıştırıcı");
    m.symbol = QStringLiteral("speaker.wave.2");
    m.summary = QStringLiteral("Uygulama bazlı ses, ince ses adımı");
    m.description = QStringLiteral("Her uygulamanın sesini ayrı ayarla, ince ses adımı kullan.");
    m.tint = ModuleTint::pink;
    m.ready = false;
    m.comingHighlights = {QStringLiteral("Uygulama bazında ses düzeyi"),
                          QStringLiteral("İnce ses adımı (yarım çentik)"),
                          QStringLiteral("Çıkış cihazını tek tıkla seçme")};
    return m;
}

ModuleDescriptor winKeys()
{
    ModuleDescriptor m;
    m.id = ModuleIds::winKeys;
    m.title = QStringLiteral("Windows Klavyesi");
    m.symbol = QStringLiteral("keyboard");
    m.summary = QStringLiteral("Windows Türkçe Q/F ve ABD düzenleri, Ctrl ↔ Super, Home/End");
    // One line in the page header of the smallest window.
    m.description = QStringLiteral("Windows tuş düzeni: AltGr sembolleri, Ctrl ↔ Super, Home/End.");
    m.tint = ModuleTint::indigo;
    m.comingHighlights = {QStringLiteral("Ctrl ve Super tuşlarını yer değiştirme"),
                          QStringLiteral("Home/End ile satır başı ve sonu"),
                          QStringLiteral("Windows Türkçe Q yerleşimi (@, #, AltGr)")};
    m.page = [](const PageContext &context) {
        return new WinKeysContent(ModuleServices::shared().winKeys(), reapply(context.state), context.dialogs,
                                  ModuleServices::shared().health(), context.desktop);
    };
    m.services.follow = [](bool on) { ModuleServices::shared().winKeys().setWanted(on); };
    m.tray.submenu = [](QWidget *parent) -> QMenu * {
        return new WinKeysMenu(ModuleServices::shared().winKeys(), parent);
    };
    return m;
}

ModuleDescriptor redQuit()
{
    ModuleDescriptor m;
    m.id = ModuleIds::redQuit;
    m.title = QStringLiteral("Kapat Tuşuyla Çık");
    m.symbol = QStringLiteral("xmark");
    m.summary = QStringLiteral("Son pencere kapanınca uygulama çıksın (Windows gibi)");
    m.description = QStringLiteral("Son penceresi kapanan uygulama tamamen çıkar (Windows gibi).");
    m.tint = ModuleTint::red;
    m.page = [](const PageContext &context) {
        return new RedQuitContent(ModuleServices::shared().redQuit(), reapply(context.state), context.dialogs,
                                  ModuleServices::shared().health(), context.desktop);
    };
    m.services.follow = [](bool on) { ModuleServices::shared().redQuit().setEnabled(on); };
    return m;
}

ModuleDescriptor contextMenu()
{
    ModuleDescriptor m;
    m.id = ModuleIds::contextMenu;
    m.title = QStringLiteral("Sağ Tık Menüsü");
    m.symbol = QStringLiteral("contextualmenu.and.cursorarrow");
    m.summary = QStringLiteral("Dosya yöneticisinde Yeni ▸, Birlikte Aç, Terminalde Aç, Kes/Taşı");
    m.description = QStringLiteral(
        "Dosya yöneticisinde Windows gibi sağ tık: Yeni ▸ dosya türleri, Birlikte Aç, Terminalde Aç, Kes/Taşı.");
    m.tint = ModuleTint::cyan;
    m.defaultOn = true;
    m.page = [](const PageContext &context) {
        return new ContextMenuContent(ModuleServices::shared().contextMenu(), context.dialogs);
    };
    m.services.follow = [](bool on) { ModuleServices::shared().contextMenu().setMenuEnabled(on); };
    return m;
}

ModuleDescriptor programs()
{
    ModuleDescriptor m;
    m.id = ModuleIds::programs;
    m.title = QStringLiteral("Programlar");
    m.symbol = QStringLiteral("square.grid.3x3.square");
    m.summary = QStringLiteral("Programlar ve Özellikler · kaldır, artıkları temizle");
    m.description = QStringLiteral("Windows'taki Programlar ve Özellikler: kurulu "
                                   "uygulamalar, boyut, kaldırma ve artık temizliği.");
    m.tint = ModuleTint::indigo;
    m.defaultOn = true;
    m.page = [](const PageContext &context) {
        return new ProgramsContent(ModuleServices::shared().programs(), context.workspace, context.dialogs,
                                   context.desktop, context.pasteboard);
    };
    return m;
}

ModuleDescriptor permissions()
{
    ModuleDescriptor m;
    m.id = ModuleIds::permissions;
    m.title = QStringLiteral("İzinler");
    m.symbol = QStringLiteral("hand.raised");
    m.summary = QStringLiteral("Hangi uygulama kameraya, ekrana, dosyalara erişebiliyor");
    m.description = QStringLiteral("Windows'taki Gizlilik ayarları gibi: hangi uygulama "
                                   "kameraya, ekrana, dosyalara erişebiliyor.");
    m.tint = ModuleTint::blue;
    m.defaultOn = true;
    m.page = [](const PageContext &context) {
        return new PermissionsContent(ModuleServices::shared().permissions(),
                                      ModuleServices::shared().health(), context.dialogs, context.pasteboard);
    };
    return m;
}

ModuleDescriptor doctor()
{
    ModuleDescriptor m;
    m.id = ModuleIds::doctor;
    m.title = QStringLiteral("Ortam Sağlığı");
    m.symbol = QStringLiteral("stethoscope");
    m.summary = QStringLiteral("Derleyici, Homebrew, git, SSH, PATH tek ekranda");
    m.description = QStringLiteral("Derleyici, Homebrew, git, SSH, PATH ve dil sürümleri tek ekranda; sorun varsa "
                                   "kopyalanabilir düzeltme.");
    m.tint = ModuleTint::pink;
    m.defaultOn = true;
    m.page = [](const PageContext &context) {
        AppState *state = &context.state;
        return new DoctorContent(CoreStores::doctor(), context.pasteboard,
                                 [state](const QString &page) { state->setSelected(page); });
    };
    return m;
}

ModuleDescriptor envVars()
{
    ModuleDescriptor m;
    m.id = ModuleIds::envVars;
    m.title = QStringLiteral("Ortam Değişkenleri");
    m.symbol = QStringLiteral("dollarsign.square");
    m.summary = QStringLiteral("Kullanıcı/sistem değişkenleri, PATH düzenleyici");
    m.description =
        QStringLiteral("Windows'taki Ortam Değişkenleri penceresi: değişkenler ve PATH, grafik olarak.");
    m.tint = ModuleTint::mint;
    m.defaultOn = true;
    // The environment page hosts the SDK panel, a module above it: it gets the panel's factory.
    m.page = [](const PageContext &context) {
        Workspace *workspace = &context.workspace;
        Dialogs *dialogs = &context.dialogs;
        Pasteboard *pasteboard = &context.pasteboard;
        return new EnvContent(CoreStores::env(), *dialogs, [workspace, dialogs, pasteboard](EnvStore &env) {
            return new SdkPanel(env, CoreStores::sdk(), *workspace, *dialogs, *pasteboard);
        });
    };
    return m;
}

} // namespace

const QList<ModuleDescriptor> &ModuleList::all()
{
    static const QList<ModuleDescriptor> modules = {
        taskManager(), files(),   taskbar(),     altTab(),     snap(),        mouse(),  mixer(),
        winKeys(),     redQuit(), contextMenu(), programs(),   permissions(), doctor(), envVars(),
    };
    return modules;
}

std::optional<ModuleDescriptor> ModuleList::find(const QString &id)
{
    for (const ModuleDescriptor &m : all()) {
        if (m.id == id)
            return m;
    }
    return std::nullopt;
}

QList<ModuleDescriptor> ModuleList::inServiceOrder()
{
    // Services that only follow their switch go first, in the order they have always started:
    // quit-on-close, the mouse's and the keyboard's event taps, then the context menu's
    // configuration, whose "files" item is withdrawn before the file windows close. AppState
    // registers the hot keys after them: the store's in the order of their numbers, then the
    // switcher's own, so that its refusals join the same set before it is stored. Snapping
    // starts running last, once its keys are in place. Every other module keeps its sidebar
    // place.
    const QStringList first = {ModuleIds::redQuit, ModuleIds::mouse, ModuleIds::winKeys, ModuleIds::contextMenu,
                               ModuleIds::files};
    QList<ModuleDescriptor> ordered;
    for (const QString &id : first) {
        if (const auto m = find(id))
            ordered << *m;
    }
    for (const ModuleDescriptor &m : all()) {
        if (!first.contains(m.id))
            ordered << m;
    }
    return ordered;
}
