#pragma once

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <QWidget>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

class QLabel;
class QVBoxLayout;

// What the panel reads of one item beyond its size: dates, owner, mode and flags. Tests
// replace the reader to pose as hidden, locked or read-only items.
class VolumeStore;
class Workspace;

struct PropertiesAttributes
{
    std::optional<QDateTime> created;
    std::optional<QDateTime> modified;
    std::optional<QDateTime> accessed;
    bool hidden = false;
    std::optional<bool> writable;
    bool immutable = false;
    std::optional<QString> owner;
    std::optional<QString> group;
    std::optional<int> mode;
    QString typeDescription;
};

// The totals of one properties panel, counted off the main thread; the walk never follows
// links, and a closed panel's walk stops at its next item.
class PropertiesModel : public QObject
{
    Q_OBJECT

public:
    static constexpr double publishInterval = 0.25;

    explicit PropertiesModel(QList<QUrl> urls, QObject *parent = nullptr);

    const QList<QUrl> &urls() const { return m_urls; }
    qint64 size() const { return m_size; }
    int files() const { return m_files; }
    int folders() const { return m_folders; }
    bool isComputing() const { return m_computing; }

    void start();
    void cancel();
    bool isCancelled() const;

    using Reader = std::function<std::optional<PropertiesAttributes>(const QString &path)>;
    static std::optional<PropertiesAttributes> readAttributes(const QString &path);
    static void setReader(Reader reader); // nullptr restores the real one
    static std::optional<PropertiesAttributes> attributes(const QString &path);

Q_SIGNALS:
    void changed();

private:
    struct Shared
    {
        std::mutex lock;
        bool cancelled = false;
    };
    static void computeTotals(QList<QUrl> urls, QPointer<PropertiesModel> model,
                              std::shared_ptr<Shared> shared);
    void publish(qint64 size, int files, int folders, bool final);

    QList<QUrl> m_urls;
    qint64 m_size = 0;
    int m_files = 0;
    int m_folders = 0;
    bool m_computing = false;
    std::shared_ptr<Shared> m_shared = std::make_shared<Shared>();
};

// The content of a properties panel, rebuilt on every change of its model.
class PropertiesView : public QWidget
{
    Q_OBJECT

public:
    // The root folder is named from `volumes`; icons come from `workspace`.
    PropertiesView(PropertiesModel *model, const VolumeStore &volumes, const Workspace &workspace,
                   QWidget *parent = nullptr);

    // The label and value of every grid row, in order ("—" rows are dividers).
    QList<std::pair<QString, QString>> rows() const { return m_rows; }
    QString name() const;
    QString kind() const;
    static QString longDate(const QDateTime &when);

private:
    void rebuild();

    PropertiesModel *m_model;
    const VolumeStore &m_volumes;
    const Workspace &m_workspace;
    QWidget *m_body = nullptr;
    QLabel *m_name = nullptr;
    QLabel *m_kind = nullptr;
    QLabel *m_icon = nullptr;
    QList<std::pair<QString, QString>> m_rows;
};

// One floating properties panel; every call opens a new one, kept alive until it closes.
class PropertiesWindow : public QWidget
{
    Q_OBJECT

public:
    static void show(const QList<QUrl> &urls, const VolumeStore &volumes, const Workspace &workspace);
    // A copy: closing a window removes it from the list being walked.
    static QList<PropertiesWindow *> open();
    static QString title(const QList<QUrl> &urls, const VolumeStore &volumes);

    PropertiesModel *model() const { return m_model; }
    PropertiesView *view() const { return m_view; }

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    PropertiesWindow(const QList<QUrl> &urls, const VolumeStore &volumes, const Workspace &workspace);

    PropertiesModel *m_model;
    PropertiesView *m_view;
};
