// The site rule records and the views the plug-ins read.

#include "agent/engine/CDetailPatentRule.h"
#include "agent/engine/CPatentListRule.h"
#include "agent/engine/CSearchUrlRule.h"

#include <gtest/gtest.h>

#include <string>

using namespace velt::agent;

namespace {

// Checks the rule records through the plain C-style views they hand out with GetView. Each test
// fills a record with its setters, then compares the view's strings, counts and arrays with what
// was put in. The cases cover new records, copies and records that are set a second time, where
// text or items left over from the earlier state would show up.
TEST(SiteRules, NewRecordsAreEmptyAndTheirViewsHoldNoNulls) {
    const CSearchUrlRule url;
    const VeltSearchUrlRule* u = url.GetView();
    for (const char* var : u->m_astrVar) EXPECT_STREQ(var, "");
    EXPECT_STREQ(u->m_strSearchType, "");
    EXPECT_STREQ(u->m_strHomePageUrl, "");
    EXPECT_EQ(u->m_nNumPerPage, 0);

    const CPatentListRule list;
    EXPECT_STREQ(list.GetView()->m_strUrlPrefix, "");
    EXPECT_EQ(list.GetView()->m_nNumPerPage, 0);

    const CDetailPatentRule detail;
    EXPECT_EQ(detail.GetView()->m_nFieldCount, 0);
    // Only strings are promised to be non-null: an empty field list is a null pointer with a count
    // of 0, so a reader must go by the count before it touches the array.
    EXPECT_EQ(detail.GetView()->m_lstFields, nullptr);
    EXPECT_STREQ(detail.GetView()->m_strPatentType, "");
}

TEST(SiteRules, SearchUrlViewFollowsEverySetAndCopy) {
    SearchUrlValues values;
    // Every slot gets a text of its own, v0, v1 and so on, so a view that mixed up two slots would
    // fail: the check of VELT_VAR_IPC below expects v11, the text of slot 11.
    for (std::size_t i = 0; i < values.m_astrVar.size(); ++i)
        values.m_astrVar[i] = std::string("v").append(std::to_string(i));
    values.m_strUrlTemplate = "http://example.test/?q=%%QUERY%%";
    values.m_strSearchType = "QUICK";
    values.m_nNumPerPage = 20;
    values.m_strHomePageUrl = "http://example.test/";
    CSearchUrlRule rule;
    rule.Set(values);
    EXPECT_STREQ(rule.GetView()->m_astrVar[VELT_VAR_IPC], "v11");
    EXPECT_STREQ(rule.GetView()->m_strUrlTemplate, "http://example.test/?q=%%QUERY%%");
    EXPECT_EQ(rule.GetView()->m_nNumPerPage, 20);

    CSearchUrlRule copy(rule);
    values.m_strSearchType = "ADVANCED";
    rule.Set(values);
    // The copy's view points into the copy, not into the changed original.
    EXPECT_STREQ(copy.GetView()->m_strSearchType, "QUICK");
    EXPECT_STREQ(rule.GetView()->m_strSearchType, "ADVANCED");
    // Assignment is tested apart from the copy constructor above, since it must replace the text
    // and view of a record already in use.
    copy = rule;
    EXPECT_STREQ(copy.GetView()->m_strSearchType, "ADVANCED");
    // This compares addresses, not text: both strings read ADVANCED, but each record must own its
    // buffer, or changing or destroying one would affect the other's view.
    EXPECT_NE(copy.GetView()->m_strSearchType, rule.GetView()->m_strSearchType);
}

TEST(SiteRules, FieldRulesAndItemsInTheOrderAdded) {
    CDetailPatentRule rule;
    rule.Set(1, "");
    rule.AddFieldRule("Title", 2, "");
    rule.AddRuleItem("Title", "<a>", "</a>", "", "");
    // The name with a trailing bar reaches the same field rule as Title, so this becomes its
    // second item, at index 1.
    rule.AddRuleItem("Title|", "<b>", "</b>", "(", ")");
    rule.AddFieldRule("Inventor", 1, ",");
    rule.AddRuleItem("Inventor", "<i>", "</i>", "", "");
    // No field rule of that name: nothing happens.
    rule.AddRuleItem("Abstract", "<x>", "</x>", "", "");

    ASSERT_EQ(rule.GetFieldCount(), 2);
    ASSERT_NE(rule.FindField("Title"), nullptr);
    EXPECT_EQ(rule.FindField("Title"), rule.FindField("Title|"));
    // Names are matched with regard to case.
    EXPECT_EQ(rule.FindField("title"), nullptr);
    EXPECT_EQ(rule.FindField("Abstract"), nullptr);
    EXPECT_EQ(rule.FindField("Title")->GetItemCount(), 2);
    EXPECT_EQ(rule.FindField("Title")->GetItem(1).GetInnerEnd(), ")");

    const VeltDetailPatentRule* view = rule.GetView();
    EXPECT_EQ(view->m_bRemoveTag, 1);
    ASSERT_EQ(view->m_nFieldCount, 2);
    EXPECT_STREQ(view->m_lstFields[0].m_strName, "Title");
    EXPECT_EQ(view->m_lstFields[0].m_nRuleKind, 2);
    ASSERT_EQ(view->m_lstFields[0].m_nItemCount, 2);
    EXPECT_STREQ(view->m_lstFields[0].m_lstItems[0].m_strStartMark, "<a>");
    EXPECT_STREQ(view->m_lstFields[0].m_lstItems[1].m_strInnerStart, "(");
    EXPECT_STREQ(view->m_lstFields[1].m_strDelimiter, ",");
    EXPECT_STREQ(view->m_lstFields[1].m_lstItems[0].m_strEndMark, "</i>");
}

TEST(SiteRules, SetDeletesTheFieldRulesOfTheEarlierEntry) {
    CDetailPatentRule rule;
    rule.Set(0, "");
    rule.AddFieldRule("Title", 1, "");
    rule.AddRuleItem("Title", "<t>", "</t>", "", "");
    // The second Set starts the record afresh, so the Title rule and its item must vanish from the
    // lookup, the count and the view alike.
    rule.Set(1, "SPECIAL");
    EXPECT_EQ(rule.GetFieldCount(), 0);
    EXPECT_EQ(rule.FindField("Title"), nullptr);
    EXPECT_EQ(rule.GetView()->m_nFieldCount, 0);
    EXPECT_STREQ(rule.GetView()->m_strPatentType, "SPECIAL");
}

TEST(SiteRules, FieldRuleSetRemovesItsItems) {
    CFieldRule field("Title", 1, "");
    EXPECT_EQ(field.AddItem("<t>", "</t>", "", ""), 1);
    field.Set("Abstract", 2, ";");
    EXPECT_EQ(field.GetItemCount(), 0);
    EXPECT_EQ(field.GetView().m_nItemCount, 0);
    EXPECT_EQ(field.GetView().m_lstItems, nullptr);
    EXPECT_STREQ(field.GetView().m_strName, "Abstract");
    EXPECT_STREQ(field.GetView().m_strDelimiter, ";");
}

}  // namespace
