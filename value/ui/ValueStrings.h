#pragma once
// The value program's string table and the titles of its boxes.
//
// The program shows few texts by number: its window caption, the message of
// its application-number check (DataHandler.h) and, through its build of the
// record editor, the ids whose texts read differently here than in the data
// manager's table. Every other id the editor shows comes from the data
// manager's own table, which the program does not copy.

#include <string>

namespace velt::value {

// Module name of the table in the forms runtime.
inline constexpr const char* kValueStringModule = "VeltValue";
// The program's title: the caption of boxes that give none.
inline constexpr const char* kProgramTitle = "VeltValue";
// The caption of the evaluation's own messages.
inline constexpr const char* kValueCaption = "가치평가";

// Registers the table (once per process; later calls do nothing).
void registerValueStrings();

// The text of an id of the program's table; the empty text for a missing id.
std::string LoadResString(int id);

// Sets up the process for the program's forms: the string table and the
// title of boxes without a caption. Called at start by the program and by
// its tests.
void initialiseValueProgram();

}  // namespace velt::value
