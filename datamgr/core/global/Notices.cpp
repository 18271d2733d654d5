/*
 * Turns results found elsewhere in the data manager into message boxes, with texts that are
 * literals here or numbered string resources. The plain notices build their text, show it and
 * return. The read-only functions form a chain: the state of gConn decides whether a write is
 * refused, and the path of the same connection gives the sentence to show. CheckNumberInput parses
 * first and opens a box only on a refusal.
 */
#include "datamgr/core/global/Notices.h"

#include "datamgr/core/global/ModuleState.h"
#include "datamgr/core/global/SqlHelpers.h"
#include "datamgr/core/global/StringTable.h"
#include "platform/db/DatabaseFiles.h"
#include "platform/db/DbError.h"
#include "platform/forms/MsgBox.h"

namespace velt::mgr {

bool AskRetryConnection() {
    const int answer = velt::forms::MsgBox("MS ACCESS 데이터베이스에 연결할 수 없습니다 !!!",
                                           velt::forms::vbCritical + velt::forms::vbRetryCancel, "연결 실패");
    return answer == velt::forms::vbRetry;
}

void ShowConnectionRefused(const std::string& reason) {
    velt::forms::MsgBox(reason, velt::forms::vbCritical + velt::forms::vbOKOnly, "연결 실패");
}

void ShowSourceFileError(const std::string& reason) {
    velt::forms::MsgBox(std::string("선택된 데이터베이스 파일에 연결할 수 없습니다 !!!") + "\n" + reason,
                        velt::forms::vbCritical);
}

void ShowOldVersionMessage() {
    velt::forms::MsgBox(
        "이전 버전의 MDB를 사용하고 있습니다.\t\r"
        "최신 버전의 MDB 파일(예를 들어 Velt21.mdb)을 선택하신 후,\t\r"
        "주제병합->기존DB 메뉴를 선택하여 현재 DB로 병합하십시요",
        velt::forms::vbCritical + velt::forms::vbOKOnly, kMessageTitle);
}

void ShowDuplicateSubject() {
    velt::forms::MsgBox(LoadResString(1283) + "\n\r" + LoadResString(1284),
                        velt::forms::vbInformation + velt::forms::vbOKOnly, kMessageTitle);
}

void ShowActionFailed(const std::string& reason) {
    velt::forms::MsgBox("작업을 마치지 못했습니다. 아무것도 바뀌지 않았습니다.\n" + reason,
                        velt::forms::vbCritical + velt::forms::vbOKOnly, kMessageTitle);
}

bool SharedDatabaseIsReadOnly() {
    // A missing or closed connection counts as not read-only, so false does not tell the caller
    // that a connection exists.
    return gConn && gConn->isOpen() && !gConn->conn().canWrite();
}

std::string ReadOnlyDatabaseText() {
    // Without an open connection the sentence is built for an empty path, so conn() is not called
    // on a missing or closed one.
    return velt::db::readOnlySentenceFor(gConn && gConn->isOpen() ? gConn->conn().path() : std::filesystem::path());
}

void ShowReadOnlyDatabase() {
    velt::forms::MsgBox(ReadOnlyDatabaseText(), velt::forms::vbInformation + velt::forms::vbOKOnly, kMessageTitle);
}

bool RefuseWriteOnReadOnlyDatabase() {
    if (!SharedDatabaseIsReadOnly()) return false;
    ShowReadOnlyDatabase();
    return true;
}

void ShowAgentNotRunning() {
    velt::forms::MsgBox(
        "작업을 등록했지만 실행 중인 검색 에이전트가 없어 작업을 전달하지 못했습니다.\n"
        "검색 에이전트를 실행한 뒤 다시 요청해 주십시요.",
        velt::forms::vbExclamation + velt::forms::vbOKOnly, kMessageTitle);
}

velt::db::Variant CheckNumberInput(const velt::db::Variant& value, const velt::db::Variant& defaultValue) {
    const NumberInput input = ReadNumberInput(value, defaultValue);
    // The refusal is itself the number of the string to load, and 0 means the input was accepted.
    // After a refusal input.value is Empty.
    if (input.refusal != 0) {
        velt::forms::MsgBox(LoadResString(input.refusal) + "\n", velt::forms::vbInformation + velt::forms::vbOKOnly,
                            kMessageTitle);
    }
    return input.value;
}

}  // namespace velt::mgr
