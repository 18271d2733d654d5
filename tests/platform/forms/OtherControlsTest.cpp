/*
 * Exercises the other form controls as real Qt widgets, mostly by setting a property and reading
 * it back, at times through the Qt side as well. Tabs, columns and rows count from 1, and sizes
 * are in units of which 15 make one pixel here. Bad indexes, unreadable pictures and, on request,
 * cancelled dialogs surface as FormsError. File dialogs do not open on screen: an ft::Script made
 * beforehand supplies the choices and records each request.
 */
#include "TestForms.h"

#include "platform/forms/Testing.h"

#include <QEventLoop>
#include <QFile>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

using namespace velt::forms;
using velt::forms::test::TestConditionForm;
namespace ft = velt::forms::testing;

namespace {

using Log = std::vector<std::string>;

// --- ProgressBar ----------------------------------------------------------------

struct ProgressCase {
    const char* name;
    int min, max, value;
    // What must be read back once value has been brought into the range from min to max.
    int shown;
};

class ProgressBarValue : public ::testing::TestWithParam<ProgressCase> {};

TEST_P(ProgressBarValue, StaysWithinTheRange) {
    QWidget host;
    ProgressBar bar(&host);
    bar.setMax(GetParam().max);
    bar.setMin(GetParam().min);
    // A value outside the range is clamped, not refused: 1100 in 0 to 1000 reads back as 1000, and
    // 0 in 10 to 20 as 10.
    bar.setValue(GetParam().value);
    EXPECT_EQ(bar.Value(), GetParam().shown);
    EXPECT_EQ(bar.value(), GetParam().shown);
}

INSTANTIATE_TEST_SUITE_P(ProgressBar, ProgressBarValue,
                         ::testing::Values(ProgressCase{"inside", 0, 1000, 100, 100},
                                           ProgressCase{"at_max", 0, 1000, 1000, 1000},
                                           ProgressCase{"above_max", 0, 1000, 1100, 1000},
                                           ProgressCase{"below_min", 10, 20, 0, 10}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ProgressBarRange, DefaultsAndCrossingLimits) {
    QWidget host;
    ProgressBar bar(&host);
    EXPECT_EQ(bar.Min(), 0);
    EXPECT_EQ(bar.Max(), 100);
    EXPECT_FALSE(bar.isTextVisible());
    // A limit that crosses the other one drags it along, so Min never exceeds Max. Min 200 lifts
    // Max from 100 to 200; then Max 50 pulls Min from 200 down to 50.
    bar.setMin(200);
    EXPECT_EQ(bar.Max(), 200);
    bar.setMax(50);
    EXPECT_EQ(bar.Min(), 50);
}

// --- TimerControl -----------------------------------------------------------------

TEST(TimerControlTest, RaisesTimerWhileEnabledWithAnInterval) {
    QObject owner;
    TimerControl timer(&owner);
    // Running() needs both conditions: the timer enabled, as it is from the start, and an interval
    // above 0.
    EXPECT_TRUE(timer.Enabled());
    EXPECT_EQ(timer.Interval(), 0);
    EXPECT_FALSE(timer.Running()) << "interval 0 never fires";
    int ticks = 0;
    QEventLoop loop;
    QObject::connect(&timer, &TimerControl::Timer, [&] {
        // Waiting for the second tick shows that the timer repeats. No events are processed once
        // the loop has ended, so the count stays at 2 for the check.
        if (++ticks == 2) loop.quit();
    });
    timer.setInterval(1);
    EXPECT_TRUE(timer.Running());
    QTimer::singleShot(10000, &loop, &QEventLoop::quit);  // a guard, not a measure
    loop.exec();
    EXPECT_EQ(ticks, 2);
    timer.setEnabled(false);
    EXPECT_FALSE(timer.Running());
    timer.setInterval(3000);
    EXPECT_FALSE(timer.Running()) << "a disabled timer stays off";
}

// --- Image and LoadPicture -------------------------------------------------------

class ImageFiles : public ::testing::Test {
protected:
    // A failed ASSERT in SetUp keeps the test body from running, so the tests can rely on both
    // files being there.
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        // Left half red, right half blue, 20 x 10 pixels, under a name
        // without extension (the format is told by the content).
        QImage picture(20, 10, QImage::Format_RGB32);
        picture.fill(Qt::red);
        for (int y = 0; y < 10; ++y)
            for (int x = 10; x < 20; ++x) picture.setPixelColor(x, y, Qt::blue);
        picturePath = dir.filePath(QStringLiteral("drawing")).toStdString();
        // The format has to be named, since the path has no extension to derive it from.
        ASSERT_TRUE(picture.save(QString::fromStdString(picturePath), "PNG"));
        textPath = dir.filePath(QStringLiteral("notes.bmp")).toStdString();
        // The file object is closed when SetUp returns, which flushes the text to disk before a
        // test reads it. The .bmp name is misleading on purpose: the content is what must be
        // judged.
        QFile text(QString::fromStdString(textPath));
        ASSERT_TRUE(text.open(QIODevice::WriteOnly));
        text.write("this is no picture");
    }
    // Removes the directory and the files in it when the fixture is destroyed.
    QTemporaryDir dir;
    std::string picturePath;
    std::string textPath;
};

TEST_F(ImageFiles, LoadPictureReportsMissingFilesAndNonPictures) {
    EXPECT_EQ(LoadPicture(picturePath).pixelWidth(), 20);
    EXPECT_TRUE(LoadPicture().isNull());
    struct Case {
        std::string path;
        int number;
    };
    // The two failures must stay distinguishable: 481 for a file that exists but holds no picture,
    // 53 for a path without a file.
    for (const Case& c : {Case{textPath, 481}, Case{dir.filePath(QStringLiteral("missing.png")).toStdString(), 53}}) {
        try {
            LoadPicture(c.path);
            // ADD_FAILURE does not leave the function, unlike FAIL, so the second case still runs.
            ADD_FAILURE() << c.path << " loaded";
        } catch (const FormsError& e) {
            EXPECT_EQ(e.Number(), c.number) << c.path;
        }
    }
}

TEST_F(ImageFiles, StretchFillsTheControlWithoutItTheControlTakesThePicturesSize) {
    QWidget host;
    host.resize(300, 200);
    Image image(&host);
    image.setPicture(LoadPicture(picturePath));
    // Without Stretch the control sizes itself from the picture: 20 x 10 pixels at 15 units each
    // make 300 x 150.
    EXPECT_EQ(image.Width(), 300);
    EXPECT_EQ(image.Height(), 150);

    image.setStretch(true);
    image.Move(0, 0, 3000, 1500);  // 200 x 100 pixels
    // grab() renders the widget into a pixmap, so the host need not be shown.
    const QImage shot = image.grab().toImage();
    ASSERT_EQ(shot.size(), QSize(200, 100));
    // Stretching tenfold moves the colour border from x = 10 to x = 100, so 20 lies well inside
    // the red half and 180 well inside the blue one. An unstretched picture would end at y = 10
    // and miss these points.
    EXPECT_EQ(shot.pixelColor(20, 50), QColor(Qt::red));
    EXPECT_EQ(shot.pixelColor(180, 50), QColor(Qt::blue));
    EXPECT_EQ(shot.pixelColor(180, 95), QColor(Qt::blue)) << "stretched to the full height";
}

// --- TabStrip ------------------------------------------------------------------------

TEST(TabStripTabs, CaptionsIndexesAndClick) {
    TestConditionForm form;
    TabStrip& strip = form.TabStrip1;
    Log log;
    QObject::connect(&strip, &TabStrip::Click,
                     [&] { log.push_back("Click " + std::to_string(strip.SelectedItem().Index())); });
    // A new strip already holds one tab, which is why two calls of Add lead to a count of 3.
    EXPECT_EQ(strip.Tabs().Count(), 1);
    strip.Tabs(1).setCaption("국가코드");
    strip.Tabs().Add("기술분류");
    strip.Tabs().Add("기술특성");
    EXPECT_EQ(strip.Tabs().Count(), 3);
    EXPECT_EQ(strip.Tabs(2).Caption(), "기술분류");
    EXPECT_EQ(strip.SelectedItem().Index(), 1);
    // Selecting from code raises Click too, but only on a change: the second call finds tab 3
    // already selected and logs nothing.
    strip.setSelectedItem(3);
    strip.setSelectedItem(3);
    EXPECT_EQ(log, (Log{"Click 3"}));
    // With three tabs the valid indexes are 1 to 3, so 4 and 0 both fail.
    EXPECT_THROW(strip.Tabs(4), FormsError);
    EXPECT_THROW(strip.Tabs(0).Caption(), FormsError);

    // The mouse click below is aimed by the bar's geometry, so the form is shown first to have it
    // laid out.
    form.Show(vbModeless);
    QTabBar* bar = strip.findChild<QTabBar*>();
    ASSERT_NE(bar, nullptr);
    // QTabBar counts from 0, so tabRect(1) belongs to the strip's tab 2.
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(1).center());
    EXPECT_EQ(log, (Log{"Click 3", "Click 2"}));
    form.Unload();
}

TEST(TabStripTabs, LiesBelowTheControlsPlacedOverIt) {
    TestConditionForm form;
    const QObjectList children = form.children();
    const auto stripAt = children.indexOf(&form.TabStrip1);
    const auto frameAt = children.indexOf(&form.Frame3);
    EXPECT_LT(stripAt, frameAt);  // Qt stacks later children above earlier ones
    // Qt appends a new child at the end, which would put it above its siblings. The strip
    // therefore has to move itself down, and it lands directly before TabStrip1 in the child list.
    TabStrip late(&form);
    EXPECT_EQ(form.children().indexOf(&late), form.children().indexOf(&form.TabStrip1) - 1)
        << "a strip made later still goes below its siblings";
}

// --- ListView --------------------------------------------------------------------------

TEST(ListViewReport, HeadersItemsAndSubItems) {
    QWidget host;
    ListView view(&host);
    // Add returns the new column's index, counted from 1.
    EXPECT_EQ(view.ColumnHeaders().Add("출원번호", 1500), 1);
    EXPECT_EQ(view.ColumnHeaders().Add("건수", 600, lvwColumnRight), 2);
    EXPECT_EQ(view.ColumnHeaders().Count(), 2);
    EXPECT_EQ(view.ColumnHeaders().Text(2), "건수");
    EXPECT_EQ(view.ColumnHeaders().Width(1), 1500);

    ListItem first = view.ListItems().Add("KR1020000012345");
    // Sub-items start after the item's own text, which fills the first column, so SubItems(1)
    // belongs to the second.
    first.setSubItems(1, "3");
    // Add with an index inserts at that place and pushes later rows down. The handle first follows
    // its row, not the position: its Index() is now 2 and its sub-item is still "3".
    ListItem inserted = view.ListItems().Add(1, "JP2000123456");
    EXPECT_EQ(inserted.Index(), 1);
    EXPECT_EQ(first.Index(), 2);
    EXPECT_EQ(view.ListItems().Item(2).SubItems(1), "3");
    EXPECT_EQ(view.ListItems().Item(1).SubItems(1), "");
    // With no row selected the result is a null item, so callers should test isNull() before using
    // it.
    EXPECT_TRUE(view.SelectedItem().isNull());
    first.setSelected(true);
    EXPECT_EQ(view.SelectedItem().Text(), "KR1020000012345");
    // This removes the inserted row and leaves a single one, which puts index 2 out of range.
    view.ListItems().Remove(1);
    EXPECT_EQ(view.ListItems().Count(), 1);
    EXPECT_THROW(view.ListItems().Item(2), FormsError);
    view.ListItems().Clear();
    EXPECT_EQ(view.ListItems().Count(), 0);
    EXPECT_EQ(view.ColumnHeaders().Count(), 2) << "clearing rows keeps the headers";
}

// --- CommonDialog -------------------------------------------------------------------------

TEST(CommonDialogScript, ChosenFileIsTheFileNameAndTheRequestIsRecorded) {
    ft::Script script;
    script.chooseFile("/data/특허.xls");
    CommonDialog dialog;
    dialog.setFilter("Microsoft Excel (*.xls)|*.xls");
    dialog.setInitDir("/opt/velt");
    EXPECT_TRUE(dialog.ShowOpen());
    EXPECT_EQ(dialog.FileName(), "/data/특허.xls");
    // FileTitle is the last part of the path, without the directory.
    EXPECT_EQ(dialog.FileTitle(), "특허.xls");
    ASSERT_EQ(script.fileDialogs().size(), 1u);
    EXPECT_FALSE(script.fileDialogs()[0].save);
    EXPECT_EQ(script.fileDialogs()[0].filter, "Microsoft Excel (*.xls)|*.xls");
    EXPECT_EQ(script.fileDialogs()[0].initDir, "/opt/velt");
}

TEST(CommonDialogScript, CancelLeavesTheFileNameAndIsReported) {
    ft::Script script;
    // Choices are used in the order queued: the first ShowOpen gets the file and the second the
    // cancel. chooseFile returns something to chain on, so one statement can queue both.
    script.chooseFile("/tmp/a.png").cancelFileDialog();
    CommonDialog dialog;
    EXPECT_TRUE(dialog.ShowOpen());
    EXPECT_FALSE(dialog.ShowOpen());
    EXPECT_EQ(dialog.FileName(), "/tmp/a.png") << "a cancel leaves FileName as it was";
    // The record keeps FileName as it stood when the dialog was requested, here the result of the
    // first call.
    EXPECT_EQ(script.fileDialogs()[1].fileNameBefore, "/tmp/a.png");
    EXPECT_FALSE(script.fileDialogs()[1].chosen);
    dialog.setFileName("");
    EXPECT_FALSE(dialog.ShowSave()) << "nothing queued counts as a cancel";
    EXPECT_EQ(dialog.FileName(), "");
    EXPECT_TRUE(script.fileDialogs()[2].save);
}

TEST(CommonDialogScript, CancelErrorRaisesTheCancelError) {
    ft::Script script;
    script.cancelFileDialog();
    CommonDialog dialog;
    // With CancelError set, a cancel is thrown as a FormsError with number 32755 instead of being
    // returned as false, so callers need a catch around the dialog.
    dialog.setCancelError(true);
    try {
        dialog.ShowSave();
        FAIL();
    } catch (const FormsError& e) {
        EXPECT_EQ(e.Number(), 32755);
    }
}

// The filter holds pairs of description and patterns separated by |, with semicolons between
// patterns. The qt string joins its entries with ;; and puts blanks between patterns.
struct FilterCase {
    const char* name;
    std::string filter;
    std::string qt;
};

class FilterConversion : public ::testing::TestWithParam<FilterCase> {};

TEST_P(FilterConversion, GivesQtNameFilters) {
    EXPECT_EQ(CommonDialog::qtNameFilters(GetParam().filter), GetParam().qt);
}

// Parentheses in the description give way only if they list the same patterns, case ignored:
// "(*.HTML)" becomes "(*.html)", while "(*.xls)" before *.xlsx and "(2007)" stay and the patterns
// follow them. A trailing || adds no entry.
INSTANTIATE_TEST_SUITE_P(
    CommonDialog, FilterConversion,
    // Each pattern shows once, after a blank, whatever the description
    // wrote of it.
    ::testing::Values(FilterCase{"empty", "", ""},
                      FilterCase{"description_holds_pattern", "mdb File(*.mdb)|*.mdb||", "mdb File (*.mdb)"},
                      FilterCase{"database_file", "db File(*.db)|*.db", "db File (*.db)"},
                      FilterCase{"patterns_differ_in_case", "HTML파일(*.HTML)|*.html||", "HTML파일 (*.html)"},
                      FilterCase{"description_lists_them_with_semicolons",
                                 "Microsoft Excel (*.xlsx;*.xls)|*.xlsx;*.xls", "Microsoft Excel (*.xlsx *.xls)"},
                      FilterCase{"description_names_other_patterns", "Excel (*.xls)|*.xlsx",
                                 "Excel (*.xls) (*.xlsx)"},
                      FilterCase{"parentheses_that_are_no_patterns", "Excel (2007)|*.xlsx", "Excel (2007) (*.xlsx)"},
                      FilterCase{"two_entries", "Excel (*.xls)|*.xls|All|*.*", "Excel (*.xls);;All (*.*)"},
                      FilterCase{"several_patterns", "Pictures|*.bmp;*.jpg", "Pictures (*.bmp *.jpg)"}),
    [](const auto& info) { return std::string(info.param.name); });

// --- Label and Frame ------------------------------------------------------------------------

TEST(Captions, LabelShowsPlainTextAlignedAtTheTop) {
    QWidget host;
    Label label(&host);
    // Markup and ampersand must come back unchanged. The plain text format keeps Qt from rendering
    // the tags as rich text.
    label.setCaption("<b>출원인</b> & 발명자");
    EXPECT_EQ(label.Caption(), "<b>출원인</b> & 발명자");
    EXPECT_EQ(label.textFormat(), Qt::PlainText);
    // alignment() is a set of flags, so a single flag is tested with & instead of comparing the
    // whole value.
    EXPECT_TRUE(label.alignment() & Qt::AlignTop);
    label.setAlignment(vbCenter);
    EXPECT_TRUE(label.alignment() & Qt::AlignHCenter);
    Frame frame(&host);
    frame.setCaption("년도");
    EXPECT_EQ(frame.Caption(), "년도");
}

TEST(Visibility, VisibleAndEnabledAreTheControlsOwnFlags) {
    TestConditionForm form;  // not shown
    // True although the form was never shown; Qt's isVisible() would be false here, as it depends
    // on the parents being shown.
    EXPECT_TRUE(form.cmdOk.Visible());
    form.cmdOk.setVisible(false);
    EXPECT_FALSE(form.cmdOk.Visible());
    // Enabled() gives the control's own flag, while Qt's isEnabled() also takes in the parents.
    // Disabling the frame therefore changes only the second for the combo box inside it.
    form.Frame2.setEnabled(false);
    EXPECT_TRUE(form.cbo1Item.Enabled()) << "disabled only through its frame";
    EXPECT_FALSE(form.cbo1Item.isEnabled());
    form.cmdOk.setTag("ok");
    EXPECT_EQ(form.cmdOk.Tag(), "ok");
}

}  // namespace
