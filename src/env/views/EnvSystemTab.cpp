#include "env/views/EnvSystemTab.h"

#include "env/EnvStore.h"
#include "env/views/EnvContent.h"
#include "env/views/SystemPathGroup.h"
#include "ui/Buttons.h"
#include "ui/KitLabel.h"
#include "ui/KitPaint.h"
#include "ui/Panel.h"
#include "ui/SettingRow.h"
#include "ui/Spacing.h"
#include "ui/Symbols.h"
#include "ui/SystemColor.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

EnvSystemTab::EnvSystemTab(EnvContent &page, QWidget *parent) : QWidget(parent), m_page(page)
{
    setObjectName(QStringLiteral("envSystemTab"));
    auto *stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(Spacing::m);

    auto *paths = new Panel(18, this);
    auto *head = new QWidget(paths);
    auto *headRow = new QHBoxLayout(head);
    headRow->setContentsMargins(0, 0, 0, 0);
    auto *titles = new QVBoxLayout;
    titles->setSpacing(2);
    auto *title = new QLabel(QStringLiteral("Sistem PATH'i"), head);
    QFont titleFont = title->font();
    titleFont.setPointSizeF(KitPaint::font(13).pointSizeF());
    titleFont.setWeight(QFont::DemiBold);
    title->setFont(titleFont);
    titles->addWidget(title);
    // The line wraps before the button gives up any of its title.
    auto *subtitle = new KitLabel(
        QStringLiteral("Bütün kullanıcılar için; giriş kabuğu bu dosyaları bu sırayla okur, her klasörü "
                       "ekleyen dosya başlıkta."),
        head);
    subtitle->setObjectName(QStringLiteral("envSystemDetail"));
    subtitle->points(11).tone(KitLabel::Tone::secondary).wrap();
    titles->addWidget(subtitle);
    headRow->addLayout(titles, 1);
    headRow->addSpacing(Spacing::s);
    auto *edit = Buttons::standard(QStringLiteral("Yönetici Olarak Düzenle…"), head);
    Buttons::setSymbol(edit, QStringLiteral("lock"), SystemColor::label(), 12);
    edit->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    edit->setObjectName(QStringLiteral("envSystemEdit"));
    connect(edit, &QPushButton::clicked, this, [this] { m_page.openSystemEditor(); });
    headRow->addWidget(edit);
    paths->addWidget(head);
    m_groupsHolder = new QWidget(paths);
    m_groups = new QVBoxLayout(m_groupsHolder);
    m_groups->setContentsMargins(0, 10, 0, 0);
    m_groups->setSpacing(10);
    paths->addWidget(m_groupsHolder);
    stack->addWidget(paths);

    auto *session = new Panel(18, this);
    auto *sessionTitle = new QLabel(QStringLiteral("Oturum (uygulamaların gördüğü)"), session);
    sessionTitle->setFont(titleFont);
    session->addWidget(sessionTitle);
    m_session = new QLabel(session);
    m_session->setObjectName(QStringLiteral("envSessionPath"));
    m_session->setFont(KitPaint::monospacedFont(11.5));
    m_session->setWordWrap(true);
    m_session->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_session->setMaximumHeight(m_session->fontMetrics().lineSpacing() * 2 + 2);
    m_session->setMaximumWidth(420);
    m_sessionRow = new SettingRow(QStringLiteral("PATH"), QString(), m_session, session);
    session->addWidget(m_sessionRow);
    stack->addWidget(session);
    stack->addStretch(1);

    connect(&m_page.store(), &EnvStore::changed, this, [this] { redraw(); });
    redraw();
}

void EnvSystemTab::redraw()
{
    const EnvStore &store = m_page.store();
    while (QLayoutItem *item = m_groups->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    // The login PATH in its order, one group for each run of folders that one file added.
    const QList<SystemPath::Entry> &login = store.loginPath();
    for (qsizetype i = 0; i < login.size();) {
        qsizetype end = i;
        QStringList folders;
        while (end < login.size() && login.at(end).source == login.at(i).source)
            folders.append(login.at(end++).folder);
        m_groups->addWidget(new SystemPathGroup(login.at(i).source, folders, store.homePath(),
                                                login.at(i).source == SystemPath::ownFile, m_groupsHolder));
        i = end;
    }
    // Nothing here builds PATH from these; shown where they exist.
    if (!store.systemPaths().isEmpty())
        m_groups->addWidget(new SystemPathGroup(QStringLiteral("/etc/paths"), store.systemPaths(),
                                                store.homePath(), false, m_groupsHolder));
    for (const EnvStore::PathsFile &file : store.pathsD())
        m_groups->addWidget(new SystemPathGroup(QStringLiteral("/etc/paths.d/") + file.file, file.entries,
                                                store.homePath(), false, m_groupsHolder));
    // A login shell that gets no PATH from any file: say so rather than leave a gap.
    if (m_groups->count() == 0) {
        auto *none = new KitLabel(QStringLiteral("Giriş yok"), m_groupsHolder);
        none->setObjectName(QStringLiteral("envSystemEmpty"));
        none->points(11).tone(KitLabel::Tone::secondary);
        m_groups->addWidget(none);
    }
    const QString path = store.sessionPath();
    m_session->setText(path.isEmpty() ? QStringLiteral("varsayılan") : path);
    QString detail = store.sessionManagerAnswered()
                         ? QStringLiteral("systemd kullanıcı yöneticisinin ortamı; ~/.config/environment.d "
                                          "dosyaları oturum açılınca okunur.")
                         : QStringLiteral("Kullanıcı yöneticisi yanıt vermedi: ~/.config/environment.d "
                                          "dosyalarının bir sonraki oturumda vereceği.");
    if (path.isEmpty())
        detail = QStringLiteral("Ayarlanmamış — uygulamalar oturumun varsayılan PATH'i ile açılır.");
    m_sessionRow->setDetail(detail);
}

QList<SystemPathGroup *> EnvSystemTab::groups() const
{
    return m_groupsHolder->findChildren<SystemPathGroup *>(QString(), Qt::FindDirectChildrenOnly);
}

QString EnvSystemTab::sessionText() const
{
    return m_session->text();
}

QString EnvSystemTab::sessionDetail() const
{
    return m_sessionRow->detail();
}
