// The vector decoder of base64 runs against the decode table. (The Windows
// build takes the sixteen-character steps, the Linux one on most processors
// the thirty-two-character ones: the suite runs on both.)
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "codec/B64Table.h"
#include "codec/Base64Blocks.h"
#include "tests/support/Base64Text.h"

namespace mervola {
namespace {

const auto* Bytes(const std::string& s) { return reinterpret_cast<const unsigned char*>(s.data()); }

bool HaveVectorPath() {
    const std::string run(32, 'A');
    unsigned char out[24 + kBase64BlockSlack];
    return DecodeBase64Run(Bytes(run), 8, run.size(), out).groups > 0;
}

// Whole groups of data characters at the start of text, as the table counts them.
std::size_t DataGroups(const std::string& text, const B64Table& table) {
    std::size_t n = 0;
    while (n < text.size() && table[static_cast<unsigned char>(text[n])] < 64) ++n;
    return n / 4;
}

TEST(Base64Run, StopsAtTheFirstCharacterThatIsNotData) {
    if (!HaveVectorPath()) GTEST_SKIP() << "no vector instructions on this processor";
    B64Table table;
    BuildB64Table(table);
    const std::string bytes = test::NoiseBytes(48, 3);
    const std::string good = test::Base64(bytes);  // 64 characters
    for (int c = 0; c < 256; ++c) {
        for (std::size_t at = 0; at < good.size(); ++at) {
            std::string text = good;
            text[at] = static_cast<char>(c);
            std::string out(48 + kBase64BlockSlack, '\0');
            const VectorRun run = DecodeBase64Run(Bytes(text), 16, text.size(),
                                                  reinterpret_cast<unsigned char*>(out.data()));
            const bool data = table[c] < 64;
            ASSERT_EQ(run.groups, data ? 16u : at / 4) << "byte " << c << " at " << at;
            ASSERT_EQ(run.ended, !data) << "byte " << c << " at " << at;
            if (data) continue;
            ASSERT_EQ(out.substr(0, 3 * run.groups), bytes.substr(0, 3 * run.groups));
        }
    }
}

// Runs of every length, cut anywhere, with as many groups asked for and as
// many bytes readable as the callers give (fewer than a vector step too): the
// standard bytes, up to the first non-data group or the groups asked for.
TEST(Base64Run, DecodesAnyRunLikeTheTable) {
    if (!HaveVectorPath()) GTEST_SKIP() << "no vector instructions on this processor";
    B64Table table;
    BuildB64Table(table);
    std::mt19937 random(11);
    for (int round = 0; round < 20000; ++round) {
        const std::size_t size = random() % 400;
        const std::string bytes = test::NoiseBytes(size, round);
        std::string text = test::Base64(bytes);
        const std::size_t cut = random() % (text.size() + 1);
        if (cut < text.size()) text[cut] = "\r\n=-.*"[random() % 6];
        text += std::string(random() % 40, '\n');
        const std::size_t expected = DataGroups(text, table);
        const std::size_t asked = random() % (text.size() / 4 + 1);
        const std::size_t readable = 4 * asked + random() % (text.size() - 4 * asked + 1);
        std::string out(3 * asked + kBase64BlockSlack, '\0');
        const VectorRun run = DecodeBase64Run(Bytes(text), asked, readable,
                                              reinterpret_cast<unsigned char*>(out.data()));
        SCOPED_TRACE("round " + std::to_string(round));
        ASSERT_EQ(run.groups, std::min(expected, asked));
        ASSERT_EQ(run.ended, expected < asked);
        ASSERT_EQ(out.substr(0, 3 * run.groups), bytes.substr(0, 3 * run.groups));
    }
}

}  // namespace
}  // namespace mervola
