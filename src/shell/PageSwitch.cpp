#include "shell/PageSwitch.h"

#include "shell/ModuleList.h"
#include "ui/ComingSoonContent.h"
#include "ui/PendingPageContent.h"

#include <QHash>

namespace {

void fillFromDescriptors(QHash<QString, PageFactory> &table)
{
    for (const ModuleDescriptor &module : ModuleList::all()) {
        if (module.page)
            table.insert(module.id, [page = module.page](const ModuleDescriptor &, PageContext &context) {
                return page(context);
            });
    }
}

QHash<QString, PageFactory> &pageSwitchTable()
{
    static QHash<QString, PageFactory> table = [] {
        QHash<QString, PageFactory> t;
        fillFromDescriptors(t);
        return t;
    }();
    return table;
}

} // namespace

QWidget *PageSwitch::page(const ModuleDescriptor &module, PageContext &context)
{
    const auto it = pageSwitchTable().constFind(module.id);
    if (it != pageSwitchTable().constEnd() && *it)
        if (QWidget *w = (*it)(module, context))
            return w;
    if (!module.ready)
        return new ComingSoonContent(module);
    return new PendingPageContent(module);
}

bool PageSwitch::hasPage(const QString &moduleID)
{
    return pageSwitchTable().contains(moduleID);
}

void PageSwitch::registerPage(const QString &moduleID, PageFactory factory)
{
    pageSwitchTable().insert(moduleID, std::move(factory));
}

void PageSwitch::unregisterPage(const QString &moduleID)
{
    pageSwitchTable().remove(moduleID);
}

void PageSwitch::resetPages()
{
    auto &t = pageSwitchTable();
    t.clear();
    fillFromDescriptors(t);
}
