#include "contextmenu/views/PinnedAppsPanel.h"

#include "contextmenu/ContextMenuStore.h"
#include "contextmenu/views/FileIcon.h"
#include "contextmenu/views/PanelParts.h"
#include "platform/IconTheme.h"
#include "ui/AdaptiveGrid.h"
#include "ui/Buttons.h"
#include "ui/KitLabel.h"
#include "ui/Spacing.h"
#include "ui/Symbols.h"
#include "ui/SystemColor.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QPixmap pinnedAppIcon(const QString &path)
{
    // An application bundle is a folder here; its own icon, else the theme's application icon,
    // both read through the theme's one reader.
    return IconTheme::firstIcon({QFileInfo(path).completeBaseName().toLower(),
                                 QString::fromLatin1(IconTheme::genericApplication)})
        .pixmap(22, 22);
}

} // namespace

PinnedAppsPanel::PinnedAppsPanel(ContextMenuStore &store, QWidget *parent) : Panel(18, parent), m_store(store)
{
    setObjectName(QStringLiteral("contextmenu.pinned"));
    QHBoxLayout *heading =
        PanelParts::heading(QStringLiteral("Birlikte Aç ▸ sabit programlar"),
                            QStringLiteral("Uygun uygulamaların altında her dosya için görünür (ör. bir "
                                           "metin düzenleyici ya da görüntü aracı)."));
    QPushButton *add = Buttons::standard(QStringLiteral("Program Ekle…"));
    add->setObjectName(QStringLiteral("contextmenu.pinned.add"));
    add->setIcon(Symbols::icon(QStringLiteral("plus"), SystemColor::label(), 13));
    heading->addWidget(add, 0, Qt::AlignTop);
    body()->addLayout(heading);
    body()->addSpacing(Spacing::s + 4);
    connect(add, &QPushButton::clicked, this, [this] { m_store.addPinnedApps(); });
    connect(&m_store, &ContextMenuStore::changed, this, &PinnedAppsPanel::refresh);
    refresh();
}

void PinnedAppsPanel::refresh()
{
    QStringList shown;
    for (const PinnedApp &app : m_store.config().pinnedApps)
        shown.append(app.path + QLatin1Char('\n') + app.name);
    if (m_rows && m_rows->property("shown").toStringList() == shown)
        return;
    PanelParts::retireLater(m_rows);
    m_rows = new QWidget;
    m_rows->setObjectName(QStringLiteral("contextmenu.pinned.rows"));
    m_rows->setProperty("shown", shown);
    if (shown.isEmpty()) {
        auto *layout = new QVBoxLayout(m_rows);
        layout->setContentsMargins(0, Spacing::xs, 0, Spacing::xs);
        auto *empty = new KitLabel(QStringLiteral("Sabit program yok."));
        empty->setObjectName(QStringLiteral("empty"));
        empty->points(12).tone(KitLabel::Tone::secondary);
        layout->addWidget(empty);
    } else {
        auto *grid = new AdaptiveGrid(220, Spacing::s, m_rows);
        grid->setRowSpacing(Spacing::xs);
        grid->setContentsMargins(0, 0, 0, 0);
        for (const PinnedApp &app : m_store.config().pinnedApps) {
            auto *row = new PanelParts::TintedRow;
            row->setObjectName(QStringLiteral("contextmenu.pinned.") + app.path);
            auto *layout = new QHBoxLayout(row);
            layout->setContentsMargins(Spacing::s, 5, Spacing::s, 5);
            layout->setSpacing(Spacing::s);
            auto *icon = new QLabel;
            icon->setPixmap(pinnedAppIcon(app.path));
            layout->addWidget(icon);
            auto *name = new KitLabel(app.name);
            name->points(12.5).singleLine();
            layout->addWidget(name, 1);
            QPushButton *remove = Buttons::plain(QString());
            remove->setObjectName(QStringLiteral("remove"));
            remove->setIcon(Symbols::icon(QStringLiteral("minus.circle"), SystemColor::secondaryLabel(), 14));
            remove->setToolTip(QStringLiteral("Listeden çıkar"));
            connect(remove, &QPushButton::clicked, this, [this, app] { m_store.removePinnedApp(app); });
            layout->addWidget(remove);
            grid->addWidget(row);
        }
    }
    body()->addWidget(m_rows);
}
