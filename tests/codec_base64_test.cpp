// The base64 step decoder: whatever the chunks the input comes in and
// whatever the room given, the same bytes, the same stop, the same count of
// skipped bytes as the text read in one go.
#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

#include "codec/Base64Blocks.h"
#include "codec/Base64Decoder.h"
#include "tests/support/Base64Text.h"

namespace mervola {
namespace {

using Stop = Base64Step::Stop;

// The sums over all calls for one input, so that a run in many small steps can be compared with
// one in a single step.
struct Fed {
    std::string bytes;
    Stop stop = Stop::Input;
    std::size_t used = 0;  // of the whole input
    std::size_t skipped = 0;
};

// The input fed `chunk` bytes at a time (0: whole) into rooms of `room` bytes.
Fed Feed(const std::string& in, std::size_t chunk, std::size_t room, Base64Other other) {
    // One state serves all the chunks: with chunks of 1 no call sees a whole group, so the digits
    // gathered so far must live here between calls.
    Base64State state;
    Fed fed;
    // The decoder is told of `room` bytes only; the slack behind them keeps writes of up to that
    // many bytes past the room inside the string.
    std::string out(room + kBase64BlockSlack, '\0');
    auto* w = reinterpret_cast<unsigned char*>(out.data());
    // The second condition lets an empty input through once, so that the decoder is also called
    // with nothing.
    for (std::size_t at = 0; at < in.size() || at == 0;) {
        const std::size_t size = chunk == 0 ? in.size() : std::min(chunk, in.size() - at);
        std::string_view piece = std::string_view(in).substr(at, size);
        for (;;) {
            const Base64Step step = DecodeBase64(state, piece, w, room, other);
            fed.bytes.append(out, 0, step.written);
            fed.skipped += step.skipped;
            fed.used += step.used;
            piece.remove_prefix(step.used);
            // The room is full but the piece is not used up: its bytes were copied out above, so
            // the same buffer is offered again with the rest of the piece.
            if (step.stop == Stop::Room) continue;
            // A pad or another byte ends the whole input, not just this chunk. Since that byte is
            // not taken, `used` is its position: for QUJDRA== in chunks of 3 it is 3 + 3 + 0 = 6.
            if (step.stop != Stop::Input) {
                fed.stop = step.stop;
                return fed;
            }
            break;
        }
        at += size;
        // With an empty input `at` stays 0, and the loop condition would hold forever.
        if (in.empty()) break;
    }
    return fed;
}

// `used` includes the skipped bytes: in the case with blanks and marks, 11 characters are used, 3
// of them skipped, and the other 8 give 6 bytes.
struct Case {
    const char* what;
    std::string in;
    Base64Other other;
    std::string bytes;
    Stop stop;
    std::size_t used;
    std::size_t skipped;
};

// Must be defined before kLong, which is built from it: globals of one file are initialised in the
// order they are written.
const std::string kNoise = test::NoiseBytes(3000, 5);
const std::string kLong = test::Base64(kNoise);  // 4000 characters, no pad

// The lengths of the long cases follow from four digits giving three bytes. 2002 digits are 500
// groups and two digits, so 1500 + 1 = 1501 bytes; 3999 are 999 groups and three digits, so 2997 +
// 2 = 2999. A single digit left over holds six bits, too few for a byte.
std::vector<Case> Cases() {
    const Base64Other stop = Base64Other::Stop;
    const Base64Other skip = Base64Other::Skip;
    return {
        {"nothing", "", stop, "", Stop::Input, 0, 0},
        {"whole groups", "QUJDREVG", stop, "ABCDEF", Stop::Input, 8, 0},
        {"a group cut short gives what it holds", "QUJDRE", stop, "ABCD", Stop::Input, 6, 0},
        {"one digit gives nothing yet", "QUJDR", stop, "ABC", Stop::Input, 5, 0},
        {"the pad stops, not taken", "QUI=QUJD", stop, "AB", Stop::Pad, 3, 0},
        {"a pad in a whole group", "QUJDRA==", skip, "ABCD", Stop::Pad, 6, 0},
        {"another byte stops, not taken", "QUJD.QUJD", stop, "ABC", Stop::Other, 4, 0},
        {"an 8-bit byte stops", "QU\x82\xa0JD", stop, "A", Stop::Other, 2, 0},
        {"blanks and marks are skipped", "QU JD\tRE*VG", skip, "ABCDEF", Stop::Input, 11, 3},
        {"8-bit bytes are skipped one by one, the digit after a lead byte kept",
         "QU\x83JD\x88QUJD", skip, "ABCABC", Stop::Input, 10, 2},
        {"a long run decodes like the table", kLong, stop, kNoise, Stop::Input, kLong.size(), 0},
        {"a long run with a stray byte inside",
         kLong.substr(0, 1001) + "\n" + kLong.substr(1001), skip, kNoise, Stop::Input,
         kLong.size() + 1, 1},
        {"a long run ended by another byte",
         kLong.substr(0, 2002) + "-" + kLong.substr(2002), stop, kNoise.substr(0, 1501),
         Stop::Other, 2002, 0},
        {"a long run ended by the pad", kLong.substr(0, 3999) + "=", stop, kNoise.substr(0, 2999),
         Stop::Pad, 3999, 0},
    };
}

TEST(CodecBase64, EveryChunkingGivesTheSameBytes) {
    for (const Case& c : Cases()) {
        for (const std::size_t chunk : {1u, 3u, 7u, 0u}) {
            // Rooms of 1 and 2 are smaller than the three bytes of a group, so output must be able
            // to stop inside one; 3000 holds the longest result at once.
            for (const std::size_t room : {1u, 2u, 5u, 3000u}) {
                SCOPED_TRACE(testing::Message() << c.what << ", chunks of " << chunk << ", room "
                                                << room);
                const Fed fed = Feed(c.in, chunk, room, c.other);
                EXPECT_EQ(fed.bytes, c.bytes);
                EXPECT_EQ(fed.stop, c.stop);
                EXPECT_EQ(fed.used, c.used);
                EXPECT_EQ(fed.skipped, c.skipped);
            }
        }
    }
}

// Every byte at every place of a run: the whole groups before it are
// decoded by the bulk steps, and it stops them.
TEST(CodecBase64, WholeGroupsStopBeforeAnyOtherByte) {
    const std::string bytes = test::NoiseBytes(48, 3);
    const std::string good = test::Base64(bytes);  // 64 characters
    for (int c = 0; c < 256; ++c) {
        // Worked out without the decoder's own table, so a wrong entry there shows up. The pad is
        // not data here: it stops the groups like any other byte.
        const bool data = (c < 0x80 && std::isalnum(c)) || c == '+' || c == '/';
        // The places lie in groups 0, 1, 7 and 15: the first character, one inside a group, and
        // the last ones of each half of the text.
        for (const std::size_t at : {0u, 5u, 31u, 63u}) {
            std::string text = good;
            text[at] = static_cast<char>(c);
            std::string out(48 + kBase64BlockSlack, '\0');
            const std::size_t groups =
                DecodeBase64Groups(reinterpret_cast<const unsigned char*>(text.data()), 16,
                                   text.size(), reinterpret_cast<unsigned char*>(out.data()));
            ASSERT_EQ(groups, data ? 16u : at / 4) << "byte " << c << " at " << at;
            // A data character put in place of another changes the bytes of its group, so the
            // original is no measure then. With a stopping byte, the groups before it are
            // untouched and must match.
            if (!data) {
                ASSERT_EQ(out.substr(0, 3 * groups), bytes.substr(0, 3 * groups));
            }
        }
    }
}

}  // namespace
}  // namespace mervola
