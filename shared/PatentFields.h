#pragma once
// The 27 patent fields that the record grids and field lists offer, in their
// one fixed order: the patent data navigator's grid (columns 1 to 27), the
// keyword-grading dialog's patent grid and the field-designation list's
// choice of columns (list position = field number - 1). Each field is a
// column of ApplMain and of its working copy ApplMainTemp; its caption is a
// text of the data manager's string table, named by id, so that every
// program shows the same words.
//
// Also here: the patent kinds, the codes of patent_class and the ids of the
// names shown in their place.
//
// Plain constants; nothing allocates or depends on Qt.

#include <array>
#include <cstddef>
#include <string_view>

namespace velt::fields {

struct PatentField {
    int number;          // 1 .. 27: grid column and list position + 1
    const char* column;  // the column of ApplMain / ApplMainTemp
    int captionId;       // the caption's id in the data manager's string table
    int width;           // column width in the grids, twips
};

inline constexpr int kPatentFieldCount = 27;

// In field-number order: kPatentFields[n - 1] is field n.
inline constexpr std::array<PatentField, kPatentFieldCount> kPatentFields = {{
    {1, "appl_num", 1083, 1500},           // 출원번호
    {2, "appl_date", 1088, 1000},          // 출원일자
    {3, "reg_num", 1086, 1500},            // 등록번호
    {4, "reg_date", 1091, 1000},           // 등록일자
    {5, "patent_class", 1134, 1000},       // 특허종류
    {6, "public_num", 1084, 1500},         // 공개번호
    {7, "public_date", 1089, 1000},        // 공개일자
    {8, "anno_num", 1085, 1500},           // 공고번호
    {9, "anno_date", 1090, 1000},          // 공고일자
    {10, "priority_nums", 1087, 1500},     // 우선권번호
    {11, "priority_dates", 1092, 1500},    // 우선권주장일
    {12, "assignees", 1093, 1500},         // 출원인
    {13, "assignees_country", 1323, 1000}, // 출원인국적
    {14, "inventors", 1094, 1500},         // 발명자
    {15, "ipc", 1137, 1000},               // IPC 코드
    {16, "uscodes", 1141, 1000},           // US Class
    {17, "title", 1135, 2000},             // 제목
    {18, "abstract", 1081, 2000},          // 초록
    {19, "claim_scope", 1082, 2000},       // 청구범위
    {20, "keyword", 1306, 1000},           // 키워드
    {21, "review_comment", 1142, 1000},    // 검토의견
    {22, "citations", 1139, 1500},         // 인용특허
    {23, "families", 1138, 1000},          // 대응특허
    {24, "code_importance", 1100, 1000},   // 중요도코드
    {25, "code_tech", 1099, 1000},         // 기술코드
    {26, "code_value", 1101, 1000},        // 기술특성
    {27, "drawing_file", 1242, 1000},      // 대표도면
}};

// Column 0 of the grids numbers the rows: its caption is this literal (not a
// string-table text) and its width in twips.
inline constexpr const char* kRowNumberCaption = "No";
inline constexpr int kRowNumberWidth = 500;

// Field n (1 .. 27), or null for any other number.
constexpr const PatentField* patentField(int number) {
    return number >= 1 && number <= kPatentFieldCount ? &kPatentFields[static_cast<std::size_t>(number - 1)]
                                                       : nullptr;
}

// The field shown from a column (the exact column name), or null.
constexpr const PatentField* patentFieldOfColumn(std::string_view column) {
    for (const PatentField& field : kPatentFields)
        if (column == field.column) return &field;
    return nullptr;
}

// The document-number fields whose country column follows the number's
// first two characters when the number is edited (registration, publication,
// announcement number).
struct NumberCountry {
    int number;               // field number
    const char* countryColumn;
};
inline constexpr std::array<NumberCountry, 3> kNumberCountries = {{
    {3, "reg_country"},
    {6, "public_country"},
    {8, "anno_country"},
}};

// Patent kinds: the codes stored in patent_class and the string ids of the
// names shown in their place. Any other stored value shows as stored.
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

}  // namespace velt::fields
