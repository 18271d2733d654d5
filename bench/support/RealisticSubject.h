#pragma once
// A generated subject shaped like an analyst's: the data the chart
// benchmarks run on.
//
//   - a top-level subject (the root, 2) holding a copy of every patent of
//     the analysed subject (3, its child), written job by job as the
//     intake writes them (a stretch of the subject's rows, then the
//     root's copies of them), plus a tenth more patents of its own;
//   - application dates over 22 years (2000-2021), more patents in later
//     years; publication 18 months later, registration for about 60 %;
//   - 1-12 applicants per patent (mean about 3.5), Korean company,
//     institute, university and personal names of realistic length, some
//     foreign names in Korean or Latin letters (Latin ones also in other
//     letter cases), drawn so that a few names are very frequent and most
//     are rare (about 20,000 distinct); the frequent ones also written in
//     variant spellings;
//   - 1-12 inventors per patent (mean about 3.5), Korean names of three
//     syllables and some Latin names (under 30,000 distinct);
//   - representative-name pairs of the root: applicants' variant
//     spellings, subsidiaries and rare names unified under representatives,
//     some representatives unified again (chains); inventors' variants;
//   - 1-10 IPC symbols per patent (mean about 3), from some 600 subclasses
//     of which a few dominate, main groups and subgroups below them; US
//     classes for a fifth of the patents; priorities for about 40 %,
//     family numbers, citations (partly of the subject's own numbers);
//   - a title, an abstract of about 1 KB and claims of about 2 KB of
//     Korean text; one patent in ten outside the subject's filter.
// Deterministic: the same arguments give the same rows.
//
// With `simpleNames` the same shape but names that need no unifying: 2,000
// distinct applicants and the inventors' pool, each written one way only
// (no variant spellings, none differing only in letter case), and no
// representative pairs.

#include "platform/db/Connection.h"

#include <cstdint>
#include <string>

namespace velt::bench {

struct RealisticSubject {
    std::int32_t root = 2;     // the top-level subject, root of every row
    std::int32_t subject = 3;  // the analysed subject
    int patents = 0;           // the analysed subject's patents
    // Pairs of the root: RefAssignee, RefInventor.
    int applicantPairs = 0;
    int inventorPairs = 0;
    bool simpleNames = false;
};

// Writes the subjects, their patents and the root's pairs into a new
// analysis database (one transaction). `patents` is the analysed
// subject's size. Throws DbError.
RealisticSubject generateRealisticSubject(velt::db::Connection& conn, int patents, bool simpleNames = false);

// One line naming the shape, for a benchmark's heading.
std::string describe(const RealisticSubject& subject);

}  // namespace velt::bench
