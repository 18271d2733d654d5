#pragma once
// The most heap memory a piece of a fuzz target held, beyond what was held
// when it started: a parser that promises to hold at most a multiple of its
// input is checked against that promise, since a reader that turns an
// allocation failure into a message would otherwise pass any blow-up as a
// refused input. HeapPeak.cpp counts through the address sanitizer's
// allocation hooks where the target is built with it (the fuzz build, the
// sanitizer build), else through operator new and delete (the replay of the
// seeds in the ordinary build), as the reader's unit test counts.

#include <cstddef>
#include <cstdint>

namespace velt::fuzz {

class HeapPeak {
public:
    HeapPeak();  // starts the measurement
    // Bytes held at the peak since the start beyond those held at it.
    std::size_t bytes() const;

private:
    std::int64_t m_before;
};

}  // namespace velt::fuzz
