#pragma once
// The rows of the navigator's grid, read as the grid draws them: the grid
// holds no record (platform/grid's row source), and this source keeps a
// window of them, a few blocks of rows around the ones asked for, read from
// the order list (NavigatorRecords.h) and the records themselves, each from
// the working copy where the analyst changed it and from the subject
// otherwise. A cell keeps the beginning of a long text for drawing; its
// whole text is read when it is asked for (the current cell, a copy, an
// edit). So a subject of any size costs the grid the memory of its window.
//
// A row whose record the subject no longer holds under the listed rowid
// (another program stored it again) is looked up by its number once more;
// one that is gone shows its number alone.
//
// Reads run on the calling thread's shared connection (gConn), the GUI
// thread's. A read that fails gives empty texts (the grid asks while it
// draws, where nothing may throw); the dialog's own reads of keys then find
// no record and say so.

#include "platform/grid/GridModel.h"

#include <QString>

#include <cstdint>
#include <string>
#include <vector>

namespace velt::mgr::navigator {

class NavigatorRows : public velt::grid::RowSource {
public:
    // Characters of a cell kept for drawing; a longer text is read whole
    // when it is asked for.
    static constexpr int kShownCharacters = 256;
    // Rows read at a time, and blocks kept.
    static constexpr int kBlockRows = 128;
    static constexpr int kBlocksKept = 8;

    // The order list of the subject was filled with `rows` rows: what was
    // read before goes.
    void reset(std::int32_t subjectId, std::int32_t rows);
    // Rows read before go (the records or the working copy changed).
    void forget() noexcept;
    std::int32_t rows() const noexcept { return m_rows; }

    // Grid row `row` (1 .. rows()), column 0 its number, 1 .. 27 the fields
    // as the grid shows them (cellText).
    QString text(int row, int col) override;
    QString shownText(int row, int col) override;

private:
    struct Block {
        int first = 0;  // grid row of the first row; 0: unused
        int count = 0;
        std::vector<QString> cells;  // count x 27, each cut to kShownCharacters
        std::vector<char> cut;       // the cell's text was cut
        std::uint64_t lastUse = 0;
    };
    const Block* blockOf(int row);
    void readBlock(Block& block, int first);
    // The rows of grid rows first..last as (row, 27 stored texts); rows
    // missing from the answer are not in it.
    struct ReadRow {
        int row = 0;
        std::vector<std::string> values;
        std::vector<char> isNull;
    };
    std::vector<ReadRow> readRows(int first, int last);
    // A row whose record was not found under its rowid: looked up by its
    // number; true when it was found and the list now points at it.
    bool relocate(int row);

    std::int32_t m_subjectId = 0;
    std::int32_t m_rows = 0;
    std::vector<Block> m_blocks;
    std::uint64_t m_clock = 0;
};

}  // namespace velt::mgr::navigator
