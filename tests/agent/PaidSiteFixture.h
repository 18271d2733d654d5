#pragma once
// The paid site for the paid-site browser's tests, beside the download
// fixture's sites: the site DELPHION whose pages a second test server on
// 127.0.0.1 serves, in one cookie session.
//
// The site ("/" its home page) hands out a session cookie SID to a request
// without one. "/login" logs that session in when the request (query or
// body) carries user=kim and password=s3cret. Searches ("/search", the
// browser's POST or the agent's GET) and the job's result-list pages
// ("/list?page=N&q=<search address>") answer a logged-in session with
// "총 N건" and ten hits a page "P001/title 1|...", each with a link
// "detail?pn=P001"; a session not logged in gets a page without a number.
// The hits: 3 for a search of "short", 0 of "none", a page without any
// number for "junk", 25 for any other. "/detail?pn=P001" gives
// "[출원번호]P001[/][명칭]title 1[/]" to a logged-in session.

#include "agent/engine/CSearchEngine.h"
#include "platform/net/Cookies.h"
#include "tests/agent/DownloadFixture.h"

#include <fstream>
#include <iterator>

namespace velt::agent::test {

class PaidSiteFixture : public DownloadFixture {
protected:
    PaidSiteFixture()
        : m_paid([this](const velt::test::HttpRequest& request, velt::test::HttpExchange& ex) { Serve(request, ex); }) {
        velt::net::clearCookies();
        const std::string host = PaidHost();
        Append("search_url.cfg", "#\nDB_ID:DELPHION\nHOME_PAGE_URL:" + host + "/\nSEARCH_TYPE:QUICK\nURL_TEMPLATE:" +
                                     host + "/list\nVAR_LIST:PAGE:page;QUERY:q;\n");
        Append("patent_list.cfg",
               "#\nDB_ID:DELPHION;LIST_TYPE:TABLE;REMOVE_TAG:NO;TOTAL_NUM_PRE:총 ;TOTAL_NUM_POST:건;"
               "LIST_POS_PRE:[목록];LIST_POS_POST:[끝];LIST_SEP:|;FILED_SEP:/;FIELDS:PN_POS:0&TITLE_POS:1&;"
               "NUM_PER_PAGE:10;LINK_PRE:href=\";LINK_POST:\";LINK_NUM_TYPE:PN;\n");
        Append("detail_patent.cfg", "#\nDB_ID:DELPHION%DESCRIPTION:DELPHION%REMOVE_TAG:NO%"
                                    "PATENT_RULE:AppNum|[출원번호]$[/]&Title|[명칭]$[/]%\n");
        m_folder.AddPlugin("DELPHION", SEARCH_PLUGIN);
        SetAgentSiteList(nullptr);
        m_list = m_folder.Load();
        SetAgentSiteList(m_list.get());
        m_paidEngine.CreateFetchWindows();
    }
    ~PaidSiteFixture() override { velt::net::clearCookies(); }

    // "http://127.0.0.1:<port>" of the paid site.
    std::string PaidHost() const {
        std::string url = m_paid.url("/");
        url.pop_back();
        return url;
    }

    // The paid site's requests whose path and query start with `prefix`.
    std::vector<velt::test::HttpRequest> PaidRequests(const std::string& prefix) const {
        std::vector<velt::test::HttpRequest> out;
        for (const auto& request : m_paid.requests())
            if (request.target.rfind(prefix, 0) == 0) out.push_back(request);
        return out;
    }

    // The session cookie's value in a Cookie field; empty when none.
    static std::string SessionOf(const std::string& cookieField) {
        const std::size_t at = cookieField.find("SID=");
        if (at == std::string::npos) return {};
        const std::size_t end = cookieField.find(';', at);
        return cookieField.substr(at + 4, end == std::string::npos ? end : end - at - 4);
    }

    void Append(const std::string& file, const std::string& more) {
        std::ifstream in(m_folder.ConfigFolder() / file, std::ios::binary);
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        m_folder.Write(file, text + more);
    }

    static constexpr QRgb kResultBackground = 0xfff0f4ff;

    CSearchEngine m_paidEngine;
    std::mutex m_paidMutex;
    int m_sessions = 0;
    std::set<std::string> m_loggedIn;
    velt::test::TestHttpServer m_paid;  // last: it stops before the rest goes

private:
    static int HitsFor(const std::string& text) {
        if (text.find("short") != std::string::npos) return 3;
        if (text.find("none") != std::string::npos) return 0;
        if (text.find("junk") != std::string::npos) return -1;
        return 25;
    }
    static std::string Field(const std::string& text, const std::string& key) {
        const std::size_t at = text.find(key + "=");
        if (at == std::string::npos) return {};
        const std::size_t end = text.find('&', at);
        return text.substr(at + key.size() + 1, end == std::string::npos ? end : end - at - key.size() - 1);
    }
    static std::string Page(const std::string& title, const std::string& body) {
        // Result pages have a background of their own (kResultBackground),
        // so that a test sees when one is drawn.
        const std::string style = title == "검색 결과" ? " style=\"background:#f0f4ff\"" : "";
        return "<html><head><meta charset=\"utf-8\"><title>" + title + "</title></head><body" + style + ">" + body +
               "</body></html>";
    }

    void Serve(const velt::test::HttpRequest& request, velt::test::HttpExchange& ex) {
        const std::string& target = request.target;
        const std::string path = target.substr(0, target.find('?'));
        const std::string query = target.find('?') == std::string::npos ? "" : target.substr(target.find('?') + 1);
        std::string sid = SessionOf(request.header("Cookie"));
        velt::test::HeaderList headers{{"Content-Type", "text/html; charset=utf-8"}};
        bool loggedIn = false;
        {
            std::lock_guard lock(m_paidMutex);
            if (sid.empty() && (path == "/" || path == "/login")) {
                sid = "s" + std::to_string(++m_sessions);
                headers.emplace_back("Set-Cookie", "SID=" + sid + "; Path=/");
            }
            if (path == "/login") {
                const std::string fields = query + "&" + request.body;
                if (Field(fields, "user") == "kim" && Field(fields, "password") == "s3cret") m_loggedIn.insert(sid);
            }
            loggedIn = m_loggedIn.count(sid) > 0;
        }
        // The home page and the log-in's answer hold both forms.
        const std::string forms =
            "<form id=\"login\" method=\"post\" action=\"/login\">"
            "<input name=\"user\" value=\"kim\"><input type=\"password\" name=\"password\" value=\"s3cret\">"
            "<input type=\"submit\" value=\"로그인\"></form>"
            "<form id=\"search\" method=\"post\" action=\"/search\"><input name=\"q\" value=\"short\">"
            "<input type=\"hidden\" name=\"ft_type\" value=\"pat\"><input type=\"hidden\" name=\"scope-l\" "
            "value=\"all\"><input type=\"submit\" value=\"검색\"></form>";
        if (path == "/") {
            ex.reply(200, Page("유료 특허 서비스", forms), headers);
            return;
        }
        if (path == "/login") {
            ex.reply(200, Page(loggedIn ? "로그인 완료" : "로그인 실패", "<p>환영합니다</p>" + forms), headers);
            return;
        }
        if (path == "/search" || path == "/list") {
            const int hits = loggedIn ? HitsFor(path == "/search" ? query + request.body : query) : -1;
            if (hits < 0) {
                ex.reply(200, Page("검색 결과", "<p>결과를 볼 수 없습니다</p>"), headers);
                return;
            }
            const int page = path == "/list" ? std::max(1, std::atoi(Field(query, "page").c_str())) : 1;
            std::string list = "<p>총 " + std::to_string(hits) + "건</p>[목록]";
            std::string links;
            for (int hit = (page - 1) * 10 + 1; hit <= std::min(page * 10, hits); ++hit) {
                char number[16];
                std::snprintf(number, sizeof number, "P%03d", hit);
                list += std::string(number) + "/title " + std::to_string(hit) + "|";
                links += "<a href=\"detail?pn=" + std::string(number) + "\">" + number + "</a> ";
            }
            ex.reply(200, Page("검색 결과", list + "[끝]" + links), headers);
            return;
        }
        if (path == "/detail" && loggedIn) {
            const std::string number = Field(query, "pn");
            ex.reply(200, "[출원번호]" + number + "[/][명칭]title " + number.substr(1) + "[/]", headers);
            return;
        }
        ex.reply(404, "no page");
    }
};

}  // namespace velt::agent::test
