/*
 * Converts requests and replies to fixed-size byte arrays and back, placing each field at a fixed
 * offset byte by byte, so neither host byte order nor struct padding matters. Each encoder and its
 * decoder must agree on the offsets. The decoders check the size before reading any byte and
 * return nullopt instead of a partly filled value.
 */
#include "platform/win/MessageFrame.h"

#include <limits>

namespace velt::win::wire {

namespace {

void put32(std::uint8_t* out, std::uint32_t v) {
    // Lowest byte first: 0x314D5756 is stored as 56 57 4D 31.
    for (int i = 0; i < 4; ++i) out[i] = static_cast<std::uint8_t>(v >> (8 * i));
}

void put64(std::uint8_t* out, std::uint64_t v) {
    for (int i = 0; i < 8; ++i) out[i] = static_cast<std::uint8_t>(v >> (8 * i));
}

std::uint32_t get32(const std::uint8_t* in) {
    std::uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v |= static_cast<std::uint32_t>(in[i]) << (8 * i);
    return v;
}

std::uint64_t get64(const std::uint8_t* in) {
    std::uint64_t v = 0;
    // Widened before the shift, since a promoted int cannot be shifted by 32 bits or more.
    for (int i = 0; i < 8; ++i) v |= static_cast<std::uint64_t>(in[i]) << (8 * i);
    return v;
}

}  // namespace

std::array<std::uint8_t, kRequestSize> encodeRequest(const Request& request) {
    std::array<std::uint8_t, kRequestSize> out{};
    put32(out.data(), kRequestMagic);
    put32(out.data() + 4, static_cast<std::uint32_t>(request.kind));
    put64(out.data() + 8, request.msg);
    put64(out.data() + 16, static_cast<std::uint64_t>(request.wParam));
    // A negative value keeps its bit pattern: -1 travels as eight FF bytes and decodeRequest casts
    // it back to -1.
    put64(out.data() + 24, static_cast<std::uint64_t>(request.lParam));
    return out;
}

std::optional<Request> decodeRequest(std::span<const std::uint8_t> bytes) {
    if (bytes.size() != kRequestSize) return std::nullopt;
    if (get32(bytes.data()) != kRequestMagic) return std::nullopt;
    const std::uint32_t kind = get32(bytes.data() + 4);
    // Checked while still a plain number, so the cast below yields only Send or Post.
    if (kind != static_cast<std::uint32_t>(Kind::Send) && kind != static_cast<std::uint32_t>(Kind::Post))
        return std::nullopt;
    const std::uint64_t msg = get64(bytes.data() + 8);
    // Without this test the narrowing below would turn 0x100000001 into message 1.
    if (msg > std::numeric_limits<UINT>::max()) return std::nullopt;
    Request request;
    request.kind = static_cast<Kind>(kind);
    request.msg = static_cast<UINT>(msg);
    request.wParam = static_cast<WPARAM>(get64(bytes.data() + 16));
    request.lParam = static_cast<LPARAM>(get64(bytes.data() + 24));
    return request;
}

std::array<std::uint8_t, kReplySize> encodeReply(LRESULT result) {
    std::array<std::uint8_t, kReplySize> out{};
    put32(out.data(), kReplyMagic);
    put32(out.data() + 4, 0);
    put64(out.data() + 8, static_cast<std::uint64_t>(result));
    return out;
}

std::optional<LRESULT> decodeReply(std::span<const std::uint8_t> bytes) {
    if (bytes.size() != kReplySize) return std::nullopt;
    if (get32(bytes.data()) != kReplyMagic) return std::nullopt;
    if (get32(bytes.data() + 4) != 0) return std::nullopt;
    return static_cast<LRESULT>(get64(bytes.data() + 8));
}

}  // namespace velt::win::wire
