#include "files/windows/ItemLauncher.h"

#include "files/engine/FileOps.h"
#include "files/windows/FilesServices.h"
#include "platform/AlertChoices.h"
#include "platform/Desktop.h"
#include "platform/Dispatch.h"
#include "platform/Workspace.h"

#include <QFileInfo>
#include <QPointer>
#include <QWidget>


namespace {

constexpr AlertChoice<ItemLauncher::LauncherAnswer> ilLauncherButtons[] = {
    {ItemLauncher::LauncherAnswer::cancel, "Vazgeç"},
    {ItemLauncher::LauncherAnswer::trustAndStart, "Güven ve Başlat"},
};
constexpr AlertChoice<ItemLauncher::ScriptAnswer> ilScriptButtons[] = {
    {ItemLauncher::ScriptAnswer::run, "Çalıştır"},
    {ItemLauncher::ScriptAnswer::runInTerminal, "Uçbirimde Çalıştır"},
    {ItemLauncher::ScriptAnswer::show, "Görüntüle"},
    {ItemLauncher::ScriptAnswer::cancel, "Vazgeç"},
};

QString ilQuoted(const QString &name)
{
    return QStringLiteral("“") + name + QStringLiteral("”");
}

} // namespace

Dialogs::Alert ItemLauncher::launcherAlert(const QString &name, bool recordable)
{
    Dialogs::Alert alert;
    alert.messageText = ilQuoted(name) + QStringLiteral(" güvenilir bir başlatıcı değil");
    alert.informativeText =
        recordable ? QStringLiteral("Bu uygulama başlatıcısı çalıştırılabilir olarak işaretlenmemiş. Güvenirseniz "
                                    "işaretlenip başlatılır; nereden geldiğini bilmiyorsanız başlatmayın.")
                   : QStringLiteral("Bu başlatıcıya duyulan güven kaydedilemez (izin saklamayan bir birimde ya da "
                                    "bir bağlantının ardında); her açılışta sorulur. Nereden geldiğini "
                                    "bilmiyorsanız başlatmayın.");
    // Escape and the window's close never start it.
    AlertChoices::setButtons(alert, ilLauncherButtons, LauncherAnswer::cancel);
    return alert;
}

ItemLauncher::LauncherAnswer ItemLauncher::launcherAnswer(int button)
{
    return AlertChoices::answerOf(ilLauncherButtons, button, LauncherAnswer::cancel);
}

Dialogs::Alert ItemLauncher::scriptAlert(const QString &name)
{
    Dialogs::Alert alert;
    alert.messageText = ilQuoted(name) + QStringLiteral(" çalıştırılabilir bir metin dosyası");
    alert.informativeText = QStringLiteral("Çalıştırılsın mı, yoksa içeriği mi gösterilsin?");
    AlertChoices::setButtons(alert, ilScriptButtons, ScriptAnswer::cancel);
    return alert;
}

ItemLauncher::ScriptAnswer ItemLauncher::scriptAnswer(int button)
{
    return AlertChoices::answerOf(ilScriptButtons, button, ScriptAnswer::cancel);
}

void ItemLauncher::launch(const FilesServices &services, const QString &path, bool throughLink, QWidget *window)
{
    Workspace &workspace = services.workspace;
    FileOps &fileOps = services.fileOps;
    const QPointer<QWidget> shownOn = window;
    const QString name = QFileInfo(path).fileName();
    const QString failedTitle = ilQuoted(name) + QStringLiteral(" açılamadı");
    // A start that fails is told, on this window while it is there.
    auto failed = [&fileOps, shownOn, failedTitle](const std::optional<QString> &error) {
        if (error)
            Dispatch::mainAsync([&fileOps, shownOn, failedTitle, text = *error] {
                fileOps.showError(text, failedTitle, shownOn);
            });
    };
    switch (const Workspace::LaunchKind kind = workspace.launchKind(path, throughLink)) {
    case Workspace::LaunchKind::launcher:
        workspace.open({}, path, failed);
        return;
    case Workspace::LaunchKind::untrustedLauncher:
    case Workspace::LaunchKind::unrecordedLauncher: {
        const bool recordable = kind == Workspace::LaunchKind::untrustedLauncher;
        Dialogs::Alert alert = launcherAlert(name, recordable);
        alert.window = window;
        if (launcherAnswer(services.dialogs.runAlert(alert)) != LauncherAnswer::trustAndStart)
            return;
        // Where the bit cannot record it, the answer holds for this start alone.
        if (recordable) {
            if (const std::optional<QString> error = Workspace::trustLauncher(path)) {
                failed(error);
                return;
            }
        }
        workspace.open({}, path, failed);
        return;
    }
    case Workspace::LaunchKind::program:
        failed(workspace.runExecutable(path, false));
        return;
    case Workspace::LaunchKind::script: {
        Dialogs::Alert alert = scriptAlert(name);
        alert.window = window;
        switch (scriptAnswer(services.dialogs.runAlert(alert))) {
        case ScriptAnswer::run:
            failed(workspace.runExecutable(path, false));
            return;
        case ScriptAnswer::runInTerminal:
            failed(workspace.runExecutable(path, true));
            return;
        case ScriptAnswer::show:
            break;
        case ScriptAnswer::cancel:
            return;
        }
        break;
    }
    case Workspace::LaunchKind::document:
        break;
    }
    if (const std::optional<QString> app = workspace.defaultApplication(path))
        workspace.open({path}, *app, failed);
    else
        services.desktop.beep();
}
