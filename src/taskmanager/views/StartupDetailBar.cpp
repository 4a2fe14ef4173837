#include "taskmanager/views/StartupDetailBar.h"

#include "platform/Workspace.h"
#include "taskmanager/StartupRows.h"
#include "taskmanager/StartupStore.h"
#include "taskmanager/views/StartupIcon.h"
#include "taskmanager/views/StartupImages.h"
#include "taskmanager/views/StartupSettingsLink.h"
#include "taskmanager/views/StartupTableModel.h"
#include "ui/Buttons.h"
#include "ui/KitLabel.h"
#include "ui/Symbols.h"
#include "ui/SystemColor.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

StartupDetailBar::StartupDetailBar(StartupStore &store, Workspace &workspace, StartupImages &images, QWidget *parent)
    : QWidget(parent), m_store(store), m_workspace(workspace), m_images(images),
      m_settings(StartupSettingsLink::find(workspace, store.userAutostartFolder()))
{
    setObjectName(QStringLiteral("startupDetailBar"));
    auto *h = new QHBoxLayout(this);
    h->setContentsMargins(12, 8, 12, 8);
    h->setSpacing(10);

    m_empty = new QWidget;
    m_empty->setObjectName(QStringLiteral("detailEmpty"));
    // 30 points high when empty; a selection's lines set their own least height (a fixed minimum
    // on the bar would let a short window squeeze them).
    m_empty->setMinimumHeight(14);
    auto *empty = new QHBoxLayout(m_empty);
    empty->setContentsMargins(0, 0, 0, 0);
    empty->setSpacing(10);
    auto *info = new QLabel;
    info->setPixmap(Symbols::pixmap(QStringLiteral("info.circle"), SystemColor::secondaryLabel(), 13,
                                    devicePixelRatioF()));
    empty->addWidget(info);
    m_hint = new KitLabel;
    m_hint->setObjectName(QStringLiteral("detailHint"));
    m_hint->points(12).tone(KitLabel::Tone::secondary).maxLines(3);
    empty->addWidget(m_hint, 1);
    empty->addSpacing(8);
    auto *settings = Buttons::standard(m_settings.buttonTitle());
    settings->setObjectName(QStringLiteral("detailSettingsButton"));
    connect(settings, &QPushButton::clicked, this, [this] { StartupSettingsLink::open(m_settings, m_workspace); });
    settings->setVisible(m_settings.available());
    empty->addWidget(settings);
    h->addWidget(m_empty, 1);

    m_selected = new QWidget;
    m_selected->setObjectName(QStringLiteral("detailSelected"));
    auto *sel = new QHBoxLayout(m_selected);
    sel->setContentsMargins(0, 0, 0, 0);
    sel->setSpacing(10);
    auto *iconFrame = new QWidget;
    iconFrame->setFixedSize(22, 22);
    auto *iconBox = new QHBoxLayout(iconFrame);
    iconBox->setContentsMargins(0, 0, 0, 0);
    m_icon = new StartupIcon(StartupItem(), QImage());
    iconBox->addWidget(m_icon, 0, Qt::AlignCenter);
    sel->addWidget(iconFrame);
    auto *lines = new QVBoxLayout;
    lines->setSpacing(1);
    auto *top = new QHBoxLayout;
    top->setSpacing(6);
    m_name = new KitLabel;
    m_name->setObjectName(QStringLiteral("detailName"));
    m_name->points(12, QFont::Medium).singleLine();
    m_name->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    top->addWidget(m_name);
    m_label = new KitLabel;
    m_label->setObjectName(QStringLiteral("detailLabel"));
    m_label->setFont(StartupTableModel::monoFont(10.5));
    m_label->tone(KitLabel::Tone::secondary).cutInMiddle();
    m_label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    top->addWidget(m_label, 1);
    lines->addLayout(top);
    m_detail = new KitLabel;
    m_detail->setObjectName(QStringLiteral("detailLine"));
    m_detail->points(10.5).tone(KitLabel::Tone::secondary).singleLine();
    lines->addWidget(m_detail);
    sel->addLayout(lines, 1);
    sel->addSpacing(8);
    m_busy = new QProgressBar;
    m_busy->setObjectName(QStringLiteral("detailBusy"));
    m_busy->setRange(0, 0);
    m_busy->setTextVisible(false);
    m_busy->setFixedSize(36, 6);
    sel->addWidget(m_busy);
    m_reveal = new QToolButton;
    m_reveal->setObjectName(QStringLiteral("detailRevealPlist"));
    m_reveal->setAutoRaise(true);
    m_reveal->setToolTip(QStringLiteral("Dosyasını dosya yöneticisinde göster"));
    connect(m_reveal, &QToolButton::clicked, this, [this] {
        if (m_item && m_item->plistPath)
            m_workspace.activateFileViewerSelecting({*m_item->plistPath});
    });
    sel->addWidget(m_reveal);
    m_action = Buttons::standard(QString());
    m_action->setObjectName(QStringLiteral("detailAction"));
    connect(m_action, &QPushButton::clicked, this, &StartupDetailBar::act);
    sel->addWidget(m_action);
    h->addWidget(m_selected, 1);

    showItem(std::nullopt);
}

QString StartupDetailBar::hint(const StartupStore &store)
{
    const StartupStore::LegacyState &state = store.legacyState();
    switch (state.kind) {
    case StartupStore::LegacyState::loading:
        return QStringLiteral("Eski tip oturum öğeleri soruluyor…");
    case StartupStore::LegacyState::failed:
        return QStringLiteral("Eski tip oturum öğeleri okunamadı: ") + state.error;
    case StartupStore::LegacyState::notAsked:
    case StartupStore::LegacyState::loaded:
        break;
    }
    return hintText;
}

void StartupDetailBar::showItem(const std::optional<StartupItem> &item)
{
    m_item = item;
    m_empty->setVisible(!item);
    m_selected->setVisible(item.has_value());
    if (!item) {
        m_hint->setText(hint(m_store));
        return;
    }
    const bool busy = m_store.busy().contains(item->id());
    m_icon->set(*item, m_images.image(*item));
    m_name->setText(m_store.displayName(*item));
    m_label->setText(item->label);
    m_detail->setText(StartupRows::detailLine(*item));
    m_busy->setVisible(busy);
    m_reveal->setVisible(item->plistPath.has_value());
    m_reveal->setIcon(Symbols::icon(QStringLiteral("doc.text.magnifyingglass"), SystemColor::label(), 14));
    const StartupAction action = StartupRows::action(*item, m_store.canToggle(*item));
    m_action->setText(StartupRows::actionTitle(action, true));
    m_action->setToolTip(action == StartupAction::openSettings ? StartupRows::settingsHelp(*item, m_settings) : QString());
    m_action->setEnabled(action == StartupAction::openSettings || !busy);
    m_action->setVisible(action != StartupAction::openSettings ||
                         (m_settings.available() && StartupRows::settingsChangeIt(*item)));
}

void StartupDetailBar::act()
{
    if (!m_item)
        return;
    const StartupItem item = *m_item;
    switch (StartupRows::action(item, m_store.canToggle(item))) {
    case StartupAction::openSettings:
        StartupSettingsLink::open(m_settings, m_workspace);
        break;
    case StartupAction::enable:
        m_store.toggle(item, true);
        break;
    case StartupAction::disable:
        if (m_requestDisable)
            m_requestDisable(item);
        break;
    }
}
