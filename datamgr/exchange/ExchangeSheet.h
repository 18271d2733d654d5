#pragma once
// The exchange sheet: the layout of the workbook in which a subject's
// patents leave the system and come back. The export writes it exactly so;
// the import finds its columns by the caption texts of row 1 in any order,
// which is why A1 carries a note asking the user to move columns freely but
// to leave their captions alone.
//
//   sheet "Sheet1"; row 1 the captions (15 points high, red on solid light
//   grey, centred); row 1 + n the n-th patent (13.5 points high), in the
//   order of the application numbers; column A "No" (n as text), then the
//   27 fields below, each a column of ApplMainTemp written as its text.
//
// Plain constants: captions are ids of the data manager's string table.

#include <array>
#include <cstdint>

namespace velt::mgr::exchange {

inline constexpr const char* kExchangeSheetName = "Sheet1";

struct ExchangeColumn {
    const char* column;  // the column of ApplMainTemp
    int captionId;       // its caption, a text of the string table
    double width;        // column width in characters of the standard font
};

// Column A numbers the patents; its caption is this literal.
inline constexpr const char* kRowNumberCaption = "No";
inline constexpr double kRowNumberWidth = 5;

// Columns B to AB, in sheet order.
inline constexpr std::array<ExchangeColumn, 27> kExchangeColumns = {{
    {"appl_num", 1083, 15},           // 출원번호
    {"appl_date", 1088, 10},          // 출원일자
    {"reg_num", 1086, 10},            // 등록번호
    {"reg_date", 1091, 10},           // 등록일자
    {"patent_class", 1134, 10},       // 특허종류 (the kind's name)
    {"public_num", 1084, 10},         // 공개번호
    {"public_date", 1089, 10},        // 공개일자
    {"anno_num", 1085, 10},           // 공고번호
    {"anno_date", 1090, 10},          // 공고일자
    {"priority_nums", 1087, 10},      // 우선권번호
    {"priority_dates", 1092, 10},     // 우선권주장일
    {"assignees", 1093, 15},          // 출원인
    {"assignees_country", 1323, 10},  // 출원인국적
    {"inventors", 1094, 15},          // 발명자
    {"ipc", 1137, 10},                // IPC 코드
    {"uscodes", 1141, 10},            // US Class
    {"title", 1135, 20},              // 제목
    {"abstract", 1081, 20},           // 초록
    {"claim_scope", 1082, 20},        // 청구범위
    {"keyword", 1306, 10},            // 키워드
    {"review_comment", 1142, 10},     // 검토의견
    {"citations", 1139, 15},          // 인용특허
    {"families", 1138, 10},           // 대응특허
    {"code_importance", 1100, 10},    // 중요도코드
    {"code_tech", 1099, 10},          // 기술코드
    {"code_value", 1101, 10},         // 기술특성
    {"drawing_file", 1242, 10},       // 대표도면
}};

// A caption the import also recognises, though the export does not write it.
inline constexpr int kExpiryYearCaptionId = 1307;  // 예상권리만료년도 -> valid_thru

inline constexpr double kCaptionRowHeight = 15;
inline constexpr double kPatentRowHeight = 13.5;
// Colour index 3 (red) and 15 (light grey) of the spreadsheet's default
// palette.
inline constexpr std::uint32_t kCaptionFontColor = 0xFF0000;
inline constexpr std::uint32_t kCaptionFill = 0xC0C0C0;
// The note on A1.
inline constexpr int kSheetNoteId = 1294;

// Patent kinds: the codes of patent_class and the ids of the names the sheet
// shows in their place. Any other value travels as stored.
struct PatentKind {
    const char* code;
    int nameId;
};
inline constexpr std::array<PatentKind, 6> kPatentKinds = {{
    {"11", 1206},  // 공개특허
    {"12", 1207},  // 공개실용
    {"21", 1208},  // 등록특허
    {"22", 1209},  // 등록실용
    {"31", 1343},  // 공고특허
    {"32", 1344},  // 공고실용
}};

}  // namespace velt::mgr::exchange
