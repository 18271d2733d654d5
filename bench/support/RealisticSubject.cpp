/*
 * Fills an analysis database with made-up but lifelike patents for benchmarks to measure against.
 * One seeded generator drives everything: it first builds ranked pools of applicants, inventors
 * and classification subclasses, then draws from them for each row, and last writes the pairs that
 * tie spellings and rare names to representatives. A name's position in its pool is its frequency
 * rank, so the pools, the weighted draws and the pair loops all depend on that order. Since all
 * draws share one sequence, adding, dropping or moving a draw changes everything generated after
 * it. Rows, root copies and pairs are written inside a single transaction.
 */
#include "bench/support/RealisticSubject.h"

#include "bench/support/BenchSupport.h"
#include "datamgr/core/db/Schema.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iterator>
#include <string>
#include <unordered_set>
#include <vector>

namespace velt::bench {

namespace {

// A small deterministic generator (splitmix64): the same sequence on every
// platform and library, unlike the standard distributions.
class Rng {
public:
    explicit Rng(std::uint64_t seed) : m_state(seed) {}
    // The state only steps by a constant, wrapping modulo 2^64, and the shifts and multiplications
    // scramble a copy of it. The output never feeds back into the state.
    std::uint64_t next() {
        std::uint64_t z = (m_state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // 0 .. n-1
    int below(int n) { return static_cast<int>(next() % static_cast<std::uint64_t>(n)); }
    // Dropping 11 of 64 bits leaves 53, as many as a double holds exactly, and the divisor is
    // 2^53. The result is at least 0 and never reaches 1, which Zipf::draw needs to stay inside
    // its table.
    double unit() { return static_cast<double>(next() >> 11) / 9007199254740992.0; }
    // Uses up one draw whatever the outcome. Because unit() stays below 1, a p of 1 always holds
    // and a p of 0 never does.
    bool chance(double p) { return unit() < p; }
    template <std::size_t N>
    const char* pick(const char* const (&items)[N]) {
        // N comes from the array's own type, so a table can grow without a count to update, though
        // a new length also changes which items later runs pick.
        return items[below(static_cast<int>(N))];
    }

private:
    std::uint64_t m_state;
};

// Draws ranks 0 .. n-1 with weights 1 / (rank + 1)^s: a few ranks very
// often, most rarely.
class Zipf {
public:
    // Stores running sums of the weights. With n = 3 and s = 1 the weights 1, 1/2 and 1/3 give 1,
    // 1.5 and about 1.83. n must be at least 1, because draw() reads the last entry.
    Zipf(int n, double s) : m_cumulative(static_cast<std::size_t>(n)) {
        double total = 0;
        for (int r = 0; r < n; ++r) m_cumulative[static_cast<std::size_t>(r)] = total += 1.0 / std::pow(r + 1.0, s);
    }
    int draw(Rng& rng) const {
        const double u = rng.unit() * m_cumulative.back();
        // The first running sum above u marks the rank. With sums 1, 1.5 and 1.83, a u of 1.2
        // lands on index 1. As u stays below the last sum, the search never runs off the end.
        return static_cast<int>(std::upper_bound(m_cumulative.begin(), m_cumulative.end(), u) - m_cumulative.begin());
    }

private:
    // Strictly rising, which the binary search relies on; the last entry is the total weight.
    std::vector<double> m_cumulative;
};

// A count from a table of weights for 1, 2, 3, ...
int countOf(Rng& rng, const std::vector<int>& weights) {
    int total = 0;
    for (int w : weights) total += w;
    // Walks the weights, taking each off u until u falls inside one. With the IPC weights (total
    // 100), u = 55 becomes 30, then 5, which is below 18, so the count is 3. The total must be
    // above zero, since below() divides by it.
    int u = rng.below(total);
    for (std::size_t k = 0; k < weights.size(); ++k) {
        if (u < weights[k]) return static_cast<int>(k) + 1;
        u -= weights[k];
    }
    // Not reached while the weights are non-negative, because u starts below their sum.
    return static_cast<int>(weights.size());
}

// 1-12 names per patent, mean about 3.6.
const std::vector<int> kNamesPerPatent = {200, 200, 170, 130, 100, 70, 50, 30, 20, 15, 10, 5};
// 1-10 IPC symbols per patent, mean about 3.
const std::vector<int> kIpcPerPatent = {25, 25, 18, 12, 8, 5, 3, 2, 1, 1};

// Surnames by their share among Koreans (most common first), syllables of
// given names.
const char* const kSurnames[] = {"김", "이", "박", "최", "정", "강", "조", "윤", "장", "임", "한", "오", "서", "신",
                                 "권", "황", "안", "송", "류", "전", "홍", "고", "문", "양", "손", "배", "백", "허",
                                 "유", "남", "심", "노", "하", "곽", "성", "차", "주", "우", "구", "민"};
// Runs parallel to kSurnames: entry k is the weight of surname k, so both tables must keep the
// same length and order. The values are relative weights and need not add up to a round number.
const int kSurnameShare[] = {215, 147, 84, 47, 43, 23, 21, 21, 20, 17, 15, 14, 14, 14, 13, 13, 13, 13, 12, 11,
                             11, 9, 9, 9, 9, 8, 8, 8, 8, 6, 6, 6, 5, 4, 4, 4, 4, 4, 4, 3};
const char* const kGiven[] = {"민", "서", "준", "지", "현", "영", "수", "진", "우", "호", "성", "경", "재",
                              "승", "동", "혜", "은", "정", "희", "윤", "상", "태", "광", "철", "기", "석",
                              "용", "훈", "연", "미", "숙", "선", "형", "주", "원", "혁", "범", "국", "규",
                              "한", "하", "나", "다", "보", "소", "예", "채", "아", "유", "도"};
// Syllables of company and institute stems.
const char* const kStem[] = {"한", "국", "대", "성", "동", "신", "세", "일", "우", "미", "래", "테", "크", "바",
                             "이", "오", "나", "노", "엘", "에", "스", "케", "아", "진", "원", "광", "명", "화",
                             "솔", "루", "션", "디", "지", "털", "메", "카", "로", "닉", "파", "워", "그", "린"};
const char* const kBusiness[] = {"전자", "테크", "바이오", "솔루션", "시스템", "에너지", "소재", "정밀", "메디칼",
                                 "로보틱스", "반도체", "디스플레이", "화학", "통신", "소프트", "이노베이션"};
const char* const kForeignStem[] = {"퀄",   "컴",   "인",   "텔",   "마이", "크로", "소프", "트",   "애플", "구글",
                                    "지멘", "스",   "보쉬", "파나", "소닉", "히타", "치",   "도시", "바",   "캐논"};
// Each form takes one name, while the kLatinForm entries take two. formatted() passes two strings
// either way.
const char* const kForeignForm[] = {"%s 인코포레이티드", "%s 코포레이션", "%s 게엠베하", "가부시키가이샤 %s",
                                    "%s 리미티드", "%s 엘엘씨"};
const char* const kLatinWords[] = {"Advanced", "Micro", "Global", "Nano", "Quantum", "Applied", "United",
                                   "Pacific",  "Vision", "Matrix", "Fusion", "Photon", "Silicon", "Delta"};
const char* const kLatinForm[] = {"%s %s Inc.", "%s %s Corporation", "%s %s Co., Ltd.", "%s %s GmbH",
                                  "%s %s Technologies, Inc."};
const char* const kLatinSurnames[] = {"Smith", "Johnson", "Tanaka", "Suzuki", "Mueller", "Wang", "Chen",
                                      "Garcia", "Miller", "Sato", "Schmidt", "Li", "Brown", "Kim"};
const char* const kLatinGiven[] = {"John",  "Michael", "Hiroshi", "Takashi", "Wei", "David", "Thomas",
                                   "Peter", "Yuki",    "Anna",    "Daniel",  "Lei", "Mark",  "Susan"};

// The applicants met most, written as the offices write them.
const char* const kFamousApplicants[] = {
    "삼성전자 주식회사", "엘지전자 주식회사", "에스케이하이닉스 주식회사", "현대자동차주식회사",
    "한국전자통신연구원", "주식회사 엘지화학", "삼성디스플레이 주식회사", "기아 주식회사",
    "한국과학기술원", "포항공과대학교 산학협력단", "서울대학교산학협력단", "연세대학교 산학협력단",
    "고려대학교 산학협력단", "한국전력공사", "주식회사 포스코", "삼성에스디아이 주식회사",
    "엘지디스플레이 주식회사", "씨제이제일제당 (주)", "한국생산기술연구원", "한국기계연구원",
    "Samsung Electronics Co., Ltd.", "퀄컴 인코포레이티드", "인텔 코포레이션", "소니 주식회사",
    "도요타 지도샤(주)", "한양대학교 산학협력단", "성균관대학교산학협력단", "한국화학연구원",
    "주식회사 케이티", "에스케이텔레콤 주식회사", "LG Electronics Inc.", "한국에너지기술연구원",
    "삼성전기주식회사", "현대모비스 주식회사", "한화솔루션 주식회사", "경북대학교 산학협력단",
    "부산대학교 산학협력단", "전남대학교산학협력단", "한국표준과학연구원", "엘지이노텍 주식회사"};

// Frequent subclasses first; the rest made up below.
const char* const kFamousSubclasses[] = {"H01L", "G06F", "H04L", "H04N", "G06Q", "H01M", "G01N", "A61K",
                                         "C12N", "H04W", "G11C", "B60W", "G06T", "H02J", "C08L", "A61B",
                                         "G02F", "H05K", "B01D", "C07D", "G09G", "H03K", "F16H", "B32B"};
const char* const kUsClasses[] = {"257", "438", "365", "711", "370", "455", "348", "429", "424", "514",
                                  "345", "714", "709", "707", "382", "435", "428", "310", "361", "375"};
const char* const kCountries[] = {"US", "JP", "DE", "CN", "FR"};

// Picks the surname by weight, then adds given-name syllables, which may repeat.
std::string koreanPersonName(Rng& rng) {
    int total = 0;
    for (int share : kSurnameShare) total += share;
    // Same walk as in countOf: u = 230 exceeds the first share of 215, leaves 15, and falls within
    // the second surname's 147.
    int u = rng.below(total);
    std::size_t s = 0;
    while (u >= kSurnameShare[s]) u -= kSurnameShare[s++];
    std::string name = kSurnames[s];
    // The second chance is drawn only when the first fails, so about 6 % of names get one
    // syllable, just under 2 % get three and the rest get two.
    const int syllables = rng.chance(0.06) ? 1 : rng.chance(0.02) ? 3 : 2;
    for (int k = 0; k < syllables; ++k) name += rng.pick(kGiven);
    return name;
}

std::string stem(Rng& rng, int minSyllables, int maxSyllables) {
    std::string out;
    // Both bounds are included: 2 and 4 give 2 + below(3), that is 2, 3 or 4 syllables.
    const int n = minSyllables + rng.below(maxSyllables - minSyllables + 1);
    for (int k = 0; k < n; ++k) out += rng.pick(kStem);
    return out;
}

// The form may hold at most two %s and no other conversions. printf ignores a spare argument, so
// one-name forms work with b left empty. Results over 255 bytes are cut.
std::string formatted(const char* form, const std::string& a, const std::string& b = std::string()) {
    char buf[256];
    std::snprintf(buf, sizeof buf, form, a.c_str(), b.c_str());
    return buf;
}

// A pool entry. The country belongs to the entry and not to a spelling, so every variant is
// written with the same one.
struct Name {
    std::string text;
    std::string country;
    std::vector<std::string> variants;  // other spellings met in the data
};

// A new applicant name: a person, a company, an institute or a foreign firm.
Name applicantName(Rng& rng) {
    // Out of 100 draws, 25 go to persons, 37 to companies, 10 to universities, institutes and
    // foundations, 16 to foreign firms in Korean letters and 12 to firms in Latin letters.
    const int kind = rng.below(100);
    if (kind < 25) return {koreanPersonName(rng), "KR", {}};
    if (kind < 62) {
        const std::string s = stem(rng, 2, 4) + (rng.chance(0.7) ? rng.pick(kBusiness) : "");
        switch (rng.below(4)) {
            case 0: return {"주식회사 " + s, "KR", {}};
            case 1: return {s + " 주식회사", "KR", {}};
            case 2: return {"(주)" + s, "KR", {}};
            default: return {s + "주식회사", "KR", {}};
        }
    }
    if (kind < 72) {
        const std::string s = stem(rng, 2, 3);
        switch (rng.below(3)) {
            case 0: return {s + "대학교 산학협력단", "KR", {}};
            case 1: return {"한국" + s + "연구원", "KR", {}};
            default: return {"재단법인 " + s + "재단", "KR", {}};
        }
    }
    // Drawn before the split because both kinds of foreign firm below need it.
    const std::string country = rng.pick(kCountries);
    if (kind < 88) {
        std::string s;
        for (int k = 0, n = 2 + rng.below(2); k < n; ++k) s += rng.pick(kForeignStem);
        return {formatted(rng.pick(kForeignForm), s), country, {}};
    }
    return {formatted(rng.pick(kLatinForm), rng.pick(kLatinWords), rng.pick(kLatinWords)), country, {}};
}

// Changes ASCII letters only. The bytes of Korean characters in UTF-8 lie outside a-z and pass
// through unchanged, so the result can serve as a key that ignores ASCII case.
std::string upper(std::string s) {
    for (char& c : s)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return s;
}

std::string withoutBlanks(std::string s) {
    s.erase(std::remove(s.begin(), s.end(), ' '), s.end());
    return s;
}

// Replaces the first occurrence only and returns the text unchanged if there is none, so calls can
// be nested without checking first.
std::string replaced(std::string s, const std::string& from, const std::string& to) {
    const std::size_t at = s.find(from);
    if (at != std::string::npos) s.replace(at, from.size(), to);
    return s;
}

// The spellings the offices also use for a frequent applicant.
std::vector<std::string> applicantVariants(const std::string& name) {
    std::vector<std::string> out;
    if (name.find("주식회사") != std::string::npos) {
        // Turns "엘지전자 주식회사" into "엘지전자(주)" and "주식회사 엘지화학" into "(주)엘지화학".
        out.push_back(withoutBlanks(replaced(name, "주식회사", "(주)")));
        out.push_back(withoutBlanks(name));
    } else if (name.find("산학협력단") != std::string::npos) {
        out.push_back(withoutBlanks(name));
    } else if (name.find_first_of("abcdefghijklmnopqrstuvwxyz") != std::string::npos) {
        out.push_back(upper(name));  // the same for NOCASE: unified without a pair
        // "Samsung Electronics Co., Ltd." becomes "Samsung Electronics Company Limited". A name
        // with neither ending comes back unchanged and is dropped below.
        out.push_back(replaced(replaced(name, "Co., Ltd.", "Company Limited"), "Inc.", "Incorporated"));
    } else {
        out.push_back(name + "(주)");
    }
    // Some rewrites change nothing, such as removing blanks from a name that has none. Dropping
    // them here keeps a name from being paired with itself.
    out.erase(std::remove(out.begin(), out.end(), name), out.end());
    return out;
}

// Gives names such as "SMITH, John Q."; 14 surnames, 14 given names and 26 initials allow 5,096 of
// them, well above the share inventorPool asks for.
std::string latinPersonName(Rng& rng) {
    return upper(rng.pick(kLatinSurnames)) + ", " + rng.pick(kLatinGiven) + " " +
           static_cast<char>('A' + rng.below(26)) + ".";
}

// Pools of distinct names, most frequent first.
std::vector<Name> applicantPool(Rng& rng, int size, bool variants) {
    std::vector<Name> pool;
    // Holds upper-cased names, so two pool entries can never differ in ASCII letter case alone.
    std::unordered_set<std::string> seen;
    for (const char* famous : kFamousApplicants) {
        const std::string text = famous;
        const bool latin = text.find_first_of("abcdefghijklmnopqrstuvwxyz") != std::string::npos;
        pool.push_back({text, latin || text.find("인코포") != std::string::npos || text.find("코포레") != std::string::npos
                                  ? "US"
                                  : text.find("지도샤") != std::string::npos || text.find("소니") != std::string::npos
                                        ? "JP"
                                        : "KR",
                        {}});
        seen.insert(upper(text));
    }
    // The known applicants take the first ranks and are therefore drawn most; generated names fill
    // the pool behind them.
    while (static_cast<int>(pool.size()) < size) {
        Name name = applicantName(rng);
        // A name already seen is thrown away and another drawn, so the loop ends only if the
        // generator can produce enough distinct names for the requested size.
        if (seen.insert(upper(name.text)).second) pool.push_back(std::move(name));
    }
    // The 300 most frequent are also written otherwise.
    // A variant differing only in letter case is the same name to the
    // lists (they compare without regard to ASCII case).
    for (std::size_t r = 0; variants && r < 300 && r < pool.size(); ++r)
        for (std::string& v : applicantVariants(pool[r].text))
            if (upper(v) == upper(pool[r].text) || seen.insert(upper(v)).second)
                pool[r].variants.push_back(std::move(v));
    return pool;
}

std::vector<Name> inventorPool(Rng& rng, int size, bool variants) {
    std::vector<Name> pool;
    std::unordered_set<std::string> seen;
    while (static_cast<int>(pool.size()) < size) {
        // Nine in ten are Korean names; the rest split evenly between foreign names in Korean
        // letters and names in Latin letters.
        const int kind = rng.below(100);
        Name name;
        if (kind < 90) {
            name = {koreanPersonName(rng), "KR", {}};
        } else if (kind < 95) {
            name = {formatted("%s %s", rng.pick(kForeignStem) + std::string(rng.pick(kStem)),
                              std::string(rng.pick(kForeignStem)) + rng.pick(kStem)),
                    rng.pick(kCountries),
                    {}};
        } else {
            name = {latinPersonName(rng), rng.pick(kCountries), {}};
        }
        if (seen.insert(upper(name.text)).second) pool.push_back(std::move(name));
    }
    // The 500 most frequent also appear with a blank after the surname.
    for (std::size_t r = 0; variants && r < 500 && r < pool.size(); ++r) {
        // The reference stays valid because this loop adds to variants only and never grows the
        // pool.
        const std::string& text = pool[r].text;
        // Sizes are in bytes, and a Korean syllable takes three in UTF-8, so six bytes is a
        // surname plus one syllable. Foreign entries never carry "KR" and are skipped.
        if (pool[r].country != "KR" || text.size() < 6) continue;
        // Every surname in the table is one syllable, so the cut after three bytes falls between
        // characters: "김민서" becomes "김 민서".
        const std::string v = text.substr(0, 3) + " " + text.substr(3);
        if (seen.insert(upper(v)).second) pool[r].variants.push_back(v);
    }
    return pool;
}

std::vector<std::string> subclassPool(Rng& rng, int size) {
    std::vector<std::string> pool(std::begin(kFamousSubclasses), std::end(kFamousSubclasses));
    std::unordered_set<std::string> seen(pool.begin(), pool.end());
    // The pattern allows 8 x 99 x 26 = 20,592 codes, so redrawing duplicates ends quickly for a
    // pool of a few hundred.
    while (static_cast<int>(pool.size()) < size) {
        char code[8];
        std::snprintf(code, sizeof code, "%c%02d%c", "ABCDEFGH"[rng.below(8)], 1 + rng.below(99), 'A' + rng.below(26));
        if (seen.insert(code).second) pool.emplace_back(code);
    }
    return pool;
}

// Items are separated by "|" with no escaping, so none may contain that character. An empty list
// gives an empty string.
std::string joined(const std::vector<std::string>& items) {
    std::string out;
    for (std::size_t k = 0; k < items.size(); ++k) out += (k ? "|" : "") + items[k];
    return out;
}

// Zero padding makes the text order of dates the same as their order in time.
std::string date(int year, int month, int day) {
    char buf[40];  // room for three ints at full width
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", year, month, day);
    return buf;
}

// Pads the year to four digits and the number to seven: "KR10", 2009 and 42 give
// "KR1020090000042".
std::string serial(const char* prefix, int year, int number) {
    char buf[48];
    std::snprintf(buf, sizeof buf, "%s%04d%07d", prefix, year, number);
    return buf;
}

constexpr int kFirstYear = 2000;
constexpr int kYears = 22;

// A year of 2000-2021, later years more often (filings grow).
int yearOf(Rng& rng) {
    // Year k weighs 10 + k, so the last year, at 31, is about three times as likely as the first,
    // at 10. For example, u = 25 loses 10, then 11, and the remaining 4 is below 12, giving 2002.
    int total = 0;
    for (int k = 0; k < kYears; ++k) total += 10 + k;
    int u = rng.below(total);
    int k = 0;
    while (u >= 10 + k) u -= 10 + k++;
    return kFirstYear + k;
}

// Distinct picks from a Zipf pool; with `variantShare`, a pick that has
// variants is written in one of them that often.
struct Picked {
    // Entry k of countries belongs to entry k of names; both lists are stored as text, and
    // position is all that links them.
    std::vector<std::string> names;
    std::vector<std::string> countries;
};

// The Zipf must be built for this pool's size, since its rank is used directly as an index. count
// must not exceed the pool's size, or the search for unused ranks would never end.
Picked pickNames(Rng& rng, const std::vector<Name>& pool, const Zipf& zipf, int count, double variantShare) {
    Picked out;
    std::vector<int> ranks;
    while (static_cast<int>(ranks.size()) < count) {
        const int r = zipf.draw(rng);
        // Compares ranks and not spellings, so one patent cannot list the same name twice under
        // two of its variants.
        if (std::find(ranks.begin(), ranks.end(), r) != ranks.end()) continue;
        ranks.push_back(r);
        const Name& name = pool[static_cast<std::size_t>(r)];
        // An entry without variants skips the chance and uses up no draw.
        if (!name.variants.empty() && rng.chance(variantShare))
            out.names.push_back(name.variants[static_cast<std::size_t>(rng.below(static_cast<int>(name.variants.size())))]);
        else
            out.names.push_back(name.text);
        // Added for both branches, which keeps the two lists the same length.
        out.countries.push_back(name.country);
    }
    return out;
}

// Repeating an entry is its weight: seven of the ten are "KR".
const char* const kApplCountries[] = {"KR", "KR", "KR", "KR", "KR", "KR", "KR", "US", "JP", "CN"};

}  // namespace

RealisticSubject generateRealisticSubject(velt::db::Connection& conn, int patents, bool simpleNames) {
    RealisticSubject out;
    out.patents = patents;
    out.simpleNames = simpleNames;
    // A fixed seed, with this one generator passed to every helper.
    Rng rng(20240601);
    // The pair loops at the end index far into these pools, so the larger sizes must stay above
    // the highest rank used there.
    const std::vector<Name> applicants = applicantPool(rng, simpleNames ? 2000 : 20000, !simpleNames);
    const std::vector<Name> inventors = inventorPool(rng, 28000, !simpleNames);
    const std::vector<std::string> subclasses = subclassPool(rng, 600);
    // A higher exponent gathers more draws on the first ranks: subclasses at 1.1 are the most
    // concentrated, inventors at 0.9 the most spread out. At 1.0, rank 0 comes up twice as often
    // as rank 1.
    const Zipf applicantZipf(static_cast<int>(applicants.size()), 1.0);
    const Zipf inventorZipf(static_cast<int>(inventors.size()), 0.9);
    const Zipf subclassZipf(static_cast<int>(subclasses.size()), 1.1);
    const Zipf groupZipf(60, 1.0);

    velt::db::Transaction tx(conn);
    // The subject is made a child of the root, which is why the root's id is bound twice.
    conn.execute(
        "INSERT INTO ArcSubjectTree (subject_id, subject_name, parent, status) VALUES (?, '반도체 소자', 1, 0), "
        "(?, '메모리 셀 구조', ?, 0)",
        {out.root, out.subject, out.root});

    // Column names come from the schema, but the VALUES list below is written by position, so a
    // change to the schema's columns or their order must be matched there.
    std::string columns;
    for (const auto& column : velt::mgr::schema::applMainColumns())
        columns += (columns.empty() ? "" : ", ") + column.name;
    // The same columns for the copying SELECT, with a placeholder instead of subject_id. That
    // placeholder comes before those in the WHERE clause, so its value must be bound first.
    std::string copyColumns;
    for (const auto& column : velt::mgr::schema::applMainColumns())
        copyColumns += std::string(copyColumns.empty() ? "" : ", ") + (column.name == "subject_id" ? "?" : column.name);

    std::vector<std::string> numbers;  // the subject's numbers so far, for citations
    // Whole-number division: 10,000 patents add 1,000 of the root's own, and fewer than 10 add
    // none.
    const int ownOfRoot = patents / 10;
    const int total = patents + ownOfRoot;
    constexpr int kJob = 5000;
    // The highest rowid present when the last job was copied; rows above it are still to be
    // copied.
    std::int64_t jobStart = 0;
    for (int i = 0; i < total; ++i) {
        const bool ofSubject = i < patents;
        const int year = yearOf(rng);
        const int month = 1 + rng.below(12);
        // Stopping at 28 keeps the date valid in every month.
        const int day = 1 + rng.below(28);
        const std::string country = rng.pick(kApplCountries);
        // The running number i makes each application number unique, whatever country and year are
        // drawn.
        const std::string applNum = country + "10-" + std::to_string(year) + "-" + std::to_string(1000000 + i);

        const Picked assignees =
            pickNames(rng, applicants, applicantZipf, countOf(rng, kNamesPerPatent), 0.15);
        const Picked inventorsOf = pickNames(rng, inventors, inventorZipf, countOf(rng, kNamesPerPatent), 0.10);

        std::vector<std::string> ipc;
        // One main subclass per patent: the first symbol always uses it and each later one has an
        // even chance to, so a patent's symbols cluster as related ones do.
        const std::string primary = subclasses[static_cast<std::size_t>(subclassZipf.draw(rng))];
        for (int k = 0, n = countOf(rng, kIpcPerPatent); k < n; ++k) {
            const std::string& sub =
                k == 0 || rng.chance(0.5) ? primary : subclasses[static_cast<std::size_t>(subclassZipf.draw(rng))];
            char symbol[24];
            // A draw of 0 becomes main group 1, giving symbols such as "H01L-001/00". One in five
            // is forced to subgroup 00, and the others may still draw it.
            std::snprintf(symbol, sizeof symbol, "%s-%03d/%02d", sub.c_str(), 1 + groupZipf.draw(rng),
                          rng.below(5) == 0 ? 0 : rng.below(100));
            // Duplicates are dropped and not redrawn, so a patent can end up with fewer symbols
            // than the count drawn, but never with none.
            if (std::find(ipc.begin(), ipc.end(), symbol) == ipc.end()) ipc.emplace_back(symbol);
        }
        std::vector<std::string> uscodes;
        if (rng.chance(0.2))
            for (int k = 0, n = 1 + rng.below(4); k < n; ++k)
                uscodes.push_back(std::string(rng.pick(kUsClasses)) + "/" + std::to_string(1 + rng.below(999)));

        // Filled in step, so a number and its date share a position. Both use the year before the
        // application.
        std::vector<std::string> priorityNums, priorityDates;
        if (rng.chance(0.4))
            for (int k = 0, n = 1 + rng.below(3); k < n; ++k) {
                const int which = rng.below(3);
                priorityNums.push_back(which == 0   ? serial("KR10", year - 1, rng.below(9999999))
                                       : which == 1 ? "US60/" + std::to_string(100000 + rng.below(900000))
                                                    : serial("JP", year - 1, rng.below(999999)));
                priorityDates.push_back(date(year - 1, 1 + rng.below(12), 1 + rng.below(28)));
            }
        std::vector<std::string> families;
        if (rng.chance(0.5))
            for (int k = 0, n = 1 + rng.below(6); k < n; ++k)
                families.push_back(std::string(rng.pick(kCountries)) + std::to_string(1000000 + rng.below(9000000)));
        // About a third of the citations pick a number already written for the subject, so they
        // lead to rows that exist; the others are made up, two to nine years before the
        // application. The empty check comes first because below() cannot take 0.
        std::vector<std::string> citations;
        if (rng.chance(0.7))
            for (int k = 0, n = 1 + rng.below(15); k < n; ++k)
                citations.push_back(!numbers.empty() && rng.chance(0.3)
                                        ? numbers[static_cast<std::size_t>(rng.below(static_cast<int>(numbers.size())))]
                                        : serial("KR10", year - 2 - rng.below(8), rng.below(9999999)));

        // Eighteen months after filing falls in the next year for January to June and in the one
        // after for July to December.
        const int publicYear = year + (month > 6 ? 2 : 1);
        // Applications from 2020 on stay unregistered, and no chance is drawn for them.
        const bool registered = year <= 2019 && rng.chance(0.6);
        const int regYear = year + 2 + rng.below(3);
        const velt::db::Variant none = velt::db::Variant::null();
        // An empty list is stored as NULL, not as an empty string.
        const auto listOrNull = [&](const std::vector<std::string>& items) {
            return items.empty() ? none : velt::db::Variant(joined(items));
        };
        // The placeholders and the values below pair up by position alone. The braced list is
        // evaluated from left to right, so reordering its entries also reorders the draws. i * 3
        // plus 1, 2 or 3 gives every text a number of its own.
        conn.execute(
            "INSERT INTO ApplMain (" + columns +
                ") VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, NULL, NULL, NULL, ?, ?, ?, ?, ?, NULL, "
                "NULL, ?, ?, ?, NULL, 'KIPRIS', NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, "
                "?, 0, ?)",
            {out.root, ofSubject ? out.subject : out.root, applNum, country, date(year, month, day),
             listOrNull(priorityNums), listOrNull(priorityDates), rng.chance(0.85) ? "11" : "21",
             prose(i * 3 + 1, 60 + static_cast<std::size_t>(rng.below(90))), joined(inventorsOf.names),
             joined(inventorsOf.countries), joined(assignees.names), joined(assignees.countries), joined(ipc),
             serial("10-", publicYear, i), country, date(publicYear, 1 + rng.below(12), 1 + rng.below(28)),
             registered ? velt::db::Variant("10-" + std::to_string(2000000 + i)) : none,
             registered ? velt::db::Variant(country) : none,
             registered ? velt::db::Variant(date(regYear, 1 + rng.below(12), 1 + rng.below(28))) : none,
             listOrNull(families), prose(i * 3 + 2, 800 + static_cast<std::size_t>(rng.below(500))),
             listOrNull(citations), prose(i * 3 + 3, 1500 + static_cast<std::size_t>(rng.below(1000))),
             listOrNull(uscodes), rng.chance(0.9) ? 1 : 0, i + 1});
        // Only the subject's patents can be cited, so the root's own are left out.
        if (ofSubject) numbers.push_back(applNum);
        // A job's rows reach the subject, then the root's copies follow.
        const bool jobEnds = ofSubject && ((i + 1) % kJob == 0 || i + 1 == patents);
        if (jobEnds) {
            // The rowid bound limits the copy to this job's rows; without it, each job would copy
            // all earlier ones again.
            conn.execute("INSERT INTO ApplMain (" + columns + ") SELECT " + copyColumns +
                             " FROM ApplMain WHERE subject_id = ? AND rowid > ?",
                         {out.root, out.subject, jobStart});
            // Read after the copy, so the next job starts above the copies as well.
            jobStart = conn.scalar("SELECT max(rowid) FROM ApplMain").toInt64();
        }
    }

    // The root's pairs, in the order an analyst adds them: the frequent
    // applicants' spellings, subsidiaries and rare names unified under the
    // 50 biggest, then a few of those unified again under a group name.
    // A subject of simple names has none.
    if (simpleNames) {
        // This early exit needs its own commit. It also protects the loops below, whose ranks from
        // 2,000 up lie beyond the smaller applicant pool.
        tx.commit();
        return out;
    }
    // ref is the representative and real the name it stands for. The table name is pasted into the
    // SQL because SQLite cannot bind one as a parameter.
    const auto pair = [&](const char* table, const std::string& ref, const std::string& real) {
        conn.execute(std::string("INSERT INTO ") + table + " (root_id, ref_name, real_name) VALUES (?, ?, ?)",
                     {out.root, ref, real});
    };
    for (const Name& name : applicants)
        for (const std::string& v : name.variants) {
            pair("RefAssignee", name.text, v);
            ++out.applicantPairs;
        }
    // Each of the 50 biggest gets 24 rare names. The highest rank used is 2000 + 1199 * 13 =
    // 17,587, inside the pool, and as the product stays below 17,000 no rank repeats.
    for (int k = 0; k < 1200; ++k) {
        pair("RefAssignee", applicants[static_cast<std::size_t>(k % 50)].text,
             applicants[static_cast<std::size_t>(2000 + k * 13 % 17000)].text);
        ++out.applicantPairs;
    }
    // Here a representative from the pairs above becomes the unified name, which makes chains:
    // group, applicant, variant. k % 20 gives each of the 20 biggest two group pairs.
    for (int k = 0; k < 40; ++k) {
        pair("RefAssignee", stem(rng, 2, 2) + " 그룹", applicants[static_cast<std::size_t>(k % 20)].text);
        ++out.applicantPairs;
    }
    for (const Name& name : inventors)
        for (const std::string& v : name.variants) {
            pair("RefInventor", name.text, v);
            ++out.inventorPairs;
        }
    // Each of the 500 most frequent inventors gets one rare name. Ranks run from 5,000 to 5000 +
    // 499 * 37 = 23,463 without repeating.
    for (int k = 0; k < 500; ++k) {
        pair("RefInventor", inventors[static_cast<std::size_t>(k)].text,
             inventors[static_cast<std::size_t>(5000 + k * 37 % 22000)].text);
        ++out.inventorPairs;
    }
    tx.commit();
    return out;
}

std::string describe(const RealisticSubject& subject) {
    char buf[200];
    // The root's extra patents are worked out again as a tenth, so this must change together with
    // ownOfRoot in generateRealisticSubject.
    std::snprintf(buf, sizeof buf,
                  "%s subject: %d patents (with copies in its root and %d more of the root), %d applicant "
                  "pairs, %d inventor pairs",
                  subject.simpleNames ? "simple-name" : "realistic", subject.patents, subject.patents / 10, subject.applicantPairs, subject.inventorPairs);
    return buf;
}

}  // namespace velt::bench
