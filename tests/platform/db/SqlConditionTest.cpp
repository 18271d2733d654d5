/*
 * Checks isOneExpression with a table of texts: conditions that stay a single SQL expression are
 * accepted, while blank texts and those that could end or comment out the surrounding statement
 * are refused.
 */
#include "platform/db/SqlCondition.h"

#include <gtest/gtest.h>

#include <string>

using velt::db::isOneExpression;

TEST(IsOneExpression, TellsOneExpressionFromTextThatBreaksOut) {
    struct Case {
        const char* text;
        bool one;
    };
    // Counting parentheses is not enough: "1) OR (1" has one of each, yet placed inside "(...)" it
    // becomes "(1) OR (1)". Marks within quotes or brackets don't count.
    const Case cases[] = {
        {"patent_class = '11'", true},
        {"(title LIKE '%특허%' OR abstract LIKE '%검색%') AND NOT (ipc LIKE 'G06F%')", true},
        {"title = 'it''s (not) a -- comment; nor /* this */'", true},
        {"\"appl date\" > '2001' AND [reg num] IS NOT NULL AND `x` = 1", true},
        {"appl_num IN (SELECT appl_num FROM ApplMain WHERE subject_id = 3)", true},
        {"", false},
        {"   ", false},
        {"1) OR (1", false},
        {"1) THEN 1 ELSE 0 END, title='INJECTED' WHERE subject_id <> ?1 --", false},
        {"1=1 --", false},
        {"1=1 /* rest", false},
        {"1=1; DROP TABLE ApplMain", false},
        {"(1=1", false},
        {"title = 'open quote", false},
        {"[open name", false},
        {"title = 'a' -- ) OR (1", false},
    };
    for (const Case& c : cases) EXPECT_EQ(isOneExpression(c.text), c.one) << c.text;
}
