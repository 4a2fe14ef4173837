#include "UiFixture.h"
#include "platform/KeyCodes.h"
#include "ui/KeyCaps.h"
#include "ui/ShortcutRecorder.h"
#include "ui/ShortcutSettingRow.h"

#include <QToolButton>
#include <gtest/gtest.h>

namespace {

constexpr quint64 kCtrl = KeyDownEvent::controlFlag;
constexpr quint64 kOpt = KeyDownEvent::optionFlag;
constexpr quint64 kShift = KeyDownEvent::shiftFlag;
constexpr quint64 kCmd = KeyDownEvent::commandFlag;

KeyDownEvent recKey(quint32 code, quint64 flags = 0)
{
    KeyDownEvent e;
    e.keyCode = code;
    e.modifierFlags = flags;
    return e;
}

class RecorderTest : public UiTest
{
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        makeState();
        store->setApplyHook([this] { ++applies; });
    }
    int applies = 0;
};

TEST_F(RecorderTest, RecordsAComboAndShowsItsCaps)
{
    ShortcutRecorder rec(QStringLiteral("files.open"), *store);
    rec.show();
    EXPECT_EQ(rec.label(), ShortcutRecorder::Label::caps);
    EXPECT_EQ(rec.caps()->keys(),
              (QStringList{QStringLiteral("Alt"), QStringLiteral("Super"), QStringLiteral("E")}));
    EXPECT_TRUE(rec.resetButton()->isHidden());

    rec.startRecording();
    EXPECT_TRUE(rec.isRecording());
    EXPECT_TRUE(store->recording());
    EXPECT_TRUE(hotKeys->isPaused());
    EXPECT_EQ(rec.labelText(), QStringLiteral("Tuşlara basın…"));
    EXPECT_TRUE(rec.resetButton()->isHidden());

    // Control-Option-K, through the application's key-down monitors.
    EXPECT_TRUE(KeyDownMonitor::dispatch(recKey(KeyCode::k, kCtrl | kOpt)));
    EXPECT_FALSE(rec.isRecording());
    EXPECT_FALSE(store->recording());
    EXPECT_FALSE(hotKeys->isPaused());
    EXPECT_EQ(store->shortcut(QStringLiteral("files.open")),
              Shortcut(KeyCode::k, Shortcut::controlMask | Shortcut::optionMask));
    EXPECT_EQ(rec.caps()->keys(),
              (QStringList{QStringLiteral("Ctrl"), QStringLiteral("Alt"), QStringLiteral("K")}));
    EXPECT_FALSE(rec.resetButton()->isHidden());
    EXPECT_EQ(KeyDownMonitor::count(), 0);

    // Back to the default: the entry goes and so does the button.
    rec.resetButton()->click();
    EXPECT_FALSE(store->custom().contains(QStringLiteral("files.open")));
    EXPECT_TRUE(rec.resetButton()->isHidden());
}

TEST_F(RecorderTest, UnrecordableKeysAnswerWithTheHint)
{
    ShortcutRecorder rec(QStringLiteral("taskmgr.show"), *store);
    rec.show();
    rec.startRecording();
    const struct
    {
        quint32 code;
        quint64 flags;
    } refused[] = {
        {KeyCode::a, 0},
        {KeyCode::a, kShift},
        {KeyCode::escape, kShift}, // Shift-Escape is not a cancel
        {KeyCode::space, 0},
    };
    for (const auto &k : refused) {
        EXPECT_TRUE(KeyDownMonitor::dispatch(recKey(k.code, k.flags))) << k.code; // consumed all the same
        EXPECT_TRUE(rec.isRecording()) << k.code;
        EXPECT_EQ(rec.labelText(), QStringLiteral("Ctrl, Alt ya da Super ekleyin")) << k.code;
    }
    EXPECT_TRUE(store->custom().isEmpty());
    // F6 alone is a shortcut.
    KeyDownMonitor::dispatch(recKey(KeyCode::f6));
    EXPECT_FALSE(rec.isRecording());
    EXPECT_EQ(store->shortcut(QStringLiteral("taskmgr.show")), Shortcut(KeyCode::f6, 0));
    // The hint is gone at the next start.
    rec.startRecording();
    EXPECT_EQ(rec.labelText(), QStringLiteral("Tuşlara basın…"));
    rec.stopRecording();
}

TEST_F(RecorderTest, EscapeCancelsAndDeleteRemoves)
{
    ShortcutRecorder rec(QStringLiteral("files.open"), *store);
    rec.show();
    rec.startRecording();
    KeyDownMonitor::dispatch(recKey(KeyCode::escape));
    EXPECT_FALSE(rec.isRecording());
    EXPECT_TRUE(store->custom().isEmpty());
    EXPECT_EQ(applies, 0);

    rec.startRecording();
    KeyDownMonitor::dispatch(recKey(KeyCode::deleteKey));
    EXPECT_FALSE(rec.isRecording());
    EXPECT_EQ(store->shortcut(QStringLiteral("files.open")), std::nullopt);
    EXPECT_EQ(rec.label(), ShortcutRecorder::Label::empty);
    EXPECT_EQ(rec.labelText(), QStringLiteral("Kısayol ekle"));
    EXPECT_FALSE(rec.resetButton()->isHidden()); // the id has a default to return to
    EXPECT_EQ(applies, 1);

    // Forward delete removes too.
    store->set(std::nullopt, QStringLiteral("taskmgr.show"));
    ShortcutRecorder other(QStringLiteral("snap.leftHalf"), *store);
    other.startRecording();
    KeyDownMonitor::dispatch(recKey(KeyCode::forwardDelete));
    EXPECT_EQ(store->shortcut(QStringLiteral("snap.leftHalf")), std::nullopt);
}

TEST_F(RecorderTest, RecordingTheDefaultStoresNothing)
{
    ShortcutRecorder rec(QStringLiteral("files.open"), *store);
    rec.show();
    rec.startRecording();
    KeyDownMonitor::dispatch(recKey(KeyCode::e, kOpt | kCmd));
    EXPECT_FALSE(store->custom().contains(QStringLiteral("files.open")));
    EXPECT_TRUE(rec.resetButton()->isHidden());
}

TEST_F(RecorderTest, HidingOrDestroyingEndsCaptureAndResumesHotKeys)
{
    {
        ShortcutRecorder rec(QStringLiteral("files.open"), *store);
        rec.show();
        rec.startRecording();
        rec.hide();
        EXPECT_FALSE(rec.isRecording());
        EXPECT_FALSE(hotKeys->isPaused());
        rec.show();
        rec.startRecording();
    }
    EXPECT_FALSE(store->recording());
    EXPECT_FALSE(hotKeys->isPaused());
    EXPECT_EQ(KeyDownMonitor::count(), 0);
    // Keys no longer go anywhere once nobody records.
    EXPECT_FALSE(KeyDownMonitor::dispatch(recKey(KeyCode::k, kCtrl | kOpt)));
}

TEST_F(RecorderTest, ClickTogglesCapture)
{
    ShortcutRecorder rec(QStringLiteral("files.open"), *store, true);
    rec.show();
    rec.field()->click();
    EXPECT_TRUE(rec.isRecording());
    EXPECT_GE(rec.field()->sizeHint().height(), 20);
    EXPECT_EQ(rec.field()->toolTip(), QStringLiteral("Esc vazgeç · Backspace kaldır"));
    rec.field()->click();
    EXPECT_FALSE(rec.isRecording());
    EXPECT_EQ(rec.field()->toolTip(), QStringLiteral("Değiştirmek için tıklayın"));
}

TEST_F(RecorderTest, SettingRowShowsClashesInsteadOfItsDetail)
{
    ShortcutSettingRow row(QStringLiteral("snap.leftHalf"), QStringLiteral("Pencereyi sola yasla"), *store);
    EXPECT_EQ(row.title(), QStringLiteral("Kısayol"));
    EXPECT_EQ(row.detail(), QStringLiteral("Pencereyi sola yasla"));
    // ⌃⌥← for the file manager as well: it clashes with the left half.
    store->set(Shortcut(KeyCode::left, Shortcut::controlMask | Shortcut::optionMask), QStringLiteral("files.open"));
    EXPECT_EQ(row.detail(), QStringLiteral("Çakışma: Dosya Yöneticisi — yalnız biri çalışır."));
    store->set(std::nullopt, QStringLiteral("files.open"));
    EXPECT_EQ(row.detail(), QStringLiteral("Pencereyi sola yasla"));
    EXPECT_EQ(ShortcutSettingRow::detailFor({QStringLiteral("A"), QStringLiteral("Openbox")}, QStringLiteral("x")),
              QStringLiteral("Çakışma: A, Openbox — yalnız biri çalışır."));
}

// A key another program held when it was registered: showing it is when the user looks for it,
// so it is asked for again then (once for the whole page), and taken if its holder let go.
TEST_F(RecorderTest, ShowingARefusedKeyAsksForItAgain)
{
    registrar.takeByOtherApplication(KeyCode::e, Shortcut::optionMask | Shortcut::commandMask);
    QSet<QString> failed;
    store->registerShortcut(QStringLiteral("files.open"), 40, true, failed, [] {});
    store->setUnavailable(failed);
    ASSERT_EQ(store->unavailable(), QSet<QString>{QStringLiteral("files.open")});
    registrar.releaseByOtherApplication(KeyCode::e, Shortcut::optionMask | Shortcut::commandMask);
    scheduler.runPending();
    ASSERT_FALSE(store->unavailable().isEmpty()) << "nothing asked before the key was shown";

    QWidget page;
    new ShortcutRecorder(QStringLiteral("files.open"), *store, false, &page);
    new ShortcutSettingRow(QStringLiteral("files.open"), QStringLiteral("Dosya Yöneticisi"), *store, &page);
    page.show();
    scheduler.runPending();
    EXPECT_TRUE(store->unavailable().isEmpty());
    EXPECT_TRUE(hotKeys->isRegistered(40));
}

} // namespace
