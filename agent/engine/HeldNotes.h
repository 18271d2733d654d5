#pragma once
// What the agent tells the user without holding anything: a box shown by the
// user-interface thread while the caller goes on, and, once the agent's end
// has begun, no box at all but a note kept in the working folder that the
// next start shows (as the jobs the end interrupts wait for the next start).

#include <string>
#include <vector>

namespace velt::agent {

// A box that the user-interface thread shows while the caller goes on: what
// a job or a pass tells the user, which must not hold the queue of jobs
// until someone answers. Once the end has begun (velt::forms::
// refuseBoxesFromNow) the text is kept for the next start instead.
void TellUserLater(const std::string& text, int buttons);

// The notes told but not yet shown when the end has begun: kept for the
// next start. Called once the user-interface thread serves no more calls.
void HoldUnshownNotes();

struct HeldNote {
    std::string text;
    int buttons = 0;
};

// The file in the working folder that keeps the notes of an end.
inline constexpr const char* kHeldNotesFileName = "agentnotes.sav";

// Appends a note to the working folder's file (nothing when it cannot be
// written: the end goes on).
void HoldNote(const HeldNote& note);
// The notes an earlier end kept, oldest first; the file goes.
std::vector<HeldNote> TakeHeldNotes();

// The refused-box handler of the agent (velt::forms::setRefusedBoxHandler):
// the text of a box that nobody may wait for is told later, with OK only
// and its icon, or kept for the next start.
void TellRefusedBoxLater(const std::string& prompt, int buttons, const std::string& title);

}  // namespace velt::agent
