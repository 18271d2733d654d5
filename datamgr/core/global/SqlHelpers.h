#pragma once
// The value helpers of module Global that nearly every procedure and dialog
// of the data manager calls. Values are velt::db::Variant: a number, a text,
// Empty (nothing assigned; 0 in a comparison with a number, "" with a text)
// or Null (the database's missing value).

#include "datamgr/core/global/TextHelpers.h"
#include "platform/db/Variant.h"

#include <string>
#include <string_view>
#include <vector>

namespace velt::mgr {

// The smaller / larger of two values: a when a <= b (a >= b), else b. Equal
// values give a; when either is Null the comparison is not true and b is
// given. Numbers compare numerically, texts by character codes, a number is
// less than a text.
velt::db::Variant MinOf(const velt::db::Variant& a, const velt::db::Variant& b);
velt::db::Variant MaxOf(const velt::db::Variant& a, const velt::db::Variant& b);

// A number typed into a dialog: its value as a 32-bit integer (halves to
// even), or Empty with the string id of the refusal: 1339 when it does not
// read as a number, 1340 when its text has more than 8 characters or its
// value does not fit 32 bits. Empty as the value gives the default
// converted. The dialog shows the refusal (CheckNumberInput, Notices.h).
struct NumberInput {
    velt::db::Variant value;
    int refusal = 0;  // 0 when accepted
};
NumberInput ReadNumberInput(const velt::db::Variant& value, const velt::db::Variant& defaultValue);

// The value to bind for a text column: Null for Empty, Null, an empty or
// all-blank text; otherwise the text (a number in its text form) trimmed of
// leading and trailing blanks. Quotes stay as they are: the value is bound,
// never spliced into the statement.
velt::db::Variant SqlQuote(const velt::db::Variant& value);

// The default when the shared record set gRs (gRsSource) is at its end or the
// value is Null; otherwise the value unchanged. Raises the record set's error
// when it was never created or is closed.
velt::db::Variant NVL(const velt::db::Variant& value, const velt::db::Variant& defaultValue);
velt::db::Variant NVLSource(const velt::db::Variant& value, const velt::db::Variant& defaultValue);
// NVL of a field of the current row of gRs (gRsSource), read only when the
// record set is not at its end.
velt::db::Variant NVLField(std::string_view fieldName, const velt::db::Variant& defaultValue);
velt::db::Variant NVLSourceField(std::string_view fieldName, const velt::db::Variant& defaultValue);

// Split a multi-valued text at "|", "$", "," or " " into items from index 0,
// at most 99 of them; items are not trimmed and empty items stay. A blank
// text, Empty or Null sets the count to 0 and leaves the array untouched;
// entries beyond the items written keep what they held. The array grows when
// it is shorter than the items written.
void SplitByBar(std::vector<std::string>& items, const velt::db::Variant& text, int& count);
void SplitByDollar(std::vector<std::string>& items, const velt::db::Variant& text, int& count);
void SplitByComma(std::vector<std::string>& items, const velt::db::Variant& text, int& count);
void SplitBySpace(std::vector<std::string>& items, const velt::db::Variant& text, int& count);

// Splits both texts at "|" and pads the second array with empty texts up to
// the count of the first, which is the count given back.
void SplitPairByBar(std::vector<std::string>& first, std::vector<std::string>& second,
                    const velt::db::Variant& firstText, const velt::db::Variant& secondText, int& count);

}  // namespace velt::mgr
