#pragma once
// The field buffers of one patent, as a detail page or a saved file yields
// it and the database adapter hands it to the data manager.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace velt::agent {

// 27 zero-terminated UTF-8 texts: the 24 patent fields in the order of the
// field names ("AppNum" ... "FoReference", VELT_FIELD_*), then the
// inventors' countries, the applicants' countries and the FI codes, which a
// detail page leaves empty. The buffers hold what the original's code-page
// 949 buffers held, where a Hangul syllable took 2 bytes (3 in UTF-8): each
// 15,360 bytes, the claims 153,600.
//
// One set serves a whole download job; Clear() empties every text before each
// hit. Pointers() and Sizes() are what the plug-in's ParseDetailPatent
// writes into.
class CPatentFields {
public:
    static constexpr int kCount = 27;
    static constexpr int kInventorsCountry = 24;
    static constexpr int kAssigneesCountry = 25;
    static constexpr int kFI = 26;
    static constexpr std::int32_t kFieldBytes = 15360;
    static constexpr std::int32_t kClaimsBytes = 153600;

    CPatentFields();
    CPatentFields(const CPatentFields&) = delete;
    CPatentFields& operator=(const CPatentFields&) = delete;

    // Sets the first byte of every buffer to 0.
    void Clear();

    // The text of buffer i, up to its terminator (or its whole size).
    std::string_view Text(int i) const;
    // Replaces the text of buffer i, cut on a character boundary to fit with
    // its terminator.
    void SetText(int i, std::string_view text);

    // Whether the application number (field 0) names a patent: it holds a
    // digit other than 0 (ASCII or full-width). A page that is no patent (an
    // error page, garbage, a blank record) leaves it empty, or "-0000000"
    // once the plug-in has padded it; a real number, of whatever form, has
    // a digit besides its zeros.
    bool HasApplicationNumber() const;

    char* const* Pointers() const { return m_pointers.data(); }
    const std::int32_t* Sizes() const { return m_sizes.data(); }

private:
    std::array<std::vector<char>, kCount> m_buffers;
    std::array<char*, kCount> m_pointers{};
    std::array<std::int32_t, kCount> m_sizes{};
};

}  // namespace velt::agent
