#include "contextmenu/views/TemplatesPanel.h"

#include "contextmenu/ContextMenuPageModel.h"
#include "contextmenu/ContextMenuStore.h"
#include "contextmenu/views/FileIcon.h"
#include "contextmenu/views/PanelParts.h"
#include "platform/AlertChoices.h"
#include "platform/Dialogs.h"
#include "platform/FileSystem.h"
#include "ui/Buttons.h"
#include "ui/KitLabel.h"
#include "ui/Spacing.h"
#include "ui/Symbols.h"
#include "ui/SystemColor.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QLabel *templateIcon(const QString &path, int size)
{
    auto *label = new QLabel;
    label->setObjectName(QStringLiteral("templateIcon"));
    label->setPixmap(FileIcon::forFile(path).pixmap(size, size));
    label->setFixedSize(size, size);
    return label;
}

} // namespace

TemplatesPanel::TemplatesPanel(ContextMenuStore &store, Dialogs &dialogs, QWidget *parent)
    : Panel(18, parent), m_store(store), m_dialogs(dialogs)
{
    setObjectName(QStringLiteral("contextmenu.templates"));
    QHBoxLayout *heading =
        PanelParts::heading(QStringLiteral("Şablonlar"),
                            QStringLiteral("Templates klasörüne konan her dosya Yeni ▸ altında görünür "
                                           "(ör. fatura, sözleşme, proje iskeleti)."));
    QPushButton *reveal = Buttons::standard(QStringLiteral("Klasörü Göster"));
    reveal->setObjectName(QStringLiteral("contextmenu.templates.reveal"));
    reveal->setIcon(Symbols::icon(QStringLiteral("folder"), SystemColor::label(), 13));
    QPushButton *add = Buttons::prominent(QStringLiteral("Şablon Ekle…"));
    add->setObjectName(QStringLiteral("contextmenu.templates.add"));
    add->setIcon(Symbols::icon(QStringLiteral("plus"), Qt::white, 13));
    heading->addWidget(reveal, 0, Qt::AlignTop);
    heading->addWidget(add, 0, Qt::AlignTop);
    body()->addLayout(heading);
    body()->addSpacing(Spacing::s + 4);
    connect(reveal, &QPushButton::clicked, this, [this] { m_store.revealTemplatesFolder(); });
    connect(add, &QPushButton::clicked, this, [this] { m_store.addTemplates(); });
    connect(&m_store, &ContextMenuStore::changed, this, &TemplatesPanel::refresh);
    refresh();
}

void TemplatesPanel::refresh()
{
    // Keep the rename field (and its focus) while nothing it depends on changed.
    if (m_rows && m_field && m_renaming && m_store.templates().contains(*m_renaming) &&
        m_rows->property("shown").toStringList().size() == m_store.templates().size())
        return;
    PanelParts::retireLater(m_rows);
    m_field = nullptr;
    m_rows = new QWidget;
    m_rows->setObjectName(QStringLiteral("contextmenu.templates.rows"));
    auto *column = new QVBoxLayout(m_rows);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    QStringList shown;
    if (m_store.templates().isEmpty()) {
        auto *empty = new QHBoxLayout;
        empty->setContentsMargins(0, Spacing::s, 0, Spacing::s);
        empty->setSpacing(Spacing::s);
        auto *symbol = new QLabel;
        symbol->setPixmap(
            Symbols::pixmap(QStringLiteral("doc.badge.plus"), SystemColor::secondaryLabel(), 14));
        auto *text = new KitLabel(QStringLiteral("Henüz şablon yok. Bir dosya ekle ya da klasöre sürükle."));
        text->setObjectName(QStringLiteral("empty"));
        text->points(12).tone(KitLabel::Tone::secondary);
        empty->addWidget(symbol);
        empty->addWidget(text, 1);
        column->addLayout(empty);
    }
    for (const UserTemplate &item : m_store.templates()) {
        shown.append(item.fileName);
        auto *row = new PanelParts::TintedRow;
        row->setObjectName(QStringLiteral("contextmenu.template.") + item.fileName);
        auto *layout = new QHBoxLayout(row);
        layout->setContentsMargins(Spacing::s, 5, Spacing::s, 5);
        layout->setSpacing(Spacing::s + 2);
        layout->addWidget(templateIcon(m_store.templatesDirectory() + QLatin1Char('/') + item.fileName, 24));
        const bool renamingThis = m_renaming && *m_renaming == item;
        if (renamingThis) {
            m_field = new QLineEdit(m_newTitle);
            m_field->setObjectName(QStringLiteral("rename"));
            m_field->setPlaceholderText(QStringLiteral("Ad"));
            m_field->setMaximumWidth(260);
            connect(m_field, &QLineEdit::textEdited, this,
                    [this](const QString &text) { m_newTitle = text; });
            connect(m_field, &QLineEdit::returnPressed, this, &TemplatesPanel::commitRename);
            layout->addWidget(m_field, 1);
            QPushButton *cancel = Buttons::plain(QStringLiteral("Vazgeç"));
            cancel->setObjectName(QStringLiteral("cancel"));
            connect(cancel, &QPushButton::clicked, this, &TemplatesPanel::cancelRename);
            layout->addWidget(cancel);
            layout->addStretch();
        } else {
            auto *texts = new QVBoxLayout;
            texts->setSpacing(1);
            auto *title = new KitLabel(item.title());
            title->points(12.5).singleLine();
            auto *file = new KitLabel(item.fileName);
            file->points(10.5).tone(KitLabel::Tone::secondary).singleLine();
            texts->addWidget(title);
            texts->addWidget(file);
            layout->addLayout(texts, 1);
            QPushButton *rename = Buttons::plain(QStringLiteral("Yeniden Adlandır"));
            rename->setObjectName(QStringLiteral("renameButton"));
            connect(rename, &QPushButton::clicked, this, [this, item] { startRename(item); });
            QPushButton *trash = Buttons::plain(QString());
            trash->setObjectName(QStringLiteral("trash"));
            trash->setIcon(Symbols::icon(QStringLiteral("trash"), SystemColor::secondaryLabel(), 13));
            trash->setToolTip(QStringLiteral("Çöp Sepeti'ne taşı"));
            connect(trash, &QPushButton::clicked, this, [this, item] { confirmDelete(item); });
            layout->addWidget(rename);
            layout->addWidget(trash);
        }
        column->addWidget(row);
    }
    if (!m_store.desktopTemplates().isEmpty()) {
        // The desktop's own folder is the user's to fill: its files are offered too, named here.
        QStringList names;
        for (const UserTemplate &item : m_store.desktopTemplates())
            names.append(item.fileName);
        auto *note = new KitLabel(QStringLiteral("Masaüstünün şablon klasöründekiler de menüde (") +
                                  FileSystem::abbreviateHome(m_store.desktopTemplatesDirectory(), m_store.home()) +
                                  QStringLiteral("): ") + names.join(QStringLiteral(", ")));
        note->setObjectName(QStringLiteral("contextmenu.templates.desktop"));
        note->points(11).tone(KitLabel::Tone::secondary).wrap();
        note->setContentsMargins(Spacing::s, Spacing::s, Spacing::s, 0);
        column->addWidget(note);
        shown.append(names);
    }
    m_rows->setProperty("shown", shown);
    body()->addWidget(m_rows);
    if (m_field)
        m_field->setFocus();
}

void TemplatesPanel::startRename(const UserTemplate &item)
{
    m_newTitle = item.title();
    m_renaming = item;
    dropRows();
    refresh();
}

void TemplatesPanel::commitRename()
{
    if (!m_renaming)
        return;
    const UserTemplate item = *m_renaming;
    const QString title = m_field ? m_field->text() : m_newTitle;
    // Rename mode ends whatever the store makes of the title.
    m_renaming.reset();
    dropRows();
    m_store.renameTemplate(item.fileName, title);
    refresh();
}

void TemplatesPanel::cancelRename()
{
    m_renaming.reset();
    dropRows();
    refresh();
}

void TemplatesPanel::dropRows()
{
    PanelParts::retireLater(m_rows);
    m_rows = nullptr;
    m_field = nullptr;
}

namespace {

enum class TpDeleteAnswer
{
    moveToTrash,
    cancel,
};
constexpr AlertChoice<TpDeleteAnswer> tpDeleteButtons[] = {
    {TpDeleteAnswer::moveToTrash, "Çöp Sepeti'ne Taşı"},
    {TpDeleteAnswer::cancel, "Vazgeç"},
};

} // namespace

void TemplatesPanel::confirmDelete(const UserTemplate &item)
{
    Dialogs::Alert alert;
    alert.messageText = ContextMenuPageModel::trashQuestion(item);
    if (AlertChoices::ask(m_dialogs, alert, tpDeleteButtons, TpDeleteAnswer::cancel) == TpDeleteAnswer::moveToTrash)
        m_store.deleteTemplate(item.fileName);
}
