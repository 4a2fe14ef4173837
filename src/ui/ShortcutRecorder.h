#pragma once

#include "platform/KeyDownMonitor.h"

#include <QAbstractButton>
#include <QPointer>
#include <QWidget>
#include <optional>

class KeyCaps;
class QToolButton;
class RecorderField;
class ShortcutStore;

// Changes one global shortcut: shows it as key caps, captures the next valid combination when
// clicked, and offers a way back to the default. While it captures, every global hot key is
// paused, so a combination that is already a hot key reaches the recorder.
class ShortcutRecorder : public QWidget
{
    Q_OBJECT

public:
    enum class Label
    {
        capturing,
        empty,
        caps
    };

    ShortcutRecorder(const QString &id, ShortcutStore &store, bool small = false, QWidget *parent = nullptr);
    ~ShortcutRecorder() override;

    void startRecording();
    void stopRecording();

    bool isRecording() const { return m_recording; }
    std::optional<QString> hint() const { return m_hint; }
    Label label() const;
    QString labelText() const; // the capturing or empty text; "" while caps are shown
    KeyCaps *caps() const;
    QToolButton *resetButton() const { return m_reset; }
    RecorderField *field() const { return m_field; }

    // The key-down monitor's handler; consumes every key while capturing.
    bool handleKey(const KeyDownEvent &event);

    static inline const QString promptText = QStringLiteral("Tuşlara basın…");
    static inline const QString emptyText = QStringLiteral("Kısayol ekle");
    static QString hintText();

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void refresh();

    QString m_id;
    QPointer<ShortcutStore> m_store;
    bool m_small;
    bool m_recording = false;
    std::optional<KeyDownMonitor::Token> m_monitor;
    std::optional<QString> m_hint;
    RecorderField *m_field;
    QToolButton *m_reset;
};

// The recorder's main button: a capture field, a dashed "add" field, or the key caps.
class RecorderField : public QAbstractButton
{
    Q_OBJECT

public:
    RecorderField(bool small, QWidget *parent = nullptr);

    void showText(const QString &text, bool capturing);
    void showCaps(const QStringList &keys);
    bool showsCaps() const { return m_showCaps; }
    bool isCapturing() const { return m_capturing; }
    KeyCaps *caps() const { return m_caps; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    bool m_small;
    bool m_capturing = false;
    bool m_showCaps = false;
    KeyCaps *m_caps;
};
