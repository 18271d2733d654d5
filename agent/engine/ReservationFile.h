#pragma once
// The text of reservation.sav: the pending reservations kept across runs.

#include "agent/engine/CReservation.h"

#include <string>
#include <string_view>
#include <vector>

namespace velt::agent {

// The file is a sequence of blocks, one per reservation, every block but the
// first preceded by a line "#". Lines end with CR LF; each is a key, then the
// value: the head (FROM_TIME, TO_TIME as local "%Y:%m:%d:%H:%M", JOB_ID,
// SUBJECT_ID, DB_COUNT, DB_NAMES and URLTEMPLATE_NAMES joined by ",", and
// DB_FILE, the database file the reservation was made on, when it has one),
// the line DOWNLOAD_MANNERS, then per site a section of its request and
// query lines closed by a line ";", and an empty line. A reader that knows
// no DB_FILE passes over the line; a block without it reads back without a
// file.
//
// Written as UTF-8. A value's "\", "#", ";", "," and line breaks are written
// "\\", "\#", "\;", "\,", "\r" and "\n", so any text comes back whole. A file
// that is not UTF-8 is read as code page 949 (files of the Windows program),
// where a backslash before any other character stays as it stands.
//
// The range of a chosen-hits request and the query's links are not kept: a
// chosen-hits request reads back with its first and last chosen numbers as
// its range, and without links.
std::string FormatReservations(const std::vector<const CReservation*>& reservations);

struct ReservationFileContent {
    // The reservations read, in file order, numbers not yet given.
    std::vector<CReservation> reservations;
    // Blocks passed over: their counts do not match their lines, a value
    // cannot be read, or their job id is below 1.
    int skippedBlocks = 0;
    // The reading ended at a block without a job id; it and the blocks after
    // it were dropped.
    bool stoppedEarly = false;
    bool damaged() const { return skippedBlocks > 0 || stoppedEarly; }
};

// Reads the file's bytes. The reader never keeps more names, templates,
// sections, hit numbers, patent numbers or field texts than the block's
// counts say; a block whose lines hold other numbers of them is skipped.
ReservationFileContent ParseReservations(std::string_view bytes);

// A time as the file writes it, in local time ("2024:05:01:09:30").
std::string FormatReservationTime(std::time_t time);

}  // namespace velt::agent
