#include "datamgr/core/global/ErrorReason.h"

#include "platform/db/DbError.h"
#include "platform/db/ErrorSentence.h"

#include <new>

namespace velt::mgr {

namespace {

// The technical words go on a line of their own under the sentence.
std::string withDetail(const std::string& sentence, std::string_view technical) {
    return technical.empty() ? sentence : sentence + "\n(" + std::string(technical) + ")";
}

bool namesAMissingPart(std::string_view text) {
    return text.find("no such table: ") != std::string_view::npos ||
           text.find("no such column: ") != std::string_view::npos;
}

}  // namespace

std::string ErrorReason(std::string_view technical) {
    if (velt::db::isKoreanText(technical)) return std::string(technical);
    if (namesAMissingPart(technical)) return withDetail(velt::db::sqliteSentence(1, technical), technical);
    return withDetail("작업 중 오류가 생겼습니다.", technical);
}

std::string ErrorReason(const std::exception& e) {
    const std::string_view text = e.what();
    if (velt::db::isKoreanText(text)) return std::string(text);
    if (dynamic_cast<const std::bad_alloc*>(&e)) return "메모리가 부족합니다.";
    if (const auto* db = dynamic_cast<const velt::db::DbError*>(&e); db && db->code() != 0)
        return withDetail(velt::db::sqliteSentence(db->code(), text), text);
    return ErrorReason(text);
}

}  // namespace velt::mgr
