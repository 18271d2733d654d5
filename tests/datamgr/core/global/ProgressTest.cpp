/*
 * Tests a progress bar on two levels: the module functions, which share one current bar, and the
 * VeltPbr object driven directly. ShowProgress makes the bar, or keeps the one already up; the
 * step functions move it and CloseProgress removes it, so the order of calls decides the outcome.
 * Value and the position of the control are checked apart, because the two can differ. A missing
 * control is an error with its own number and text, raised as VbError on the first level and
 * returned as a result code with error info on the second.
 */
#include "datamgr/com/VeltPbr.h"
#include "datamgr/core/global/Global.h"
#include "datamgr/core/global/ProgressBarControl.h"
#include "datamgr/core/global/WindowHandles.h"
#include "datamgr/core/global/frmProgress.h"
#include "platform/com/ComPtr.h"
#include "platform/com/ErrorInfo.h"
#include "shared/WindowMessages.h"

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>

using namespace velt::mgr;

namespace velt::mgr::test {
namespace {

// The current bar is module state that outlives a test body, so it is reset on both sides of each
// test. The test that closes and steps without a bar relies on this clean start.
class ProgressTest : public ::testing::Test {
protected:
    void SetUp() override { resetModuleState(); }
    void TearDown() override {
        // A test may end with its bar still up, and the window that held it, a local of the test
        // body, is already destroyed here. CloseProgress would not do in its place: it raises an
        // error when the bar has no control.
        discardProgress();
        resetModuleState();
    }

    // A window whose outer rectangle (frame included) measures width by
    // height pixels.
    static std::unique_ptr<QWidget> outerSized(int width, int height) {
        auto w = std::make_unique<QWidget>();
        w->setGeometry(100, 100, width, height);
        w->show();
        // setGeometry sets the inner area, and the frame is measured after show(), once the window
        // has one. If it adds 8 by 30 pixels, a window asked for as 1000 by 600 gets an inner area
        // of 992 by 570.
        const QSize frame = w->frameGeometry().size() - w->geometry().size();
        w->resize(width - frame.width(), height - frame.height());
        EXPECT_EQ(w->frameGeometry().size(), QSize(width, height));
        return w;
    }
    // The object name is all that sets this window apart from one made by outerSized.
    // ShowProgress(-1) puts its bar in it.
    static std::unique_ptr<QWidget> mainWindow(int width, int height) {
        auto w = outerSized(width, height);
        w->setObjectName(QString::fromLatin1(velt::kMainWindowClass));
        return w;
    }

    // Call this only after ShowProgress. The current bar is looked up afresh at each call, so a
    // bar made after discardProgress is seen too.
    static ProgressBarControl& bar() {
        ProgressBarControl* b = currentProgressBar();
        EXPECT_NE(b, nullptr);
        return *b;
    }
    static std::int32_t value() { return bar().get_Value(); }
};

TEST_F(ProgressTest, BarSitsAtTheCentreOfTheMainWindow) {
    auto main = mainWindow(1000, 600);
    ShowProgress(-1);
    QWidget* w = bar().barWidget();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->parentWidget(), main.get());
    // (1000 - 400) / 2 = 300 and (600 - 30) / 2 = 285, both from the outer size of the window.
    EXPECT_EQ(w->geometry(), QRect(300, 285, 400, 30));
    const auto s = bar().controlState();
    EXPECT_EQ(s.rangeMin, 0);
    EXPECT_EQ(s.rangeMax, 1000);
    EXPECT_EQ(s.position, 100);
    EXPECT_EQ(value(), 100);

    // A second ShowProgress reuses the bar unchanged.
    ProgressBarControl* first = currentProgressBar();
    // The dialog's handle has no effect here: a bar is already up, so it stays in the main window.
    auto dialog = std::make_unique<QWidget>();
    dialog->setGeometry(0, 0, 500, 300);
    ShowProgress(windowHandleOf(dialog.get()));
    EXPECT_EQ(currentProgressBar(), first);
    EXPECT_EQ(bar().barWidget()->parentWidget(), main.get());
}

TEST_F(ProgressTest, BarOverADialog) {
    // Odd sizes make both offsets end in a half. Cutting off would give 135 for the second and
    // rounding up 51 for the first, so just one way of rounding passes both.
    auto dialog = outerSized(501, 301);
    ShowProgress(windowHandleOf(dialog.get()));
    QWidget* w = bar().barWidget();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->parentWidget(), dialog.get());
    // (501 - 400) / 2 = 50.5 and (301 - 30) / 2 = 135.5 round to even.
    EXPECT_EQ(w->pos(), QPoint(50, 136));
}

TEST_F(ProgressTest, StepsWrapBetween200And800) {
    auto main = mainWindow(1000, 600);
    ShowProgress(-1);
    // The bar starts at 100. A step is taken while 900 minus the new value is greater than 0: from
    // 700 it gives 800 and 100 is left, but from 800 it would give 900 and leave 0, so the next
    // step restarts at 200.
    for (int expected = 200; expected <= 800; expected += 100) {
        StepProgress();
        EXPECT_EQ(value(), expected);
        EXPECT_EQ(bar().controlState().position, expected);
    }
    StepProgress();
    EXPECT_EQ(value(), 200);
    EXPECT_EQ(bar().controlState().position, 200);
}

TEST_F(ProgressTest, StepByRestartsOrAdvances) {
    auto main = mainWindow(1000, 600);
    ShowProgress(-1);
    StepProgressBy(850);  // 900 - 950 is not greater than 0
    EXPECT_EQ(value(), 200);
    // The bar must start at 100 again: from 200 a step of 750 would reach 950 and restart. From
    // 100 it reaches 850, and 900 - 850 = 50 lets it advance.
    discardProgress();
    ShowProgress(-1);
    StepProgressBy(750);
    EXPECT_EQ(value(), 850);
}

TEST_F(ProgressTest, CloseRemovesTheBarAndWithoutABarNothingHappens) {
    // Having no bar is not an error, unlike having a bar whose control is missing. None of the
    // three calls creates one either.
    EXPECT_NO_THROW(CloseProgress());
    EXPECT_NO_THROW(StepProgress());
    EXPECT_NO_THROW(StepProgressBy(10));
    EXPECT_EQ(currentProgressBar(), nullptr);

    auto main = mainWindow(1000, 600);
    ShowProgress(-1);
    // QPointer turns null when its widget is deleted. No event loop runs between CloseProgress and
    // the check, so the widget has to be deleted at once and not by deleteLater.
    QPointer<QWidget> w = bar().barWidget();
    CloseProgress();
    EXPECT_EQ(currentProgressBar(), nullptr);
    EXPECT_TRUE(w.isNull());
    EXPECT_TRUE(main->findChildren<QWidget*>().isEmpty());
}

TEST_F(ProgressTest, WithoutTheMainWindowTheBarHasAWindowOfItsOwn) {
    ShowProgress(-1);
    QWidget* w = bar().barWidget();
    ASSERT_NE(w, nullptr);
    QWidget* window = w->window();
    // window() returns the widget itself when it is top-level, so this shows that the bar is a
    // child inside a separate window. CloseProgress must delete that window as well.
    EXPECT_NE(window, w);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->size(), QSize(400, 30));
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    // QRect::center() rounds to whole pixels, so the centres of two rectangles can differ by one.
    EXPECT_NEAR(window->geometry().center().x(), screen.center().x(), 1);
    EXPECT_NEAR(window->geometry().center().y(), screen.center().y(), 1);
    QPointer<QWidget> own = window;
    CloseProgress();
    EXPECT_TRUE(own.isNull());
}

TEST_F(ProgressTest, BarOverAGoneWindowFailsAndLaterStepsRaiseTheClassError) {
    auto gone = std::make_unique<QWidget>();
    // The handle is taken while the widget lives, so it is a well-formed number that no longer
    // names a window when ShowProgress gets it.
    const std::int32_t handle = windowHandleOf(gone.get());
    gone.reset();
    try {
        ShowProgress(handle);
        FAIL() << "no error";
    } catch (const VbError& e) {
        EXPECT_EQ(e.Number(), kPbrErrCreate);
        EXPECT_STREQ(e.what(), "ProgressBar 개체를 생성할 수 없습니다.");
        EXPECT_EQ(e.Source(), "Velt2Mgr.cSysProgressBar");
    }
    ASSERT_NE(currentProgressBar(), nullptr);  // kept, without a control
    try {
        StepProgress();
        FAIL() << "no error";
    } catch (const VbError& e) {
        EXPECT_EQ(e.Number(), kPbrErrNoControl);
        // The 100 in the text is the step StepProgress passes on to Add.
        EXPECT_STREQ(e.what(), "Add(100) : ProgressBar 개체가 존재하지 않음");
    }
    try {
        CloseProgress();
        FAIL() << "no error";
    } catch (const VbError& e) {
        // The text is that of setting the value: CloseProgress does so while it closes, and fails
        // there when the control is missing.
        EXPECT_STREQ(e.what(), "Let Value : ProgressBar 개체가 존재하지 않음");
    }
}

// A Qt parent deletes its children, so the bar's widget goes with the dialog while the module
// still holds its bar object. The next step has to notice this and raise an error instead of using
// the deleted widget.
TEST_F(ProgressTest, ParentDestroyedTakesTheBarWithIt) {
    auto dialog = std::make_unique<QWidget>();
    dialog->show();
    ShowProgress(windowHandleOf(dialog.get()));
    dialog.reset();
    EXPECT_THROW(StepProgress(), VbError);
}

// Each test gets a new object, and attach takes over the reference that new gives. Members are
// destroyed in reverse order, so m_parent goes first and takes the widget of the control with it;
// the object must bear being released after that.
class VeltPbrTest : public ::testing::Test {
protected:
    void SetUp() override { m_pbr = velt::com::ComPtr<VeltPbr>::attach(new VeltPbr()); }
    velt::com::ComPtr<VeltPbr> m_pbr;
    QWidget m_parent;
};

TEST_F(VeltPbrTest, FieldsOfANewObject) {
    // The start values differ from the first results expected, so a getter that writes nothing is
    // noticed.
    std::int32_t l = -1;
    std::int16_t b = 1;
    m_pbr->get_Value(&l);
    EXPECT_EQ(l, 0);
    m_pbr->get_Min(&l);
    EXPECT_EQ(l, 0);
    m_pbr->get_Max(&l);
    EXPECT_EQ(l, 0);
    m_pbr->get_Smooth(&b);
    EXPECT_EQ(b, 0);
    m_pbr->get_Vertical(&b);
    EXPECT_EQ(b, 0);
    m_pbr->get_BackColor(&l);
    EXPECT_EQ(l, 0);
    m_pbr->get_ForeColor(&l);
    EXPECT_EQ(l, 255);
    m_pbr->get_Visible(&l);
    EXPECT_EQ(l, -1);
}

TEST_F(VeltPbrTest, OperationsWithoutAControlRaiseTheirTexts) {
    std::int32_t handle = 5;
    const struct {
        const char* name;
        std::function<velt::com::HRESULT()> call;
        const char* text;
    } cases[] = {
        {"Value", [&] { return m_pbr->put_Value(3); }, "Let Value : ProgressBar 개체가 존재하지 않음"},
        {"Add", [&] { return m_pbr->Add(25); }, "Add(25) : ProgressBar 개체가 존재하지 않음"},
        {"hWnd", [&] { return m_pbr->get_hWnd(&handle); }, "Get Value : ProgressBar 개체가 존재하지 않음"},
        {"Max", [&] { return m_pbr->put_Max(3); }, "Let Max : ProgressBar 개체가 존재하지 않음"},
        {"Min", [&] { return m_pbr->put_Min(3); }, "Let Min : ProgressBar 개체가 존재하지 않음"},
        {"Smooth", [&] { return m_pbr->put_Smooth(-1); }, "Let Smooth : ProgressBar 개체가 존재하지 않음"},
        {"Vertical", [&] { return m_pbr->put_Vertical(-1); }, "Let Vertical : ProgressBar 개체가 존재하지 않음"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.call(), kPbrErrNoControl) << c.name;
        // Read right after its call, before the next case raises an error of its own.
        const auto info = velt::com::GetErrorInfo();
        ASSERT_TRUE(info) << c.name;
        EXPECT_EQ(info->description, c.text) << c.name;
        EXPECT_EQ(info->source, kPbrErrorSource) << c.name;
    }
    // It was 5 before the call: the failing getter clears its output.
    EXPECT_EQ(handle, 0);
    // Colours and visibility need no control.
    EXPECT_EQ(m_pbr->put_ForeColor(0x00FF00), velt::com::S_OK);
    EXPECT_EQ(m_pbr->put_Visible(0), velt::com::S_OK);
    std::int32_t v = 0;
    m_pbr->get_ForeColor(&v);
    EXPECT_EQ(v, 0x00FF00);
    m_pbr->get_Visible(&v);
    // Without a control put_Visible(0) reports success but the field stays -1. With a control the
    // same call gives 0, as VisibleShowsOnlyForMinusOne checks.
    EXPECT_EQ(v, -1);
}

TEST_F(VeltPbrTest, AddWithRecountStepsAndWrapsWhileValueGrows) {
    ASSERT_EQ(m_pbr->Create(windowHandleOf(&m_parent), 0, 0, 400, 30, 0, 1000, -1, 0), velt::com::S_OK);
    ASSERT_EQ(m_pbr->put_Value(900), velt::com::S_OK);
    // Value becomes 900 + 300 = 1200 and keeps the sum, while the control, whose maximum is 1000,
    // wraps. The added amount also becomes the step of the control.
    ASSERT_EQ(m_pbr->Add(300, 0), velt::com::S_OK);
    std::int32_t v = 0;
    m_pbr->get_Value(&v);
    EXPECT_EQ(v, 1200);
    EXPECT_EQ(m_pbr->control().controlState().position, 0);  // passed the maximum: back to the minimum
    EXPECT_EQ(m_pbr->control().controlState().step, 300);
    // Without recount the control stops at the end.
    ASSERT_EQ(m_pbr->Add(5000), velt::com::S_OK);
    EXPECT_EQ(m_pbr->control().controlState().position, 1000);
    m_pbr->get_Value(&v);
    EXPECT_EQ(v, 6200);
    // Value is not clamped; the control's position is.
    ASSERT_EQ(m_pbr->put_Value(-40), velt::com::S_OK);
    m_pbr->get_Value(&v);
    EXPECT_EQ(v, -40);
    EXPECT_EQ(m_pbr->control().controlState().position, 0);
}

TEST_F(VeltPbrTest, CreateWithTooLargeAMaxStoresTheFieldsThenOverflows) {
    // 40000 is above 32767, the largest signed 16-bit number. The fields are stored before the
    // error comes, so reading them back does not tell whether Create succeeded.
    EXPECT_EQ(m_pbr->Create(windowHandleOf(&m_parent), 0, 0, 100, 10, 5, 40000, -1, -1), kErrOverflow);
    std::int32_t l = 0;
    std::int16_t b = 0;
    m_pbr->get_Max(&l);
    EXPECT_EQ(l, 40000);
    m_pbr->get_Min(&l);
    EXPECT_EQ(l, 5);
    m_pbr->get_Vertical(&b);
    EXPECT_EQ(b, -1);
    const auto info = velt::com::GetErrorInfo();
    ASSERT_TRUE(info);
    EXPECT_EQ(info->description, "Overflow");
}

TEST_F(VeltPbrTest, VisibleShowsOnlyForMinusOne) {
    // A child widget counts as visible in Qt only while its parent is shown, so without this the
    // check after -1 would fail.
    m_parent.show();
    ASSERT_EQ(m_pbr->Create(windowHandleOf(&m_parent), 0, 0, 100, 10, 0, 100, 0, 0), velt::com::S_OK);
    std::int32_t v = 0;
    m_pbr->put_Visible(1);
    m_pbr->get_Visible(&v);
    // After 1 the field reads -1 although the bar is hidden, so Visible does not tell what is on
    // the screen.
    EXPECT_EQ(v, -1);
    EXPECT_FALSE(m_pbr->control().barWidget()->isVisible());
    m_pbr->put_Visible(-1);
    EXPECT_TRUE(m_pbr->control().barWidget()->isVisible());
    m_pbr->put_Visible(0);
    m_pbr->get_Visible(&v);
    EXPECT_EQ(v, 0);
}

TEST_F(VeltPbrTest, ColoursAreTranslated) {
    const struct {
        std::int32_t given;
        // A colour whose top byte is 0 comes back unchanged. The other two cannot be translated
        // and are kept as 0, without the previous colour staying in place.
        std::int32_t kept;
    } cases[] = {{0x123456, 0x123456}, {0x01000000, 0}, {static_cast<std::int32_t>(0x80000063u), 0}};
    for (const auto& c : cases) {
        m_pbr->put_BackColor(c.given);
        std::int32_t v = -1;
        m_pbr->get_BackColor(&v);
        EXPECT_EQ(v, c.kept) << std::hex << c.given;
    }
    // A scheme colour becomes a plain one.
    m_pbr->put_BackColor(static_cast<std::int32_t>(0x8000000Fu));
    std::int32_t v = -1;
    m_pbr->get_BackColor(&v);
    // Which colour it becomes depends on the desktop, so only the cleared top byte is checked.
    EXPECT_EQ(static_cast<std::uint32_t>(v) & 0xFF000000u, 0u);
}

TEST_F(VeltPbrTest, ReleasingTheObjectDestroysItsControl) {
    ASSERT_EQ(m_pbr->Create(windowHandleOf(&m_parent), 0, 0, 100, 10, 0, 100, 0, 0), velt::com::S_OK);
    QPointer<QWidget> w = m_pbr->control().barWidget();
    std::int32_t handle = 0;
    ASSERT_EQ(m_pbr->get_hWnd(&handle), velt::com::S_OK);
    EXPECT_EQ(widgetOfHandle(handle), w.data());
    // This was the last reference. The widget must go with it at once, although its Qt parent is
    // still alive.
    m_pbr.reset();
    EXPECT_TRUE(w.isNull());
}

TEST(FrmProgress, SmallTopmostFormWithABar) {
    frmProgress form;
    // Modeless, so Show returns and the checks can run while the form is up.
    form.Show(velt::forms::vbModeless);
    EXPECT_TRUE(form.isVisible());
    EXPECT_EQ(form.Width(), 7380);
    EXPECT_EQ(form.Height(), 585);
    EXPECT_FALSE(form.ControlBox());
    EXPECT_FALSE(form.ShowInTaskbar());
    EXPECT_TRUE(form.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    ASSERT_NE(form.pbrCtrl, nullptr);
    EXPECT_EQ(form.pbrCtrl->parentWidget(), form.Frame1);
    form.Unload();
}

}  // namespace
}  // namespace velt::mgr::test
