#pragma once
// The frames that carry one window message between processes over a local
// socket. One connection carries one request and, for a send, one reply.
//
// Request, 32 bytes, little-endian:
//   u32 magic "VWM1", u32 kind (1 send, 2 post), u64 msg, u64 wParam, u64 lParam
// Reply, 16 bytes, little-endian:
//   u32 magic "VWR1", u32 status (0 handled), u64 result
//
// Anything else (wrong size, magic, kind or a message number wider than 32
// bits) is malformed and the connection is dropped without an answer.

#include "platform/win/MessageTypes.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace velt::win::wire {

inline constexpr std::size_t kRequestSize = 32;
inline constexpr std::size_t kReplySize = 16;
inline constexpr std::uint32_t kRequestMagic = 0x314D5756;  // "VWM1" in little-endian bytes
inline constexpr std::uint32_t kReplyMagic = 0x31525756;    // "VWR1"

enum class Kind : std::uint32_t { Send = 1, Post = 2 };

struct Request {
    Kind kind = Kind::Send;
    UINT msg = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
};

std::array<std::uint8_t, kRequestSize> encodeRequest(const Request& request);
// Empty when the bytes are not exactly one well-formed request.
std::optional<Request> decodeRequest(std::span<const std::uint8_t> bytes);

std::array<std::uint8_t, kReplySize> encodeReply(LRESULT result);
// Empty when the bytes are not exactly one well-formed reply.
std::optional<LRESULT> decodeReply(std::span<const std::uint8_t> bytes);

}  // namespace velt::win::wire
