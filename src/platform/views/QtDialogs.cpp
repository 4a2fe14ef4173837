#include "platform/views/QtDialogs.h"

#include "platform/IconTheme.h"
#include "platform/Workspace.h"

#include <QAbstractFileIconProvider>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QPixmap>

#include <QApplication>
#include <QGuiApplication>
#include <QCheckBox>
#include <QIcon>
#include <QDir>
#include <QFileDialog>
#include <QGridLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>

#include <algorithm>

namespace {

// The chooser's icons through the icon theme's one reader: Qt's own provider has the theme's
// files opened as they are, and a FIFO under an icon's name would hold the chooser for good. The
// same names Qt asks for, and a file's as the file lists have it.
class QdFileIcons final : public QAbstractFileIconProvider
{
public:
    explicit QdFileIcons(const Workspace &workspace) : m_workspace(workspace) {}

    QIcon icon(IconType type) const override
    {
        switch (type) {
        case Computer:
            return IconTheme::icon(QStringLiteral("computer"));
        case Desktop:
            return IconTheme::icon(QStringLiteral("user-desktop"));
        case Trashcan:
            return IconTheme::icon(QStringLiteral("user-trash"));
        case Network:
            return IconTheme::icon(QStringLiteral("network-workgroup"));
        case Drive:
            return IconTheme::icon(QStringLiteral("drive-harddisk"));
        case Folder:
            return m_workspace.drawnIconForFolder();
        case File:
            break;
        }
        return IconTheme::icon(QStringLiteral("text-x-generic"));
    }

    QIcon icon(const QFileInfo &info) const override
    {
        if (info.isRoot())
            return icon(Drive);
        if (info.isDir())
            return icon(Folder);
        return m_workspace.drawnIconForFile(info.filePath());
    }

private:
    const Workspace &m_workspace;
};

QString qdRgba(const QColor &c)
{
    return QStringLiteral("rgba(%1,%2,%3,%4)").arg(c.red()).arg(c.green()).arg(c.blue()).arg(c.alpha());
}

// Rounded buttons in the window's colours, the default one filled with the accent, so Enter's
// answer is plain to see; the desktop style draws them all alike.
void qdStyleButtons(QMessageBox &box, const QList<QAbstractButton *> &buttons)
{
    const QPalette palette = box.palette();
    const QColor accent = palette.color(QPalette::Highlight);
    QColor border = palette.color(QPalette::ButtonText);
    border.setAlphaF(0.16);
    QColor pressed = palette.color(QPalette::ButtonText);
    pressed.setAlphaF(0.08);
    const QString common = QStringLiteral("border-radius: 6px; padding: 4px 14px; min-width: 64px;");
    const QString prominent =
        QStringLiteral("QPushButton { background: %1; color: %2; border: 1px solid %1; %3 }"
                       "QPushButton:pressed { background: %4; border-color: %4; }")
            .arg(qdRgba(accent), qdRgba(palette.color(QPalette::HighlightedText)), common, qdRgba(accent.darker(112)));
    const QString standard = QStringLiteral("QPushButton { background: %1; color: %2; border: 1px solid %3; %4 }"
                                            "QPushButton:pressed { background: %5; }")
                                 .arg(qdRgba(palette.color(QPalette::Button)),
                                      qdRgba(palette.color(QPalette::ButtonText)), qdRgba(border), common,
                                      qdRgba(pressed));
    for (QAbstractButton *button : buttons) {
        const bool isDefault = button == box.defaultButton();
        button->setStyleSheet(isDefault ? prominent : standard);
        button->setProperty("kitStyle", isDefault ? QStringLiteral("prominent") : QStringLiteral("standard"));
        // The box was laid out for the style's narrower buttons: each keeps room for its title.
        button->ensurePolished();
        button->setMinimumWidth(button->sizeHint().width());
    }
}

// The message is the alert's heading, bold; Qt wraps it at words when it is long. The
// informative text is given room for its longest line (up to a width at which Qt would start
// breaking inside words), so it wraps only where a line is very long.
void qdLayOutTexts(QMessageBox &box)
{
    if (auto *title = box.findChild<QLabel *>(QStringLiteral("qt_msgbox_label"))) {
        QFont bold = title->font();
        bold.setBold(true);
        title->setFont(bold);
    }
    auto *informative = box.findChild<QLabel *>(QStringLiteral("qt_msgbox_informativelabel"));
    if (!informative || informative->text().isEmpty())
        return;
    const QScreen *screen = box.screen();
    const int screenWidth = screen ? screen->availableGeometry().width() : 1280;
    // Qt's own bound (wider, it breaks anywhere), less the icon's column and the margins.
    const int bound = screenWidth <= 1024 ? screenWidth : std::min(screenWidth - 480, 1000);
    const int most = std::max(240, std::min(520, bound - 140));
    int widest = 0;
    for (const QString &line : informative->text().split(QLatin1Char('\n')))
        widest = std::max(widest, informative->fontMetrics().horizontalAdvance(line) + 2);
    informative->setMinimumWidth(std::min(widest, most));
}

} // namespace

int QtDialogs::runAlert(const Alert &alert)
{
    return runAlertWithCheckBox(alert).button;
}

Dialogs::AlertResult QtDialogs::runAlertWithCheckBox(const Alert &alert)
{
    const ModalScope modal;
    // A sheet is a window-modal child of a visible window that shows no other dialog.
    QWidget *owner = qobject_cast<QWidget *>(alert.window);
    if (!owner && alert.sheetOnKeyWindow)
        owner = QApplication::activeWindow();
    const bool sheet = owner && owner->isVisible() && !QApplication::activeModalWidget();
    QMessageBox box(sheet ? owner->window() : nullptr);
    if (sheet)
        box.setWindowModality(Qt::WindowModal);
    QCheckBox *check = nullptr;
    if (!alert.checkBoxTitle.isEmpty()) {
        check = new QCheckBox(alert.checkBoxTitle, &box);
        box.setCheckBox(check);
    }
    // The heading is in the box; the window's title bar, which the window manager cuts to its
    // own width, names the application.
    box.setWindowTitle(QGuiApplication::applicationDisplayName());
    box.setText(alert.messageText);
    box.setInformativeText(alert.informativeText);
    switch (alert.style) {
    case AlertStyle::informational:
        box.setIcon(QMessageBox::Information);
        break;
    case AlertStyle::critical:
        box.setIcon(QMessageBox::Critical);
        break;
    case AlertStyle::warning:
        box.setIcon(QMessageBox::Warning);
        break;
    }
    const QStringList titles = alert.buttons.isEmpty() ? QStringList{QStringLiteral("Tamam")} : alert.buttons;
    // Escape and the window's close give the close answer; with none, they give nothing (Qt
    // would otherwise take a reject button of its own choosing).
    const int closeIndex = closeAnswer(alert);
    QList<QAbstractButton *> buttons;
    // One role for all, so the buttons stand in the alert's order (Qt would sort them by role);
    // the default and the close answer are set below.
    for (qsizetype i = 0; i < titles.size(); ++i)
        buttons.append(box.addButton(titles.at(i), QMessageBox::ActionRole));
    box.setDefaultButton(static_cast<QPushButton *>(buttons.first()));
    if (closeIndex >= 0)
        box.setEscapeButton(buttons.at(closeIndex));
    qdStyleButtons(box, buttons);
    qdLayOutTexts(box);
    QPixmap picture;
    if (!alert.iconFile.isEmpty()) {
        picture = m_workspace.drawnIconForFile(alert.iconFile).pixmap(64, 64);
        // Without a Qt icon theme set, straight from the installed theme's files.
        if (picture.isNull()) {
            const QMimeType type = QMimeDatabase().mimeTypeForFile(alert.iconFile);
            const bool folder = QFileInfo(alert.iconFile).isDir();
            for (const QString &name : {folder ? QStringLiteral("folder") : type.iconName(), type.genericIconName(),
                                        QStringLiteral("text-x-generic")})
                if (picture.isNull() && !name.isEmpty())
                    picture = QPixmap::fromImage(IconTheme::image(name, 64));
        }
    }
    if (picture.isNull() && !alert.icon.isEmpty())
        picture = QPixmap::fromImage(IconTheme::image(alert.icon, 64));
    if (!picture.isNull())
        box.setIconPixmap(picture);
    box.exec();
    const qsizetype index = buttons.indexOf(box.clickedButton());
    return {index < 0 ? closeIndex : static_cast<int>(index),
            check && check->isChecked()};
}

std::optional<QStringList> QtDialogs::runOpenPanel(const OpenPanel &panel)
{
    const ModalScope modal;
    QdFileIcons icons(m_workspace);
    QFileDialog dialog;
    dialog.setIconProvider(&icons);
    dialog.setWindowTitle(panel.title.isEmpty() ? panel.message : panel.title);
    if (!panel.prompt.isEmpty())
        dialog.setLabelText(QFileDialog::Accept, panel.prompt);
    if (!panel.message.isEmpty()) {
        // Only Qt's own dialog can carry the line: it goes under the list, across the width.
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        if (auto *grid = qobject_cast<QGridLayout *>(dialog.layout())) {
            auto *line = new QLabel(panel.message, &dialog);
            line->setTextFormat(Qt::PlainText);
            line->setWordWrap(true);
            grid->addWidget(line, grid->rowCount(), 0, 1, grid->columnCount());
        }
    }
    dialog.setDirectory(QDir(panel.directory.isEmpty() ? QDir::homePath() : panel.directory));
    // Application bundles are folders here, so choosing one means choosing a folder named *.app.
    const bool applications = panel.allowedContentTypes.contains(QStringLiteral("public.application"));
    if (applications || (panel.canChooseDirectories && !panel.canChooseFiles)) {
        dialog.setFileMode(QFileDialog::Directory);
        dialog.setOption(QFileDialog::ShowDirsOnly, !applications);
    } else {
        dialog.setFileMode(panel.allowsMultipleSelection ? QFileDialog::ExistingFiles
                                                         : QFileDialog::ExistingFile);
    }
    if (applications)
        dialog.setNameFilter(QStringLiteral("*.app"));
    if (panel.showsHiddenFiles)
        dialog.setFilter(dialog.filter() | QDir::Hidden);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    QStringList chosen = dialog.selectedFiles();
    if (applications) {
        chosen.removeIf([](const QString &p) { return !p.endsWith(QStringLiteral(".app")); });
        if (chosen.isEmpty())
            return std::nullopt;
    }
    if (!panel.allowsMultipleSelection && chosen.size() > 1)
        chosen = chosen.mid(0, 1);
    return chosen;
}

std::optional<QString> QtDialogs::runSavePanel(const SavePanel &panel)
{
    const ModalScope modal;
    QdFileIcons icons(m_workspace);
    QFileDialog dialog;
    dialog.setIconProvider(&icons);
    dialog.setWindowTitle(panel.title);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setDirectory(QDir(panel.directory.isEmpty() ? QDir::homePath() : panel.directory));
    dialog.selectFile(panel.proposedName);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return dialog.selectedFiles().first();
}

std::optional<QStringList> QtDialogs::runApplicationPanel(const ApplicationPanel &panel)
{
    if (!m_chooser)
        return std::nullopt;
    const ModalScope modal;
    return m_chooser(panel);
}
