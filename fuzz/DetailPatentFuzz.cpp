// The plug-in's ParseDetailPatent: a detail rule and a page, both from the
// input. The fields are written into buffers of random capacities with a
// guard byte after each: nothing is written past a capacity and every
// field ends within it.

#include "fuzz/FuzzSupport.h"
#include "plugin/DetailPatentParser.h"

#include <algorithm>
#include <array>
#include <deque>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    velt::fuzz::FuzzedData in(data, size);
    // A deque does not move its elements when it grows at the end, so the c_str() pointers handed
    // out stay valid. In a vector, growth could move short strings and leave the rule with
    // dangling pointers.
    std::deque<std::string> texts;  // owners of every rule text
    const auto text = [&](std::size_t most) { return texts.emplace_back(in.ConsumeRandomLengthString(most)).c_str(); };

    const char* type = in.ConsumeBool() ? "SPECIAL" : text(8);
    std::vector<std::vector<VeltRuleItem>> items;
    std::vector<VeltFieldRule> fields;
    const int fieldCount = in.ConsumeIntegralInRange(0, 8);
    items.reserve(std::size_t(fieldCount));
    for (int f = 0; f < fieldCount; ++f) {
        const auto& table = velt::nolk::kFieldTable;
        // About half the names come from the real field table and the rest are arbitrary texts, so
        // both kinds reach the parser.
        const char* name = in.ConsumeBool()
                               ? texts.emplace_back(table[in.ConsumeIntegralInRange<std::size_t>(0, table.size() - 1)]).c_str()
                               : text(12);
        const std::int32_t kind = in.ConsumeIntegralInRange(0, 3);
        const char* delimiter = text(4);
        std::vector<VeltRuleItem>& list = items.emplace_back();
        const int itemCount = in.ConsumeIntegralInRange(0, 3);
        for (int i = 0; i < itemCount; ++i) list.push_back({text(16), text(16), text(8), text(8)});
        // The data pointer is taken only after the list is complete, because a further push_back
        // could move the items. An empty list is passed as null with a count of 0.
        fields.push_back({name, kind, delimiter, list.empty() ? nullptr : list.data(), std::int32_t(list.size())});
    }
    const VeltDetailPatentRule rule{in.ConsumeBool(), type, fields.empty() ? nullptr : fields.data(),
                                    std::int32_t(fields.size())};

    constexpr char kGuard = '\x5A';
    std::array<std::int32_t, VELT_DETAIL_OUTPUT_COUNT> sizes{};
    std::array<std::vector<char>, VELT_DETAIL_OUTPUT_COUNT> buffers;
    std::array<char*, VELT_DETAIL_OUTPUT_COUNT> pointers{};
    for (std::size_t i = 0; i < sizes.size(); ++i) {
        sizes[i] = in.ConsumeIntegralInRange<std::int32_t>(1, 300);
        // A capacity of 5 gives six bytes: 0 to 4 belong to the field and 5 is the guard.
        buffers[i].assign(std::size_t(sizes[i]) + 1, kGuard);
        // Starts as an empty text, so a field that the parser leaves untouched still passes the
        // terminator check below.
        buffers[i][0] = '\0';
        pointers[i] = buffers[i].data();
    }
    // Takes everything left, so it must come after all other values are drawn.
    const std::string page = in.ConsumeRemainingBytesAsString();
    velt::nolk::ParseDetailPatentRule(&rule, page, pointers.data(), sizes.data());
    for (std::size_t i = 0; i < sizes.size(); ++i) {
        if (buffers[i][std::size_t(sizes[i])] != kGuard) std::abort();
        // The search covers only the capacity. As the buffer was filled with a nonzero byte, a
        // missing terminator cannot be hidden by leftover zeros.
        if (std::find(buffers[i].begin(), buffers[i].begin() + sizes[i], '\0') == buffers[i].begin() + sizes[i])
            std::abort();
    }
    return 0;
}
