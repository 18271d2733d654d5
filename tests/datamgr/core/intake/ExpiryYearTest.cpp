// Expiry years of rights: fixed terms and cut-off dates per country and kind.

#include "datamgr/core/intake/ExpiryYear.h"

#include <gtest/gtest.h>

#include <string>

using namespace velt::mgr::intake;

namespace velt::mgr::intake::test {
namespace {

// The country is read from the start of applNum. In patentClass the second character decides the
// kind: 11 and 21 are treated alike as patents, 12 and 22 as utility models, and other or shorter
// values give no year. An empty date means that its term does not take part. The name becomes part
// of the test's name, so it must be unique and hold only letters, digits and underscores.
struct ExpiryCase {
    const char* name;
    std::string applNum, patentClass, applDate, annoDate, regDate;
    int expected;
};

// Expected years for Korean patents are the smallest of the terms in the range of the filing date.
// Up to 1987-06-30 these are filing + 15, announcement + 12 and registration + 12; up to
// 1990-08-31 announcement + 15 and registration + 12; up to 1996-06-30 filing + 20 and
// announcement + 15; later filing + 20 alone. For instance, filing 1987-07-01, announcement 1990
// and registration 1991 give the smaller of 2005 and 2003. An empty filing date falls into the
// first range, so announcement 1990 and registration 1992 give 2002.
class ExpiryYearTest : public ::testing::TestWithParam<ExpiryCase> {};

// Korean utility models expect the smallest of filing + 12, announcement + 10 and registration +
// 10 up to 1990-08-31, and the same with filing + 15 up to 1996-06-30. After that only the filing
// year counts: + 15 up to 1999-06-30 and + 10 from the next day, so one day moves the result from
// 2014 to 2009.
TEST_P(ExpiryYearTest, GivesYear) {
    const ExpiryCase& c = GetParam();
    EXPECT_EQ(ExpiryYear(c.applNum, c.patentClass, c.applDate, c.annoDate, c.regDate), c.expected);
}

constexpr int kNone = kNoExpiryYear;

// Japanese patents filed up to 1995-06-30 take the smaller of filing + 20 and announcement + 15,
// later ones filing + 20; models take filing + 15 or announcement + 10, then filing + 6. American
// patents change from registration + 17 to filing + 20 after 1995-06-07. As text, an undashed date
// sorts after the dashed dates of its own year, because a digit stands above the dash; the
// undashed case lies in 1999, where the year alone settles a patent's range.
INSTANTIATE_TEST_SUITE_P(
    Terms, ExpiryYearTest,
    ::testing::Values(
        // Korean patents.
        ExpiryCase{"KrPatentFirstRangeFilingWins", "KR1984000001", "21", "1984-03-02", "1988-01-01", "1989-01-01",
                   1999},
        ExpiryCase{"KrPatentCutOffDayInFirstRange", "KR1987000001", "21", "1987-06-30", "1995-01-01", "1996-01-01",
                   2002},
        ExpiryCase{"KrPatentSecondRangeIgnoresFiling", "KR1987000002", "21", "1987-07-01", "1990-01-01", "1991-01-01",
                   2003},
        ExpiryCase{"KrPatentThirdRange", "KR1992000001", "11", "1992-01-01", "2000-01-01", "", 2012},
        ExpiryCase{"KrPatentAfter1996", "KR1999000001", "21", "1999-05-01", "2001-01-01", "2002-01-01", 2019},
        ExpiryCase{"KrPatentWithoutFilingDate", "KR0000000001", "21", "", "1990-01-01", "1992-01-01", 2002},
        ExpiryCase{"KrPatentNoYearsAtAll", "KR0000000002", "21", "", "", "", kNone},
        // Korean utility models.
        ExpiryCase{"KrModelFirstRange", "KR1989000001", "22", "1989-01-01", "1990-01-01", "1992-01-01", 2000},
        ExpiryCase{"KrModelSecondRange", "KR1993000001", "22", "1993-01-01", "1995-01-01", "1996-01-01", 2005},
        ExpiryCase{"KrModelCutOff1999", "KR1999000002", "22", "1999-06-30", "", "", 2014},
        ExpiryCase{"KrModelAfter1999", "KR1999000003", "22", "1999-07-01", "", "", 2009},
        // Japanese rights.
        ExpiryCase{"JpPatentBefore1995", "JP1990000001", "21", "1990-01-01", "1993-01-01", "", 2008},
        ExpiryCase{"JpPatentAfter1995", "JP1996000001", "11", "1996-01-01", "", "", 2016},
        ExpiryCase{"JpModelBefore1995", "JP1990000002", "22", "1990-01-01", "1992-01-01", "", 2002},
        ExpiryCase{"JpModelAfter1995", "JP1996000002", "12", "1996-01-10", "", "", 2002},
        // American rights.
        ExpiryCase{"UsPatentCutOffDay", "US1995000001", "21", "1995-06-07", "", "1997-01-01", 2014},
        ExpiryCase{"UsPatentAfterCutOff", "US1995000002", "21", "1995-06-08", "", "1997-01-01", 2015},
        ExpiryCase{"UsModel", "US1995000003", "22", "1995-06-08", "", "1997-01-01", kNone},
        // Nothing determined.
        ExpiryCase{"EuropeanApplication", "EP1995000001", "21", "1995-01-01", "", "1997-01-01", kNone},
        ExpiryCase{"InternationalApplication", "WO1995000001", "11", "1995-01-01", "", "", kNone},
        ExpiryCase{"EmptyClass", "KR1999000004", "", "1999-01-01", "", "", kNone},
        ExpiryCase{"SingleCharacterClass", "KR1999000005", "2", "1999-01-01", "", "", kNone},
        ExpiryCase{"OtherKind", "KR1999000006", "23", "1999-01-01", "", "", kNone},
        ExpiryCase{"LowerCaseCountry", "kr1999000007", "21", "1999-01-01", "", "", kNone},
        // Each term decides where it is the smallest, and each cut-off day
        // belongs to the earlier range (the dates are chosen so that the
        // neighbouring range would give another year).
        ExpiryCase{"KrPatentFirstRangeRegistrationWins", "KR1985000001", "21", "1985-01-01", "1995-01-01", "1987-01-01",
                   1999},
        ExpiryCase{"KrPatentSecondRangeAnnouncementWins", "KR1988000001", "21", "1988-01-01", "1989-01-01",
                   "1995-01-01", 2004},
        ExpiryCase{"KrPatentCutOff1990InSecondRange", "KR1990000001", "21", "1990-08-31", "1992-01-01", "1994-01-01",
                   2006},
        ExpiryCase{"KrPatentAfterCutOff1990", "KR1990000002", "21", "1990-09-01", "1992-01-01", "1994-01-01", 2007},
        ExpiryCase{"KrPatentCutOff1996InThirdRange", "KR1996000001", "21", "1996-06-30", "1997-01-01", "", 2012},
        ExpiryCase{"KrPatentAfterCutOff1996", "KR1996000002", "21", "1996-07-01", "1997-01-01", "", 2016},
        ExpiryCase{"KrModelFirstRangeFilingWins", "KR1985000002", "22", "1985-01-01", "1990-01-01", "1991-01-01", 1997},
        ExpiryCase{"KrModelFirstRangeRegistrationWins", "KR1985000003", "22", "1985-01-01", "1995-01-01", "1986-01-01",
                   1996},
        ExpiryCase{"KrModelCutOff1990InFirstRange", "KR1990000003", "22", "1990-08-31", "1995-01-01", "1996-01-01",
                   2002},
        ExpiryCase{"KrModelAfterCutOff1990FilingWins", "KR1990000004", "22", "1990-09-01", "1996-01-01", "1997-01-01",
                   2005},
        ExpiryCase{"KrModelSecondRangeRegistrationWins", "KR1993000002", "22", "1993-01-01", "1999-01-01", "1995-01-01",
                   2005},
        ExpiryCase{"KrModelCutOff1996InSecondRange", "KR1996000003", "22", "1996-06-30", "1997-01-01", "1998-01-01",
                   2007},
        ExpiryCase{"KrModelAfterCutOff1996", "KR1996000004", "22", "1996-07-01", "1997-01-01", "1998-01-01", 2011},
        ExpiryCase{"JpPatentFirstRangeFilingWins", "JP1990000003", "21", "1990-01-01", "2000-01-01", "", 2010},
        ExpiryCase{"JpPatentCutOffDayInFirstRange", "JP1995000001", "21", "1995-06-30", "1996-01-01", "", 2011},
        ExpiryCase{"JpPatentAfterCutOff", "JP1995000002", "21", "1995-07-01", "1996-01-01", "", 2015},
        ExpiryCase{"JpModelFirstRangeFilingWins", "JP1990000004", "22", "1990-01-01", "2000-01-01", "", 2005},
        ExpiryCase{"JpModelCutOffDayInFirstRange", "JP1995000003", "22", "1995-06-30", "1996-01-01", "", 2006},
        ExpiryCase{"JpModelAfterCutOff", "JP1995000004", "22", "1995-07-01", "1996-01-01", "", 2001},
        // Dates without dashes still give their year and compare as text.
        ExpiryCase{"DateWithoutDashes", "KR1999000008", "21", "19990501", "", "", 2019},
        ExpiryCase{"YearNotANumber", "KR1999000009", "21", "ABCD-01-01", "", "", kNone}),
    [](const ::testing::TestParamInfo<ExpiryCase>& info) { return std::string(info.param.name); });

// The undetermined value must turn into empty text, so that its number never shows up as if it
// were a year.
TEST(ExpiryYearText, EmptyForUndetermined) {
    EXPECT_EQ(expiryYearText(kNoExpiryYear), "");
    EXPECT_EQ(expiryYearText(2019), "2019");
}

}  // namespace
}  // namespace velt::mgr::intake::test
