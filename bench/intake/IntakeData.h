#pragma once
// The data of the intake benchmarks: a generated subject tree of three levels
// (a top-level subject, 5 children, 4 grandchildren each) holding 50,000
// patents, each one a row of a grandchild, of its parent and of the
// top-level subject (150,000 rows), and a search job of 10,000 hits with
// realistic field sizes (abstract about 1 KB, claims about 5 KB, five
// inventors) for one grandchild: 500 of its numbers already in that
// grandchild, 1,500 in other grandchildren, 50 numbers delivered twice.
// Deterministic: every run makes the same data.

#include "datamgr/core/intake/SearchHitStaging.h"

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

namespace velt::bench {

using velt::mgr::intake::SearchHit;

inline constexpr int kChildren = 5;
inline constexpr int kGrandchildrenEach = 4;
inline constexpr int kTreePatents = 50000;
inline constexpr int kHits = 10000;
inline constexpr int kHeldByTarget = 500;
inline constexpr int kHeldElsewhere = 1500;
inline constexpr int kRepeated = 50;

struct Tree {
    std::int32_t top = 0;
    std::vector<std::int32_t> children;
    std::vector<std::int32_t> leaves;  // grandchildren, in order
    std::vector<std::int32_t> parentOfLeaf;
};

// Deterministic text of roughly `bytes` bytes from a small vocabulary.
class TextMaker {
public:
    explicit TextMaker(unsigned seed) : m_rng(seed) {}
    std::string words(std::size_t bytes);
    int pick(int n) { return static_cast<int>(m_rng() % static_cast<unsigned>(n)); }

private:
    std::mt19937 m_rng;
};

// Hit number i, with every field filled the way the search sites fill it.
SearchHit makeHit(int i, TextMaker& t);

// The rows of the tree before the job: patent i lives in leaf (i mod 20).
void generateTree(const std::filesystem::path& file, Tree& tree);

// The job's hits for the grandchild `targetLeaf`: numbers already held by
// it, numbers held by other grandchildren, new numbers, and a few numbers
// delivered twice.
std::vector<SearchHit> makeJob(const Tree& tree, std::size_t targetLeaf);

double seconds(std::chrono::steady_clock::duration d);

}  // namespace velt::bench
