// The pages of the main window, one entry per module id. A module without an entry shows the
// coming-soon page when it is not ready and the "not built yet" page otherwise.
#include "ui/PageSwitch.h"

#include "ui/ComingSoonContent.h"

const std::vector<std::pair<QString, PageFactory>> &PageSwitch::builtInPages()
{
    static const std::vector<std::pair<QString, PageFactory>> pages{
        {QStringLiteral("taskbar"), [](const Module &m, PageContext &) { return new ComingSoonContent(m); }},
        {QStringLiteral("mixer"), [](const Module &m, PageContext &) { return new ComingSoonContent(m); }},
    };
    return pages;
}
