#pragma once

#include "sdk/SdkInstall.h"
#include "sdk/SdkProbe.h"

#include <QWidget>
#include <optional>
#include <utility>

class Pasteboard;
class Dialogs;
class EnvStore;
class QScrollArea;
class QVBoxLayout;
class SdkStore;
class Workspace;

// The SDK versions, shown as a tab of the environment page: one card per language with its
// installs, the default chosen by clicking a row, what the login shell runs, version files,
// install hints and the source's own default command. Everything shown is read from the two
// stores on each redraw; every change goes through them.
class SdkPanel : public QWidget
{
    Q_OBJECT

public:
    // The answers of the question on overwriting a version file, by its buttons.
    enum class OverwriteAnswer
    {
        overwrite,
        cancel,
    };

    SdkPanel(EnvStore &env, SdkStore &store, Workspace &workspace, Dialogs &dialogs, Pasteboard &pasteboard,
             QWidget *parent = nullptr);

    EnvStore &env() const { return m_env; }
    SdkStore &store() const { return m_store; }

    // The chip beside a language's title.
    struct ActiveChip
    {
        enum class Kind
        {
            matched,   // green, the active install's version
            unmatched, // the shell's own version text, shortened
            missing    // "Uçbirimde yok"
        };
        Kind kind = Kind::missing;
        QString text;
        QString tooltip;

        bool operator==(const ActiveChip &) const = default;
    };
    // None until a probe has completed (and after the shell could not be started).
    static std::optional<ActiveChip> activeChip(const std::optional<SdkProbe::Result> &probe,
                                                SdkLanguage lang, const std::optional<SdkInstall> &active);
    // The row's vendor and source: "nvm", "Eclipse Adoptium · SDKMAN!", "Debian paketi · nodejs"
    // (a package's vendor is the distribution, which its source already names).
    static QString sourceChip(const SdkInstall &install, const QString &source);
    // "ruby 3.3.0 (…)" -> "3.3.0"; without digits in the chosen word, the first 24 characters.
    static QString shortVersion(const QString &text);

    // Asks for a folder and writes the install's version file there, asking first when a file
    // of that name is already in it.
    void pickFolder(const SdkInstall &install);
    // Puts a shown command on the pasteboard and says so; nothing is run.
    void copy(const QString &text);
    void reveal(const SdkInstall &install);
    // The install and folder of the overwrite question while it is up.
    const std::optional<std::pair<SdkInstall, QString>> &pendingFile() const { return m_pendingFile; }

    // Rebuilds at once (the stores' signals rebuild on the next turn of the event loop).
    void redraw();

protected:
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void scheduleRedraw();
    QWidget *buildBody();
    QWidget *buildHeader(QWidget *parent);

    EnvStore &m_env;
    SdkStore &m_store;
    Workspace &m_workspace;
    Dialogs &m_dialogs;
    Pasteboard &m_pasteboard;
    std::optional<std::pair<SdkInstall, QString>> m_pendingFile;
    QScrollArea *m_scroll = nullptr;
    QVBoxLayout *m_column;
    QWidget *m_body = nullptr;
    bool m_redrawQueued = false;
};
