#include "platform/views/QtDialogs.h"

#include "platform/IconTheme.h"
#include "platform/Workspace.h"

#include <QFileInfo>
#include <QMimeDatabase>
#include <QPixmap>

#include <QApplication>
#include <QCheckBox>
#include <QIcon>
#include <QDir>
#include <QFileDialog>
#include <QGridLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>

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
    box.setWindowTitle(alert.messageText);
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
    for (qsizetype i = 0; i < titles.size(); ++i) {
        // The first button is the default, as in the system's alerts.
        const QMessageBox::ButtonRole role = i == closeIndex ? QMessageBox::RejectRole
                                             : i == 0        ? QMessageBox::AcceptRole
                                                             : QMessageBox::ActionRole;
        buttons.append(box.addButton(titles.at(i), role));
    }
    box.setDefaultButton(static_cast<QPushButton *>(buttons.first()));
    if (closeIndex >= 0)
        box.setEscapeButton(buttons.at(closeIndex));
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
    if (picture.isNull() && !alert.icon.isEmpty() && QIcon::hasThemeIcon(alert.icon))
        picture = QIcon::fromTheme(alert.icon).pixmap(64, 64);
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
    QFileDialog dialog;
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
    QFileDialog dialog;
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
