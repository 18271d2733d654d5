// The three dialogs drawn offscreen, written as pictures for a person to
// look at (exchange_*.png in the build folder), and checked where a picture
// would hide a fault: every caption whole inside its control, controls
// inside the form and not overlapping their neighbours.
#include "datamgr/exchange/frmExcelExport.h"
#include "datamgr/exchange/frmExcelImport.h"
#include "datamgr/exchange/frmMerge.h"
#include "datamgr/exchange/frmMergeInfo.h"
#include "datamgr/exchange/frmMergeMDBFile.h"
#include "datamgr/exchange/frmOptions.h"
#include "platform/forms/Constants.h"
#include "tests/datamgr/exchange/ExchangeFixture.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFontMetrics>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QRadioButton>

namespace velt::mgr::exchange::test {
namespace {

using namespace velt::forms;

// Each test here shows its form modeless, checks its size in pixels, saves the picture, runs the
// layout checks and unloads the form. The subject from SetUp gives the forms something to show.
class ExchangePictureTest : public ExchangeTest {
protected:
    void SetUp() override {
        ExchangeTest::SetUp();
        subject = addSubject("차세대 반도체 메모리 소자");
        // The first number is the total, the second the filtered count. Five and three digits make
        // the captions that show them wider than small counts would.
        storeCounts(subject, 12345, 678);
    }

    static void save(QWidget& w, const char* name) {
        // Pending layout and paint events must run before the grab, or the picture could show an
        // earlier state of the form.
        QApplication::processEvents();
        const QImage shot = w.grab().toImage();
        // A fatal assertion needs a function that returns void, and it leaves only this helper:
        // after a failed write the test still goes on to its layout checks.
        ASSERT_TRUE(shot.save(QStringLiteral(VELT_BINARY_DIR "/") + QString::fromUtf8(name), "PNG"));
    }

    // Captions fit their controls; every visible control lies inside its
    // parent; labels and buttons of one parent do not overlap.
    static void expectLayoutHolds(QWidget& form) {
        for (QLabel* label : form.findChildren<QLabel*>()) {
            // isVisibleTo asks about visibility relative to the form, so controls hidden on
            // purpose are left out whether or not the form is on the screen.
            if (!label->isVisibleTo(&form) || label->text().isEmpty()) continue;
            const QFontMetrics fm(label->font());
            // The text is wrapped at the label's own width with practically unlimited height, so
            // the result is the height the caption needs. A caption of 350 pixels in a label 200
            // wide takes two lines, and a label one line high fails.
            const QRect needed = fm.boundingRect(QRect(0, 0, label->width(), 10000), Qt::TextWordWrap, label->text());
            EXPECT_LE(needed.height(), label->height()) << label->text().toStdString();
        }
        for (QAbstractButton* button : form.findChildren<QAbstractButton*>()) {
            if (!button->isVisibleTo(&form) || button->text().isEmpty()) continue;
            const QFontMetrics fm(button->font());
            // An option button's circle takes about 20 pixels before its caption.
            const int around = qobject_cast<QRadioButton*>(button) ? 24 : 6;
            // Button captions are measured as one line. A caption of 100 pixels needs an option
            // button at least 124 wide, another button at least 106.
            EXPECT_LE(fm.horizontalAdvance(button->text()) + around, button->width()) << button->text().toStdString();
        }
        for (QWidget* w : form.findChildren<QWidget*>()) {
            // A window's geometry is not relative to a parent widget, so the comparison below
            // would mean nothing for it.
            if (!w->isVisibleTo(&form) || !w->parentWidget() || w->isWindow()) continue;
            if (!qobject_cast<QLabel*>(w) && !qobject_cast<QAbstractButton*>(w) && !qobject_cast<QGroupBox*>(w))
                continue;
            // geometry() is in the parent's coordinates and rect() starts at 0,0, so the two can
            // be compared directly.
            EXPECT_TRUE(w->parentWidget()->rect().contains(w->geometry())) << w->metaObject()->className();
            for (QWidget* other : w->parentWidget()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
                if (other == w || !other->isVisibleTo(&form)) continue;
                if (!qobject_cast<QLabel*>(other) && !qobject_cast<QAbstractButton*>(other)) continue;
                // A group box is held to its parent's rectangle above but is not compared with its
                // neighbours.
                if (!qobject_cast<QLabel*>(w) && !qobject_cast<QAbstractButton*>(w)) continue;
                // Controls that merely touch pass: one ending at pixel 99 and one starting at 100
                // share no pixel. An overlapping pair is reported twice, once from either side.
                EXPECT_FALSE(w->geometry().intersects(other->geometry()))
                    << w->metaObject()->className() << " / " << other->metaObject()->className();
            }
        }
    }

    std::int32_t subject = 0;
};

TEST_F(ExchangePictureTest, PolicyDialog) {
    velt::mgr::exchange::frmOptions form;
    form.Show(vbModeless);
    // The sizes divide without remainder: 6870 / 15 is 458 and 5310 / 15 is 354.
    EXPECT_EQ(form.width(), 6870 / 15);
    EXPECT_EQ(form.height(), 5310 / 15);
    save(form, "exchange_options.png");
    expectLayoutHolds(form);
    form.Unload();
}

TEST_F(ExchangePictureTest, ExportDialog) {
    velt::mgr::exchange::frmExcelExport form;
    form.lngSubjectId = subject;
    form.Show(vbModeless);
    EXPECT_EQ(form.width(), 5175 / 15);
    EXPECT_EQ(form.height(), 2790 / 15);
    save(form, "exchange_export.png");
    expectLayoutHolds(form);
    form.Unload();
}

TEST_F(ExchangePictureTest, ImportDialog) {
    velt::mgr::exchange::frmExcelImport form;
    form.lngSubjectId = subject;
    form.Show(vbModeless);
    form.txtFileName->setText("/home/analyst/특허 자료/반도체_2024.xlsx");
    EXPECT_EQ(form.width(), 6915 / 15);
    EXPECT_EQ(form.height(), 5655 / 15);
    save(form, "exchange_import.png");
    expectLayoutHolds(form);
    form.Unload();
}

TEST_F(ExchangePictureTest, MergeDialogs) {
    const std::int32_t other = addSubject("양극재 및 음극재 표면 처리", subject);
    storeCounts(other, 4321, 1234);
    velt::mgr::exchange::frmMerge merge;
    merge.lngSubjectId = subject;
    merge.Show(vbModeless);
    // The list is filled by the time Show returns, so a row can be chosen only after it.
    merge.cboSubject->setListIndex(0);
    EXPECT_EQ(merge.width(), 6855 / 15);
    EXPECT_EQ(merge.height(), 3135 / 15);
    save(merge, "exchange_merge.png");
    expectLayoutHolds(merge);
    merge.Unload();

    velt::mgr::exchange::frmMergeInfo info;
    // The preview form is filled by hand here instead of through the merge dialog's preview
    // button, so both ids and both names must be set before Show.
    info.lngSubjectId = subject;
    info.strSubjectName = "차세대 반도체 메모리 소자";
    info.lngSubjectIdTarget = other;
    info.strSubjectNameTarget = "양극재 및 음극재 표면 처리";
    info.intOptFilter = 2;
    info.Show(vbModeless);
    EXPECT_EQ(info.width(), 6030 / 15);
    EXPECT_EQ(info.height(), 4695 / 15);
    save(info, "exchange_merge_info.png");
    expectLayoutHolds(info);
    info.Unload();

    velt::mgr::exchange::frmMergeMDBFile file;
    file.lngSubjectId = subject;
    file.Show(vbModeless);
    file.txtFileName->setText("/home/analyst/옛 자료/Velt20_반도체.mdb");
    // No source file is opened, so the list gets its row by hand before that row can be selected.
    file.cboSubject->AddItem("2003년 메모리 특허");
    file.cboSubject->setListIndex(0);
    EXPECT_EQ(file.width(), 6855 / 15);
    EXPECT_EQ(file.height(), 4080 / 15);
    save(file, "exchange_merge_file.png");
    expectLayoutHolds(file);
    file.Unload();
}

}  // namespace
}  // namespace velt::mgr::exchange::test
