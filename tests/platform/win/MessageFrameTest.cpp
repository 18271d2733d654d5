/*
 * Pins down how a window message and its reply are turned into bytes and back. Round trips show
 * that encoder and decoder agree, but would still pass if both changed together, so a second test
 * compares the bytes themselves. The last test damages a valid frame one way at a time and expects
 * the decoder to return no value.
 */
#include "platform/win/MessageFrame.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

using namespace velt::win;

namespace {

TEST(MessageFrame, RequestsSurviveARoundTrip) {
    // The third row takes each number to a limit of its type. The last holds -32768 widened with
    // its sign, so with a 64-bit WPARAM the upper bytes are all 0xff and must not be cut off.
    const wire::Request cases[] = {
        {wire::Kind::Send, 2354, 0, 0},
        {wire::Kind::Post, 2224, 1, 0},
        {wire::Kind::Send, std::numeric_limits<UINT>::max(), std::numeric_limits<WPARAM>::max(),
         std::numeric_limits<LPARAM>::min()},
        {wire::Kind::Send, 2524, static_cast<WPARAM>(static_cast<LPARAM>(-32768)), -1},
    };
    for (const wire::Request& r : cases) {
        SCOPED_TRACE(r.msg);
        auto frame = wire::encodeRequest(r);
        std::optional<wire::Request> back = wire::decodeRequest(frame);
        // Must stay an ASSERT: it leaves the test before an empty optional is dereferenced below.
        ASSERT_TRUE(back);
        EXPECT_EQ(back->kind, r.kind);
        EXPECT_EQ(back->msg, r.msg);
        EXPECT_EQ(back->wParam, r.wParam);
        EXPECT_EQ(back->lParam, r.lParam);
    }
}

TEST(MessageFrame, LayoutIsLittleEndianAndFixed) {
    auto frame = wire::encodeRequest({wire::Kind::Post, 0x0102, 0x03, -2});
    // Low byte first: 0x0102 becomes 02 01, and -2 fills its eight bytes as fe followed by seven
    // ff.
    const std::uint8_t expected[wire::kRequestSize] = {
        'V',  'W',  'M',  '1',  2,    0,    0,    0,     // magic, kind
        0x02, 0x01, 0,    0,    0,    0,    0,    0,     // msg
        0x03, 0,    0,    0,    0,    0,    0,    0,     // wParam
        0xfe, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff,  // lParam
    };
    EXPECT_TRUE(std::equal(frame.begin(), frame.end(), expected));
    auto reply = wire::encodeReply(-1);
    const std::uint8_t expectedReply[wire::kReplySize] = {
        'V', 'W', 'R', '1', 0, 0, 0, 0, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff,
    };
    EXPECT_TRUE(std::equal(reply.begin(), reply.end(), expectedReply));
}

TEST(MessageFrame, MalformedFramesAreRejected) {
    auto good = wire::encodeRequest({wire::Kind::Send, 1, 2, 3});
    // Works on a copy, so each case differs from the good frame in a single byte.
    auto changed = [&](std::size_t at, std::uint8_t value) {
        std::vector<std::uint8_t> bytes(good.begin(), good.end());
        bytes[at] = value;
        return bytes;
    };
    struct Case {
        const char* name;
        std::vector<std::uint8_t> bytes;
    };
    std::vector<std::uint8_t> longer(good.begin(), good.end());
    longer.push_back(0);
    // Byte 7 is the top of the kind field and byte 15 the top of the message number. A decoder
    // that read only the low bytes would accept both frames as the original message 1.
    const Case cases[] = {
        {"empty", {}},
        {"short", std::vector<std::uint8_t>(good.begin(), good.end() - 1)},
        {"long", longer},
        {"wrong magic", changed(3, '2')},
        {"kind zero", changed(4, 0)},
        {"kind three", changed(4, 3)},
        {"kind in a high byte", changed(7, 1)},
        {"message number above 32 bits", changed(15, 0x80)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(wire::decodeRequest(c.bytes));
    }

    auto reply = wire::encodeReply(5);
    std::vector<std::uint8_t> badStatus(reply.begin(), reply.end());
    badStatus[4] = 1;
    std::vector<std::uint8_t> badMagic(reply.begin(), reply.end());
    badMagic[0] = 'X';
    EXPECT_EQ(wire::decodeReply(reply), std::optional<LRESULT>(5));
    EXPECT_FALSE(wire::decodeReply(badStatus));
    EXPECT_FALSE(wire::decodeReply(badMagic));
    EXPECT_FALSE(wire::decodeReply(std::vector<std::uint8_t>(reply.begin(), reply.end() - 1)));
    // A request is not a reply.
    EXPECT_FALSE(wire::decodeReply(good));
}

}  // namespace
