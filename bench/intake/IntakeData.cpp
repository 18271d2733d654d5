/*
 * Generates the subject tree and the search job from one rule: makeHit turns an integer into a
 * patent, so the same integer gives the same numbers and dates wherever it is used. generateTree
 * stores such patents and records the subject ids in Tree; makeJob needs that filled Tree to tell
 * which leaf holds patent i. Both add 100000 to i, which makes the job's held numbers match stored
 * rows. Their texts differ, as each function seeds its own TextMaker.
 */
#include "bench/intake/IntakeData.h"

#include "platform/db/Connection.h"

namespace velt::bench {

using velt::db::Connection;
using velt::db::Variant;
namespace fs = std::filesystem;

// Appends whole words until the length reaches bytes, so the result can overshoot: the longest
// word plus its space is 14 characters, at most 13 too many, which the 16 spare bytes cover. Zero
// gives an empty string.
std::string TextMaker::words(std::size_t bytes) {
    static const char* kWords[] = {"semiconductor", "layer",   "substrate", "electrode", "battery",
                                   "cell",          "method",  "apparatus", "wherein",   "comprising",
                                   "oxide",         "film",    "signal",    "circuit",   "memory",
                                   "device",        "control", "unit",      "the",       "a"};
    std::string out;
    out.reserve(bytes + 16);
    while (out.size() < bytes) {
        // The 20 must equal the number of entries in kWords.
        out += kWords[m_rng() % 20];
        out += ' ';
    }
    return out;
}

namespace {

std::string number(int i) {
    return "KR10" + std::to_string(2000000 + i);
}

// Month and day both come from i % 9, giving months 01 to 09 and days 10 to 18, valid in any year.
// For year 2000 and i = 100000 the remainder is 1, hence 2000-02-11.
std::string date(int year, int i) {
    return std::to_string(year) + "-0" + std::to_string(1 + i % 9) + "-1" + std::to_string(i % 9);
}

}  // namespace

// Numbers and dates depend on i alone, but the three words() calls advance t, so adding, resizing
// or reordering them changes the text of later hits.
SearchHit makeHit(int i, TextMaker& t) {
    SearchHit h;
    const int year = 1990 + i % 15;
    h.url = "http://patent.example/detail?no=" + number(i);
    h.applNum = number(i);
    h.applDate = date(year, i);
    h.priorityNums = "JP" + std::to_string(100000 + i) + "$US" + std::to_string(200000 + i);
    h.priorityDates = date(year - 1, i) + "$" + date(year - 1, i + 1);
    h.patentClass = (i % 3 == 0) ? "21" : "11";
    h.title = t.words(80);
    h.inventors = "KIM, Chul-soo$LEE, Young-hee$PARK, Min-jun$CHOI, Ji-won$JUNG, Hyun-woo";
    h.assignee = "Samsung Example Co., Ltd.$Example Research Institute";
    h.ipc = "H01L 21/316$H01L-29/78$G11C 11/34";
    h.publicNum = "KR10" + std::to_string(3000000 + i);
    h.publicDate = date(year + 1, i);
    // Empty unless i is a multiple of 4; generateTree tests this to leave the country NULL too.
    h.annoNum = (i % 4 == 0) ? "KR10" + std::to_string(4000000 + i) : "";
    h.annoDate = (i % 4 == 0) ? date(year + 2, i) : "";
    h.regNum = (i % 3 == 0) ? "KR10" + std::to_string(5000000 + i) : "";
    h.regDate = (i % 3 == 0) ? date(year + 3, i) : "";
    h.families = "US" + std::to_string(6000000 + i) + "$JP" + std::to_string(7000000 + i) + "$EP" +
                 std::to_string(8000000 + i) + "$CN" + std::to_string(9000000 + i);
    h.abstract = t.words(1000);
    h.citationsUs = "*US5123456$US5234567$*US5345678$US5456789$US5567890";
    h.citationsOther = "JP2001-123456$KR1999-0012345$EP0987654";
    h.claimScope = t.words(5000);
    h.usCodes = "438/151$257/E21";
    h.inventorsCountry = "KR$KR$KR$KR$others";
    h.assigneesCountry = "Suwon, KR$Daejeon, KR";
    h.fi = "H01L21/316,X$H01L29/78,301";
    h.rv1 = i % 7 == 0 ? "1" : "";
    return h;
}

// Expects an empty tree: ids are appended, and leftover leaves would change which leaf gets patent
// i.
void generateTree(const fs::path& file, Tree& tree) {
    Connection db(file);
    velt::db::Transaction tx(db);
    auto subject = [&](const std::string& name, std::int32_t parent) {
        db.execute("INSERT INTO ArcSubjectTree(subject_name,parent,status,reg_date) VALUES(?,?,2,Now())",
                   {name, parent});
        return static_cast<std::int32_t>(db.lastInsertId());
    };
    tree.top = subject("Top", 1);
    for (int c = 0; c < kChildren; ++c) {
        const std::int32_t child = subject("Child " + std::to_string(c), tree.top);
        tree.children.push_back(child);
        for (int g = 0; g < kGrandchildrenEach; ++g) {
            // Both vectors grow together, so an index means the same leaf in each: index 6 is Leaf
            // 1.2, whose parent is children[1].
            tree.leaves.push_back(subject("Leaf " + std::to_string(c) + "." + std::to_string(g), child));
            tree.parentOfLeaf.push_back(child);
        }
    }

    // The 33 values bound below must follow this column order; the two 'KR' countries and
    // filter_flag are literals.
    std::string insert =
        "INSERT INTO ApplMain(root_id,subject_id,appl_num,appl_country,appl_date,priority_nums,"
        "priority_dates,patent_class,title,inventors,inventors_country,assignees,assignees_country,"
        "ipc,public_num,public_country,public_date,anno_num,anno_country,anno_date,reg_num,"
        "reg_country,reg_date,families,abstract,citations_us,citations_other,citations,claim_scope,"
        "uscodes,fis,rv1,code_value,review_comment,valid_thru,filter_flag) "
        "VALUES(?,?,?,'KR',?,?,?,?,?,?,?,?,?,?,?,'KR',?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,1)";
    TextMaker text(7);
    for (int i = 0; i < kTreePatents; ++i) {
        const SearchHit h = makeHit(100000 + i, text);
        const std::size_t leaf = static_cast<std::size_t>(i) % tree.leaves.size();
        const std::int32_t holders[] = {tree.top, tree.parentOfLeaf[leaf], tree.leaves[leaf]};
        for (std::int32_t holder : holders) {
            auto v = [](const std::string& s) { return s.empty() ? Variant::null() : Variant(s); };
            db.execute(insert, {tree.top,
                                holder,
                                h.applNum,
                                h.applDate,
                                v(h.priorityNums),
                                v(h.priorityDates),
                                h.patentClass,
                                h.title,
                                v(h.inventors),
                                v(h.inventorsCountry),
                                v(h.assignee),
                                "KR|KR",
                                "H01L-021/316|H01L-029/078",
                                v(h.publicNum),
                                v(h.publicDate),
                                v(h.annoNum),
                                v(h.annoNum.empty() ? "" : "KR"),
                                v(h.annoDate),
                                v(h.regNum),
                                v(h.regNum.empty() ? "" : "KR"),
                                v(h.regDate),
                                v(h.families),
                                h.abstract,
                                v(h.citationsUs),
                                v(h.citationsOther),
                                "US5123456|JP2001-123456",
                                h.claimScope,
                                v(h.usCodes),
                                v(h.fi),
                                v(h.rv1),
                                "A",
                                "reviewed",
                                "2010"});
        }
    }
    tx.commit();
}

// targetLeaf is an index into tree.leaves, not a subject id.
std::vector<SearchHit> makeJob(const Tree& tree, std::size_t targetLeaf) {
    TextMaker text(11);
    std::vector<SearchHit> hits;
    hits.reserve(kHits);
    int heldByTarget = 0, heldElsewhere = 0;
    // Runs until both quotas are full. With 20 leaves the 1,500 others are found within the first
    // 1,600 patents, but the target's 500th is at i = 9980 + targetLeaf.
    for (int i = 0; i < kTreePatents && (heldByTarget < kHeldByTarget || heldElsewhere < kHeldElsewhere); ++i) {
        const bool ofTarget = static_cast<std::size_t>(i) % tree.leaves.size() == targetLeaf;
        if (ofTarget && heldByTarget < kHeldByTarget) {
            hits.push_back(makeHit(100000 + i, text));
            ++heldByTarget;
        } else if (!ofTarget && heldElsewhere < kHeldElsewhere) {
            hits.push_back(makeHit(100000 + i, text));
            ++heldElsewhere;
        }
    }
    // Tops up to 9,950, leaving room for the repeats. Starting at 500000 keeps clear of the tree's
    // numbers, which end at 149999.
    for (int i = 0; hits.size() < static_cast<std::size_t>(kHits - kRepeated); ++i)
        hits.push_back(makeHit(500000 + i, text));
    // Repeats of new numbers, spread over the job.
    for (int r = 0; r < kRepeated; ++r) {
        // Index 2000 is the first new hit, and steps of 97 outrun the shift of one place per
        // insertion, so 50 different hits are picked.
        SearchHit again = hits[static_cast<std::size_t>(kHeldByTarget + kHeldElsewhere + r * 97)];
        // Copies land at 0, 199, 398 and so on up to 9751.
        hits.insert(hits.begin() + (r * 199) % static_cast<long>(hits.size()), std::move(again));
    }
    return hits;
}

double seconds(std::chrono::steady_clock::duration d) {
    return std::chrono::duration<double>(d).count();
}

}  // namespace velt::bench
