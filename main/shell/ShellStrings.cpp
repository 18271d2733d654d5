/*
 * Holds the shell's Korean message texts and hands them out by number. A lookup first makes sure
 * the table is registered with the forms runtime, then loads the text from there and puts the
 * caller's detail in place of %1. Callers therefore need no set-up call of their own, and the only
 * state kept here is the flag that the registration is done.
 */
#include "main/shell/ShellStrings.h"

#include "platform/forms/StringTable.h"

#include <mutex>

namespace orbinal {

namespace {

// Must run before any LoadResString on this module. Entries are keyed by the enum's names, so
// their order in the table does not matter, but a new id needs an entry here as well.
void RegisterShellStrings() {
    static std::once_flag once;
    // Threads that arrive together wait until the table is complete. If the registration throws,
    // the flag stays unset and the next call tries again.
    std::call_once(once, [] {
        velt::forms::registerStringTable(
            kShellStringModule,
            {
                {IDS_CANNOT_CREATE_FILE_IN, "다음 폴더에 파일을 만들 수 없습니다.\n%1"},
                {IDS_CANNOT_WRITE_WORKBOOK, "Excel 파일을 쓸 수 없습니다.\n%1"},
                {IDS_CANNOT_OPEN_WORKBOOK, "Excel 파일을 열 수 없습니다.\n%1"},
                {IDS_CANNOT_WRITE_FILE, "파일을 쓸 수 없습니다.\n%1"},
                {IDS_WINDOW_NOT_REGISTERED,
                 "다른 프로그램이 이 창을 찾을 수 없습니다.\n검색 Agent의 작업 완료와 데이터 관리자의 메시지가 "
                 "이 창에 전달되지 않습니다."},
                {IDS_CANNOT_CREATE_DATABASE, "데이터베이스 파일을 만들 수 없습니다.\n%1"},
                {IDS_CANNOT_READ_CHART_DATA, "차트 자료를 읽을 수 없습니다."},
                {IDS_CANNOT_READ_SUBJECTS, "주제 목록을 읽을 수 없습니다.\n%1"},
                {IDS_AGENT_NOT_STARTED, "검색 Agent를 시작할 수 없습니다.\n요청을 보내지 못했습니다."},
                {IDS_NO_ANALYSIS_VIEW, "이 분석의 창을 열 수 없습니다.\n%1"},
                {IDS_CANNOT_COPY_DATABASE, "데이터베이스를 복사할 수 없습니다.\n%1"},
                {IDS_CANNOT_WRITE_REPORT, "HTML 보고서를 저장할 수 없습니다.\n%1"},
                {IDS_CANNOT_COPY_REPORT_PICTURE, "보고서는 저장했지만 차트 그림을 보고서 옆에 저장할 수 없습니다.\n%1"},
                {IDS_CANNOT_WRITE_CHART_PICTURE, "차트 그림을 저장할 수 없습니다.\n%1"},
                {IDS_NO_SITE_ADDRESS, "%1 사이트의 주소가 설정되어 있지 않습니다."},
                {IDS_CANNOT_OPEN_SITE, "사이트를 열 수 없습니다.\n%1"},
                {IDS_NO_WEB_BROWSER,
                 "%1 사이트를 열지 못했습니다.\n이 컴퓨터에서 웹 브라우저를 시작할 수 없습니다.\n"
                 "웹 브라우저를 설치하여 기본 브라우저로 정한 뒤\n홈페이지 메뉴에서 다시 고르거나,\n"
                 "아래 주소를 웹 브라우저의 주소 창에 입력하십시오."},
                {IDS_CANNOT_PRINT, "인쇄할 수 없습니다.\n%1"},
                {IDS_NO_REPORT_ROWS, "해당자료가 없습니다."},
                {IDS_NO_FIELDS_CHOSEN, "필드지정리스트에 선택된 필드가 없습니다."},
                {IDS_FIELD_NOT_LISTED, "필드지정리스트에 보여줄 수 없는 필드가 있습니다.\n%1"},
                {IDS_CANNOT_OPEN_CHART_DATA, "차트 자료를 열 수 없습니다.\n%1"},
                {IDS_DATABASE_NOT_RECORDED, "현재 데이터베이스의 위치가 기록되어 있지 않습니다.\n%1"},
                {IDS_CHART_PICTURES_MISSING,
                 "차트 그림이 없어 그림 없이 Excel 파일을 만들었습니다.\n%1"},
                {IDS_NO_HELP_FILE, "도움말 파일이 없습니다. 도움말 파일은 프로그램과 함께 제공되지 않습니다.\n찾아본 곳: %1"},
                {IDS_CANNOT_OPEN_HELP_FILE, "도움말 파일을 여는 프로그램이 없습니다.\n%1"},
                {IDS_CANNOT_REGISTER_DATABASE, "데이터베이스 파일을 현재 데이터베이스로 등록할 수 없습니다.\n%1"},
                {IDS_REVIEW_OF_ANOTHER_FILE,
                 "이 창의 차트는 지금 열려 있는 데이터베이스 파일의 것이 아니어서\n검토의견을 저장하지 "
                 "않았습니다.\n%1\n검토의견은 창에 그대로 있습니다.\n저장하려면 DB 열기로 차트의 파일을 다시 연 뒤\n"
                 "이 창에서 검토의견저장을 누르십시오."},
                {IDS_CITATION_OF_ANOTHER_FILE,
                 "이 창의 인용 차트는 지금 열려 있는 데이터베이스 파일의 것이 아니어서\n다른 특허를 중심으로 "
                 "다시 그리지 않았습니다.\n%1\n다시 그리려면 DB 열기로 차트의 파일을 다시 연 뒤\n"
                 "이 창에서 특허를 다시 고르십시오."},
            });
    });
}

}  // namespace

QString ShellString(int id, const QString& arg) {
    RegisterShellStrings();
    QString text = QString::fromStdString(velt::forms::LoadResString(kShellStringModule, id));
    // Tests for null, not empty: the default argument leaves %1 standing in the text, while an
    // empty but non-null string removes it. With "a.db", a text ending in "\n%1" ends in "\na.db".
    // A text without %1 comes back unchanged and the argument is dropped.
    if (!arg.isNull()) text.replace(QStringLiteral("%1"), arg);
    return text;
}

}  // namespace orbinal
