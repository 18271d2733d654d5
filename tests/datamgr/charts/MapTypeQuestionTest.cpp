// The charts family: its registration list and the map-type question of the
// entry maps.

#include "datamgr/charts/ChartDialogList.h"
#include "datamgr/charts/frmChartTypeCondition.h"
#include "datamgr/core/global/StringTable.h"
#include "tests/datamgr/core/charts/ChartsFixture.h"

#include <gtest/gtest.h>

namespace velt::mgr::charts::test {
namespace {

// Checks that registration gives the registry a map-type question, then runs AskMapType against a
// scripted user who picks an option and presses a button on the modal form. The answer is checked
// through the return value, the output string and gintChartResult together.
TEST(ChartDialogListTest, RegistersTheMapTypeQuestion) {
    ChartRegistry registry;
    registerChartDialogs(registry);
    EXPECT_TRUE(registry.mapTypeQuestion());
}

class MapTypeQuestionTest : public ChartsTest {};

// The question opens on the new-entry map; the option last clicked and the
// button decide the answer.
TEST_F(MapTypeQuestionTest, AnswersTheOptionChosenAndWhetherOkWasPressed) {
    const std::int32_t s = addSubject("반도체");
    struct Case {
        const char* name;
        bool entryPeriod;
        bool ok;
        // Expected on Close too: the third case returns false yet still yields "B", so only the
        // return value tells whether OK was pressed.
        const char* mapType;
    } cases[] = {
        {"new entry, OK", false, true, "A"},
        {"entry period, OK", true, true, "B"},
        {"entry period, Close", true, false, "B"},
    };
    for (const Case& c : cases) {
        std::string caption, frame;
        // Captures this pass's locals by reference, so it is set anew in each pass, before
        // AskMapType shows the form.
        m_script.onModalShow([&](velt::forms::Form& form) {
            auto& question = dynamic_cast<frmChartTypeCondition&>(form);
            caption = question.Caption();
            frame = question.Frame1->Caption();
            // Read before any click; in the third case it also shows that the second's
            // entry-period choice was not kept.
            EXPECT_TRUE(question.optNewEntry->Value()) << c.name;
            if (c.entryPeriod) question.optEntryPeriod->setValue(true);
            if (c.ok)
                question.cmdOk_Click();
            else
                question.cmdClose_Click();
        });
        std::string mapType;
        EXPECT_EQ(AskMapType(s, "CHT017", mapType), c.ok) << c.name;
        EXPECT_EQ(mapType, c.mapType) << c.name;
        EXPECT_EQ(gintChartResult, c.ok ? 1 : -1) << c.name;
        // The caption starts empty, so this also fails if no form was shown.
        EXPECT_EQ(caption, "VELT 2.1 - 반도체") << c.name;
        EXPECT_EQ(frame, LoadResString(1016)) << c.name;
    }
}

}  // namespace
}  // namespace velt::mgr::charts::test
