// The duplicate policy as the policy dialog and the import dialog show and
// store it: what a stored value shows, what OK and Close store, and what the
// tree-menu dispatcher answers.
#include "datamgr/core/global/ModuleState.h"
#include "datamgr/core/tree/TreeMenus.h"
#include "datamgr/exchange/ExchangeDialogList.h"
#include "datamgr/exchange/frmExcelImport.h"
#include "datamgr/exchange/frmOptions.h"
#include "platform/forms/Constants.h"
#include "tests/datamgr/exchange/ExchangeFixture.h"

namespace velt::mgr::exchange::test {
namespace {

using velt::db::Variant;
using velt::mgr::exchange::frmExcelImport;
using velt::mgr::exchange::frmOptions;

// The helpers write and read the 'merge_type' row directly in the database, past the dialogs, so
// that what a dialog shows or stores is checked against the table itself.
class PolicyDialogTest : public ExchangeTest {
protected:
    // nullopt: no 'merge_type' row at all.
    void storePolicy(const std::optional<Variant>& value) {
        // Deleting first leaves one row or none, whatever the case before stored. A Null value
        // still inserts a row, which differs from nullopt, where the row is missing.
        db().execute("DELETE FROM Options WHERE name = 'merge_type'");
        if (value) db().execute("INSERT INTO Options(name, opt_value) VALUES('merge_type', ?)", {*value});
    }
    Rows policyRows() { return rows("SELECT opt_value FROM Options WHERE name = 'merge_type'"); }

    template <class Form>
    static int shownOption(const Form& form) {
        // The sum is 1 just when a single button is chosen. No button or several give 0, which
        // matches none of the expected options 1 to 3.
        const int chosen = int(form.optCon1->Value()) + int(form.optCon2->Value()) + int(form.optCon3->Value());
        if (chosen != 1) return 0;
        return form.optCon1->Value() ? 1 : form.optCon2->Value() ? 2 : 3;
    }
};

// One case serves both dialogs; the import dialog's test closes without storing and so does not
// use afterOk.
struct StoredCase {
    const char* name;
    std::optional<Variant> stored;
    int shown;            // the option button chosen at load
    const char* afterOk;  // what OK without a change stores
};

// The three codes count only in their exact upper-case spelling. Empty, Null, unknown, lower-case
// and missing values all show option 2, and OK then stores NEW in their place.
const StoredCase kStoredCases[] = {
    {"CUR", Variant(std::string("CUR")), 1, "CUR"},
    {"NEW", Variant(std::string("NEW")), 2, "NEW"},
    {"MRG", Variant(std::string("MRG")), 3, "MRG"},
    {"empty", Variant(std::string("")), 2, "NEW"},
    {"Null", Variant::null(), 2, "NEW"},
    {"XYZ", Variant(std::string("XYZ")), 2, "NEW"},
    {"lower case cur", Variant(std::string("cur")), 2, "NEW"},
    {"missing row", std::nullopt, 2, "NEW"},
};

TEST_F(PolicyDialogTest, PolicyDialogShowsWhatTheMergeAppliesAndOkStoresIt) {
    for (const StoredCase& c : kStoredCases) {
        SCOPED_TRACE(c.name);
        storePolicy(c.stored);
        frmOptions form;
        // Show returns here with the dialog still loaded, although it is modal, so the test
        // presses the buttons itself afterwards.
        form.Show(velt::forms::vbModal);
        EXPECT_EQ(form.Caption(), "VELT 2.1 - 환경설정");
        EXPECT_EQ(shownOption(form), c.shown);
        // Cleared first, so that the -1 expected below can only have been set by the click.
        velt::mgr::gintDialogResult = 0;
        form.cmdOk_Click();
        EXPECT_FALSE(form.Loaded());
        EXPECT_EQ(velt::mgr::gintDialogResult, -1);
        ASSERT_EQ(policyRows().size(), 1u) << "OK writes exactly one row, also when it was missing";
        EXPECT_EQ(policyRows()[0][0], Variant(std::string(c.afterOk)));
    }
}

TEST_F(PolicyDialogTest, ImportDialogShowsTheSamePolicy) {
    for (const StoredCase& c : kStoredCases) {
        SCOPED_TRACE(c.name);
        storePolicy(c.stored);
        frmExcelImport form;
        form.Show(velt::forms::vbModal);
        EXPECT_EQ(shownOption(form), c.shown);
        form.cmdClose_Click();
    }
}

TEST_F(PolicyDialogTest, EachChoiceIsStoredAndCloseStoresNothing) {
    const char* codes[] = {"CUR", "NEW", "MRG"};
    for (int option = 1; option <= 3; ++option) {
        SCOPED_TRACE(codes[option - 1]);
        // XYZ equals none of the three codes, so a store by Close would be noticed for every
        // option, even for option 2, which the dialog already shows for an unknown value.
        storePolicy(Variant(std::string("XYZ")));
        {
            // The block destroys the closed dialog before a second one is loaded from the same,
            // still unchanged, policy.
            frmOptions form;
            form.Show(velt::forms::vbModal);
            (option == 1 ? form.optCon1 : option == 2 ? form.optCon2 : form.optCon3)->setValue(true);
            form.cmdClose_Click();
            EXPECT_EQ(velt::mgr::gintDialogResult, -1);
        }
        EXPECT_EQ(policyRows()[0][0], Variant(std::string("XYZ")));
        frmOptions form;
        form.Show(velt::forms::vbModal);
        (option == 1 ? form.optCon1 : option == 2 ? form.optCon2 : form.optCon3)->setValue(true);
        form.cmdOk_Click();
        EXPECT_EQ(policyRows()[0][0], Variant(std::string(codes[option - 1])));
    }
    EXPECT_TRUE(m_script.messages().empty());
}

TEST_F(PolicyDialogTest, DispatcherAnswersNothingDoneAfterOkAndClose) {
    velt::mgr::TreeDialogRegistry registry;
    velt::mgr::exchange::registerExchangeDialogs(registry);
    const std::int32_t subject = addSubject("반도체");
    for (const bool ok : {true, false}) {
        SCOPED_TRACE(ok ? "OK" : "Close");
        storePolicy(Variant(std::string("CUR")));
        // The handler runs while the dispatcher has the dialog open and stands in for the user.
        // The cast to a reference throws if the menu opens some other form.
        m_script.onModalShow([ok](velt::forms::Form& shown) {
            auto& form = dynamic_cast<frmOptions&>(shown);
            form.optCon3->setValue(true);
            if (ok)
                form.cmdOk_Click();
            else
                form.cmdClose_Click();
        });
        std::int32_t id = subject;
        velt::mgr::tree::TreeMenuTexts texts;
        // The answer is -1 for OK and Close alike, so a caller cannot tell them apart by it; only
        // the stored policy differs, MRG after OK and CUR after Close.
        EXPECT_EQ(velt::mgr::tree::VeltTreeMgrMenus(id, 501, texts, registry), -1);
        EXPECT_EQ(texts.appMsg, "succeed");
        EXPECT_EQ(policyRows()[0][0], Variant(std::string(ok ? "MRG" : "CUR")));
    }
    registry.clearInstances();
}

TEST_F(PolicyDialogTest, AFailedStoreKeepsTheDialogOpenAndThePolicy) {
    // The row has to exist: the trigger below fires for an updated row, and without one the update
    // would touch nothing and not fail.
    storePolicy(Variant(std::string("CUR")));
    db().execute(
        "CREATE TRIGGER no_policy BEFORE UPDATE ON Options BEGIN SELECT RAISE(ABORT, 'the database is read-only'); "
        "END");
    frmOptions form;
    form.Show(velt::forms::vbModal);
    form.optCon2->setValue(true);
    form.cmdOk_Click();
    // Unlike a successful OK, which unloads the form, a failed store leaves it open with the
    // message shown.
    EXPECT_TRUE(form.Loaded());
    ASSERT_EQ(m_script.messages().size(), 1u);
    EXPECT_NE(m_script.messages()[0].prompt.find("중복해결방식을 저장하지 못했습니다."), std::string::npos);
    // The prompt carries the database's own reason under the dialog's Korean sentence, here the
    // text raised by the trigger.
    EXPECT_NE(m_script.messages()[0].prompt.find("read-only"), std::string::npos);
    EXPECT_EQ(policyRows()[0][0], Variant(std::string("CUR")));
}

}  // namespace
}  // namespace velt::mgr::exchange::test
