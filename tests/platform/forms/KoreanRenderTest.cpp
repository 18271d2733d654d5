// Renders a small form with Korean captions offscreen and saves it as
// forms_korean_form.png in the build folder, for a developer to look at.

#include "TestForms.h"

#include "platform/forms/QtTranslation.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFontInfo>
#include <QLabel>
#include <QPushButton>
#include <QRawFont>
#include <QHeaderView>
#include <QTreeView>
#include <QTest>

#include <gtest/gtest.h>

using namespace velt::forms;
using velt::forms::test::TestConditionForm;

namespace {

// Counts pixels with a grey value below 100 of 255: dark strokes count, while light backgrounds
// and the faint edges of smoothed letters do not.
int darkPixels(const QImage& image) {
    int dark = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qGray(image.pixel(x, y)) < 100) ++dark;
    return dark;
}

TEST(KoreanRendering, FormsAskingForKoreanFontsGetNanumFacesWithHangul) {
    struct Case {
        const char* asked;
        const char* family;
    };
    for (const Case& c : {Case{"굴림체", "NanumGothicCoding"}, Case{"굴림", "NanumGothic"}, Case{"돋움", "NanumGothic"},
                          Case{"MS UI Gothic", "NanumGothic"}}) {
        const QFont font = vbFont(c.asked, 9);
        // 9 points at 96 dots per inch are 9 * 96 / 72 = 12 pixels. QFont gives -1 here for a font
        // sized in points, so the size must have been set in pixels.
        EXPECT_EQ(font.pixelSize(), 12) << c.asked;
        const QString used = QFontInfo(font).family();
        // For this name the family is not fixed; the check for Hangul below has to do.
        if (std::string(c.asked) != "MS UI Gothic") {
            EXPECT_EQ(used.toStdString(), c.family) << c.asked;
        }
        // Either is enough: the font used has a glyph for the syllable, or its name shows it to be
        // a Nanum face.
        EXPECT_TRUE(QRawFont::fromFont(font).supportsCharacter(U'년') || used.startsWith(QStringLiteral("Nanum")))
            << c.asked << " drew with " << used.toStdString();
    }
    // A name given directly to QFont finds the substitute too.
    initialiseFormsRuntime();
    // Qt may hand substitute names back in lower case, so case is ignored.
    EXPECT_TRUE(QFont::substitutes(QStringLiteral("굴림체"))
                    .contains(QStringLiteral("NanumGothicCoding"), Qt::CaseInsensitive));
}

TEST(KoreanRendering, FormWithKoreanCaptionsRendersToAnImage) {
    TestConditionForm form;
    // A child of the form for this picture only. Declared after the form, it is destroyed first,
    // so the form does not try to delete it.
    ProgressBar pbrLoad(&form);
    pbrLoad.Move(360, 5160, 3375, 225);
    pbrLoad.setMax(1000);
    // 400 of 1000 draws the bar 40 percent full.
    pbrLoad.setValue(400);

    form.Show(vbModeless);
    // Chosen after Show, because showing the form is what fills this list.
    form.Combo1.setListIndex(0);
    for (const char* name : {"[37]삼성전자", "[21]엘지전자", "[9]현대자동차"}) form.lst1Item.AddItem(name);
    form.lst1Item.setSelected(0, true);
    form.lst1Item.setSelected(2, true);
    for (const char* n : {"3", "5", "7", "10", "15"}) form.cbo1Item.AddItem(n);
    form.cbo1Item.setListIndex(3);
    form.chk1Item.setValue(vbChecked);
    form.txtName.setText("특허 분석");
    form.txtName.setBackColor(vbYellow);
    form.optFilter.setValue(true);
    // Lets waiting layout and paint events run before the picture is taken.
    QApplication::processEvents();

    // grab paints the form into a pixmap, so no real screen is needed.
    const QImage shot = form.grab().toImage();
    const QString path = QStringLiteral(VELT_BINARY_DIR) + QStringLiteral("/forms_korean_form.png");
    ASSERT_TRUE(shot.save(path, "PNG")) << path.toStdString();
    // 4065 by 6135 twips, divided by 15 twips to the pixel.
    EXPECT_EQ(shot.size(), QSize(271, 409));

    // Captions are drawn: the label, the buttons and the list hold dark
    // glyph pixels where a blank control would hold none.
    for (QWidget* control :
         std::initializer_list<QWidget*>{&form.Label2, &form.cmdOk, &form.lst1Item, &form.chk1Item}) {
        // Each control is pictured by itself, so dark pixels in one cannot make up for missing
        // text in another.
        const QImage part = control->grab().toImage();
        EXPECT_GT(darkPixels(part), 15) << control->metaObject()->className();
    }
    // QFontInfo names the font really used, while font() alone would only repeat what was asked
    // for.
    const QString family = QFontInfo(form.Label2.font()).family();
    EXPECT_TRUE(family.startsWith(QStringLiteral("Nanum"))) << family.toStdString();
    EXPECT_TRUE(QRawFont::fromFont(form.Label2.font()).supportsCharacter(U'년'));
    form.Unload();
}

// True as soon as one character is a whole Hangul syllable (U+AC00 to U+D7A3). Single Hangul
// letters do not count; empty text and text such as "db File (*.db)" give false.
bool hasHangul(const QString& text) {
    for (QChar c : text)
        if (c.unicode() >= 0xAC00 && c.unicode() <= 0xD7A3) return true;
    return false;
}

TEST(KoreanRendering, QtsOwnDialogsSpeakKoreanOnceTheTranslationIsLoaded) {
    ASSERT_TRUE(loadQtKoreanTranslation());
    EXPECT_TRUE(loadQtKoreanTranslation());  // a second call changes nothing

    // Qt's own file dialog, as the programs' open dialogs show it.
    QFileDialog dialog(nullptr, QStringLiteral("데이터베이스 열기"), QStringLiteral(VELT_BINARY_DIR));
    // A native dialog would have no Qt child widgets to search or picture.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setFont(defaultFormFont());
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setNameFilters({QStringLiteral("db File (*.db)")});
    useKoreanFileDialog(dialog);
    dialog.show();
    QApplication::processEvents();
    auto* buttons = dialog.findChild<QDialogButtonBox*>();
    ASSERT_NE(buttons, nullptr);
    for (QAbstractButton* button : buttons->buttons())
        EXPECT_TRUE(hasHangul(button->text())) << button->text().toStdString();
    int koreanLabels = 0;
    for (QLabel* label : dialog.findChildren<QLabel*>())
        if (hasHangul(label->text())) ++koreanLabels;
    EXPECT_GE(koreanLabels, 2);  // "look in", "file name", "files of type"
    // The list of files: its column heads, the type of a folder and the
    // modification dates in Korean, whatever the desktop's locale.
    auto* files = dialog.findChild<QTreeView*>(QStringLiteral("treeView"));
    ASSERT_NE(files, nullptr);
    QAbstractItemModel* model = files->model();
    for (int column = 0; column < model->columnCount(files->rootIndex()); ++column)
        EXPECT_TRUE(hasHangul(model->headerData(column, Qt::Horizontal).toString())) << column;
    // The file model reads the folder in the background, so the rows come in later. This waits up
    // to 400 times 10 ms, about 4 seconds, and stops at the first row. If none comes, the loop
    // over the rows does nothing and the folder check after it fails.
    for (int i = 0; i < 400 && model->rowCount(files->rootIndex()) == 0; ++i) QTest::qWait(10);
    bool sawFolder = false;
    for (int row = 0; row < model->rowCount(files->rootIndex()); ++row) {
        // In Qt's file model column 2 is the type and column 3 the modification date.
        const QModelIndex type = model->index(row, 2, files->rootIndex());
        const QString date = model->index(row, 3, files->rootIndex()).data().toString();
        // A date in Korean form carries the word for morning or afternoon, which shows that the
        // Korean locale was used for it.
        EXPECT_TRUE(date.contains(QStringLiteral("오전")) || date.contains(QStringLiteral("오후")))
            << date.toStdString();
        if (type.data().toString() == QStringLiteral("폴더")) sawFolder = true;
        // Shown whole.
        QApplication::processEvents();
        EXPECT_GE(files->header()->sectionSize(3), files->fontMetrics().horizontalAdvance(date)) << date.toStdString();
    }
    EXPECT_TRUE(sawFolder) << "the build folder holds folders";
    const QString path = QStringLiteral(VELT_BINARY_DIR) + QStringLiteral("/forms_korean_file_dialog.png");
    EXPECT_TRUE(dialog.grab().toImage().save(path, "PNG")) << path.toStdString();
    dialog.hide();

    // The standard buttons of Qt's own boxes.
    QDialogButtonBox standard(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    // The box was made after the translation was loaded; its buttons take their texts when they
    // are made.
    EXPECT_TRUE(hasHangul(standard.button(QDialogButtonBox::Cancel)->text()));
}

}  // namespace
