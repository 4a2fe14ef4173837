#pragma once

#include <QList>
#include <QSize>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

// Finder's side of a Finder Sync extension, which this machine does not have: the menu kinds,
// the menus an extension hands back, and the controller that tells it what is selected. The
// TessaranFinder executable plays Finder from its command line through these.
namespace FinderSyncHost {

enum class MenuKind : int { contextualMenuForItems = 0, contextualMenuForContainer = 1, contextualMenuForSidebar = 2, toolbarItemMenu = 3 };

// An image as the host keeps it: where it came from and its size in points. There is no
// screen here, so nothing is drawn; the menu only needs to know an item has one.
struct Image
{
    QString source; // "symbol:scissors", "mime:text-plain", "app:/Applications/X.app" ...
    QSize size;

    bool operator==(const Image &) const = default;
};

struct Menu;

struct MenuItem
{
    QString title;
    std::optional<Image> image;
    int tag = 0;
    bool hasAction = false;        // carries the extension's action (a command item)
    bool separator = false;
    std::shared_ptr<Menu> submenu; // an item that only opens a submenu

    static MenuItem separatorItem()
    {
        MenuItem item;
        item.separator = true;
        return item;
    }
};

struct Menu
{
    QString title;
    QList<MenuItem> items;
};

// The default controller: what Finder reports for the menu being built.
class Controller
{
public:
    static Controller &defaultController();

    QStringList selectedItemURLs;       // paths, in the order Finder gives them
    std::optional<QString> targetedURL; // the folder the menu was opened in
    QStringList directoryURLs;          // folders the extension watches
};

// The system symbol image of that name at its natural size, or nullopt when the system has no
// such symbol. Symbols are drawn from the icon theme; the table names the ones that exist here.
std::optional<Image> symbolImage(const QString &name);

// The host's text form: one line per item, two spaces of indent per submenu level, a command
// item as "title [tag]", a submenu holder as its title, a separator as "---".
QString render(const Menu &menu);

// The command item at a title path ("Yeni/Metin Belgesi"). Titles may hold "/" themselves, so
// every split of the path is tried.
const MenuItem *find(const Menu &menu, const QString &titlePath);

} // namespace FinderSyncHost
