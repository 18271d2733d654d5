#pragma once
// The Korean sentence that tells a user why database or file work failed,
// for every program's message boxes. Plain C++; any thread.

#include <exception>
#include <string>
#include <string_view>

namespace velt::db {

// True when a text holds a Hangul syllable: a reason already said in
// Korean (this layer's own sentences, a file error's sentence with its path).
bool isKoreanText(std::string_view text);

// The sentence for one of SQLite's result codes (primary or extended);
// `text` is the database's own words, read only to name a missing table or
// column ("no such table: X").
std::string sqliteSentence(int code, std::string_view text);

// For an exception caught around database or file work: a text that is
// Korean already stays as it is; a database error is told by its kind; the
// want of memory is said so; anything else gets a general sentence. No
// English words of the database or the system are in it.
std::string koreanReason(const std::exception& e);

}  // namespace velt::db
