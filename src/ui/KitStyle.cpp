#include "ui/KitStyle.h"

#include "platform/Compositor.h"
#include "platform/IconTheme.h"
#include "ui/ShapedWindow.h"

#include <QAction>
#include <QEvent>
#include <QGuiApplication>
#include <QIcon>
#include <QMenu>
#include <QPainter>
#include <QStyleFactory>
#include <QStyleOption>
#include <QWidget>

#include <array>

namespace {

bool ksIsTip(const QWidget *widget)
{
    return widget && widget->inherits("QTipLabel");
}

bool ksRounded(const QWidget *widget)
{
    return qobject_cast<const QMenu *>(widget) || ksIsTip(widget);
}

// The list a pop-up button opens: its list view paints up to the window's edges, so its corners
// are cut out of the window whether or not the display blends.
bool ksIsComboList(const QWidget *widget)
{
    return widget && widget->inherits("QComboBoxPrivateContainer");
}

int ksRadius(const QWidget *widget)
{
    return ksIsTip(widget) ? KitStyle::tipRadius : KitStyle::menuRadius;
}

// The outline of a rounded pop-up: filled with `fill`, edged faintly in the text colour.
void ksPanel(QPainter *painter, const QRect &rect, const QColor &fill, const QColor &text, int radius)
{
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    QColor edge = text;
    edge.setAlphaF(0.16);
    painter->setPen(QPen(edge, 1));
    painter->setBrush(fill);
    painter->drawRoundedRect(QRectF(rect).adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
    painter->restore();
}

// A standard picture Qt's style looks up in the icon theme: the names it draws from, in its order
// (with the shorter names the theme's rules fall back to), the names it only looks at on the way,
// and its own picture among its resources ("<builtIn><size>.png"), none for the message boxes.
struct KsStandard
{
    QStyle::StandardPixmap picture;
    const char *names; // separated by spaces
    const char *alsoLooked;
    const char *builtIn; // "up-"
    std::array<int, 3> sizes;
};

using Sp = QStyle::StandardPixmap;

constexpr std::array<int, 3> ksThree = {16, 32, 128};
constexpr std::array<int, 3> ksSmall = {16, 0, 0};
constexpr std::array<int, 3> ksTwo = {16, 32, 0};

const KsStandard ksStandards[] = {
    {Sp::SP_MessageBoxInformation, "dialog-information dialog", "messagebox_info", nullptr, {}},
    {Sp::SP_MessageBoxWarning, "dialog-warning dialog", "messagebox_warning", nullptr, {}},
    {Sp::SP_MessageBoxCritical, "dialog-error dialog", "messagebox_critical", nullptr, {}},
    {Sp::SP_MessageBoxQuestion, "dialog-question dialog", "help", nullptr, {}},
    {Sp::SP_DesktopIcon, "user-desktop user", nullptr, "desktop-", ksSmall},
    {Sp::SP_TrashIcon, "user-trash user", nullptr, "trash-", ksThree},
    {Sp::SP_ComputerIcon, "computer system", nullptr, "computer-", ksSmall},
    {Sp::SP_DriveFDIcon, "floppy_unmount", nullptr, "floppy-", ksSmall},
    {Sp::SP_DriveHDIcon, "drive-harddisk drive", nullptr, "harddrive-", ksSmall},
    {Sp::SP_DriveCDIcon, "media-optical media", nullptr, "cdr-", ksThree},
    {Sp::SP_DriveDVDIcon, "media-optical media", nullptr, "dvd-", ksThree},
    {Sp::SP_DirOpenIcon, "folder-open folder", nullptr, "diropen-", ksSmall},
    {Sp::SP_DirClosedIcon, "folder", nullptr, "dirclosed-", ksSmall},
    {Sp::SP_FileIcon, "text-x-generic text-x text", nullptr, "file-", ksThree},
    {Sp::SP_FileDialogToParent, "go-up go", nullptr, "up-", ksThree},
    {Sp::SP_FileDialogNewFolder, "folder-new folder", nullptr, "newdirectory-", ksThree},
    {Sp::SP_FileDialogDetailedView, "view-list-details view-list view", nullptr, "viewdetailed-", ksThree},
    {Sp::SP_FileDialogListView, "view-list-icons view-list view", nullptr, "viewlist-", ksThree},
    {Sp::SP_FileDialogBack, "go-previous go", nullptr, "left-", ksThree},
    {Sp::SP_DirIcon, "folder", nullptr, "dirclosed-", ksThree},
    {Sp::SP_DialogOkButton, "dialog-ok dialog", nullptr, "standardbutton-ok-", ksThree},
    {Sp::SP_DialogCancelButton, "dialog-cancel dialog process-stop process", nullptr, "standardbutton-cancel-", ksThree},
    {Sp::SP_DialogHelpButton, "help-contents help", nullptr, "standardbutton-help-", ksThree},
    {Sp::SP_DialogOpenButton, "folder-open folder", nullptr, "standardbutton-open-", ksThree},
    {Sp::SP_DialogSaveButton, "document-save document", nullptr, "standardbutton-save-", ksThree},
    {Sp::SP_DialogCloseButton, "window-close window", nullptr, "standardbutton-close-", ksThree},
    {Sp::SP_DialogApplyButton, "dialog-ok-apply dialog-ok dialog", nullptr, "standardbutton-apply-", ksThree},
    {Sp::SP_DialogResetButton, "edit-clear edit", nullptr, "standardbutton-clear-", ksThree},
    {Sp::SP_DialogDiscardButton, "edit-delete edit", nullptr, "standardbutton-delete-", ksThree},
    {Sp::SP_DialogYesButton, "dialog-ok dialog", nullptr, "standardbutton-yes-", ksThree},
    {Sp::SP_DialogNoButton, "dialog-cancel dialog process-stop process", nullptr, "standardbutton-no-", ksThree},
    {Sp::SP_ArrowUp, "go-up go", nullptr, "up-", ksThree},
    {Sp::SP_ArrowDown, "go-down go", nullptr, "down-", ksThree},
    {Sp::SP_ArrowLeft, "go-previous go", nullptr, "left-", ksThree},
    {Sp::SP_ArrowRight, "go-next go", nullptr, "right-", ksThree},
    {Sp::SP_ArrowBack, "go-previous go", nullptr, "left-", ksThree},
    {Sp::SP_ArrowForward, "go-next go", nullptr, "right-", ksThree},
    {Sp::SP_DirHomeIcon, "user-home user", nullptr, "dirclosed-", ksThree},
    {Sp::SP_CommandLink, "forward", nullptr, "right-", ksSmall},
    {Sp::SP_BrowserReload, "view-refresh view", nullptr, "refresh-", {24, 32, 0}},
    {Sp::SP_BrowserStop, "process-stop process", nullptr, "stop-", {24, 32, 0}},
    {Sp::SP_MediaPlay, "media-playback-start media-playback media", nullptr, "media-play-", ksTwo},
    {Sp::SP_MediaStop, "media-playback-stop media-playback media", nullptr, "media-stop-", ksTwo},
    {Sp::SP_MediaPause, "media-playback-pause media-playback media", nullptr, "media-pause-", ksTwo},
    {Sp::SP_MediaSkipForward, "media-skip-forward media-skip media", nullptr, "media-skip-forward-", ksTwo},
    {Sp::SP_MediaSkipBackward, "media-skip-backward media-skip media", nullptr, "media-skip-backward-", ksTwo},
    {Sp::SP_MediaSeekForward, "media-seek-forward media-seek media", nullptr, "media-seek-forward-", ksTwo},
    {Sp::SP_MediaSeekBackward, "media-seek-backward media-seek media", nullptr, "media-seek-backward-", ksTwo},
    {Sp::SP_MediaVolume, "audio-volume-medium audio-volume audio", nullptr, "media-volume-", ksSmall},
    {Sp::SP_MediaVolumeMuted, "audio-volume-muted audio-volume audio", nullptr, "media-volume-muted-", ksSmall},
    {Sp::SP_LineEditClearButton, "edit-clear-locationbar-rtl", nullptr, "cleartext-", ksSmall},
    {Sp::SP_DirLinkIcon, "emblem-symbolic-link emblem-symbolic emblem", nullptr, "dirlink-", ksSmall},
    {Sp::SP_FileLinkIcon, "emblem-symbolic-link emblem-symbolic emblem", nullptr, "filelink-", ksThree},
};

// Right to left, back points right and forward left; the clear button's arrow turns too.
const KsStandard ksRightToLeft[] = {
    {Sp::SP_FileDialogBack, "go-next go", nullptr, "left-", ksThree},
    {Sp::SP_ArrowBack, "go-next go", nullptr, "left-", ksThree},
    {Sp::SP_ArrowForward, "go-previous go", nullptr, "right-", ksThree},
    {Sp::SP_LineEditClearButton, "edit-clear-locationbar-ltr", nullptr, "cleartext-", ksSmall},
};

const KsStandard *ksStandard(QStyle::StandardPixmap picture, Qt::LayoutDirection direction)
{
    if (direction == Qt::RightToLeft)
        for (const KsStandard &standard : ksRightToLeft)
            if (standard.picture == picture)
                return &standard;
    for (const KsStandard &standard : ksStandards)
        if (standard.picture == picture)
            return &standard;
    return nullptr;
}

// Qt's own menus (a text field's Undo, Cut, Copy, Paste …) name their icons from the theme, and
// Qt's theme loader opens the file it finds as it is, once the menu is drawn: the same names
// through the icon theme's one reader, none where no theme has a picture.
void ksReadMenuIcons(QMenu *menu)
{
    for (QAction *action : menu->actions())
        if (const QString name = action->icon().name(); !name.isEmpty())
            action->setIcon(IconTheme::icon(name));
}

QStringList ksNames(const char *names)
{
    return names ? QString::fromLatin1(names).split(QLatin1Char(' ')) : QStringList();
}

} // namespace

KitStyle::KitStyle(Compositor *compositor)
    : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))), m_compositor(compositor)
{
}

void KitStyle::polish(QWidget *widget)
{
    QProxyStyle::polish(widget);
    if (auto *menu = qobject_cast<QMenu *>(widget))
        ksReadMenuIcons(menu);
    if (ksIsComboList(widget)) {
        widget->installEventFilter(this);
        return;
    }
    if (!ksRounded(widget))
        return;
    // Blended, the corners are see-through; on a plain X server they are cut out of the window.
    if (ShapedWindow::translucencyBlended(m_compositor))
        widget->setAttribute(Qt::WA_TranslucentBackground);
    else
        widget->installEventFilter(this);
}

void KitStyle::unpolish(QWidget *widget)
{
    if (ksRounded(widget) || ksIsComboList(widget))
        widget->removeEventFilter(this);
    QProxyStyle::unpolish(widget);
}

bool KitStyle::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Resize || event->type() == QEvent::Show)
        if (auto *widget = qobject_cast<QWidget *>(watched); widget && (ksRounded(widget) || ksIsComboList(widget)))
            ShapedWindow::setRoundedMask(widget, widget->rect(), ksRadius(widget), true);
    return QProxyStyle::eventFilter(watched, event);
}

int KitStyle::pixelMetric(PixelMetric metric, const QStyleOption *option, const QWidget *widget) const
{
    switch (metric) {
    case PM_MenuPanelWidth:
        return 1;
    case PM_MenuVMargin:
    case PM_MenuHMargin:
        // The rows keep clear of the rounded corners.
        return 4;
    default:
        return QProxyStyle::pixelMetric(metric, option, widget);
    }
}

void KitStyle::drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
                             const QWidget *widget) const
{
    switch (element) {
    case PE_PanelMenu:
        // The desktop style's own menu ground, which its rows are drawn on.
        ksPanel(painter, option->rect, option->palette.color(QPalette::Base).lighter(108),
                option->palette.color(QPalette::Text), menuRadius);
        return;
    case PE_FrameMenu:
        return; // the panel has drawn its edge
    case PE_PanelTipLabel:
        ksPanel(painter, option->rect, option->palette.color(QPalette::ToolTipBase),
                option->palette.color(QPalette::ToolTipText), tipRadius);
        return;
    default:
        QProxyStyle::drawPrimitive(element, option, painter, widget);
    }
}

void KitStyle::drawControl(ControlElement element, const QStyleOption *option, QPainter *painter,
                           const QWidget *widget) const
{
    // Around the rows lies the panel already drawn; filling it square would undo the corners.
    if (element == CE_MenuEmptyArea)
        return;
    QProxyStyle::drawControl(element, option, painter, widget);
}

QIcon KitStyle::standardIcon(StandardPixmap standardIcon, const QStyleOption *option, const QWidget *widget) const
{
    const Qt::LayoutDirection direction = option ? option->direction : QGuiApplication::layoutDirection();
    const KsStandard *standard = ksStandard(standardIcon, direction);
    // Pictures Qt draws without asking the theme are its own.
    if (!standard)
        return QProxyStyle::standardIcon(standardIcon, option, widget);
    const QStringList names = ksNames(standard->names);
    if (QIcon themed = IconTheme::firstIcon(names); !themed.isNull())
        return themed;
    if (standard->builtIn)
        return builtInIcon(standardIcon, direction);
    // The message boxes' pictures Qt keeps in its code, behind its own theme lookup: it is let
    // look only where it meets no file at all.
    if (!IconTheme::qtLoaderMeetsAFile(names + ksNames(standard->alsoLooked)))
        return QProxyStyle::standardIcon(standardIcon, option, widget);
    return {};
}

QIcon KitStyle::builtInIcon(StandardPixmap standardIcon, Qt::LayoutDirection direction)
{
    const KsStandard *standard = ksStandard(standardIcon, direction);
    if (!standard || !standard->builtIn)
        return {};
    const auto file = [](const char *base, int size) {
        return QStringLiteral(":/qt-project.org/styles/commonstyle/images/%1%2.png").arg(QLatin1String(base)).arg(size);
    };
    QIcon icon;
    for (const int size : standard->sizes)
        if (size > 0)
            icon.addFile(file(standard->builtIn, size), QSize(size, size));
    // A folder shows open when its item is.
    if (standardIcon == SP_DirIcon || standardIcon == SP_DirHomeIcon)
        for (const int size : standard->sizes)
            icon.addFile(file("diropen-", size), QSize(size, size), QIcon::Normal, QIcon::On);
    return icon;
}
