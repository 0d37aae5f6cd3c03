// The vector decoder of whole base64 blocks against the decode table.
#include <gtest/gtest.h>

#include <string>

#include "mail/B64Table.h"
#include "mail/Base64Blocks.h"
#include "tests/support/Base64Text.h"

namespace mervola {
namespace {

bool HaveVectorPath() {
    const std::string block(16, 'A');
    unsigned char out[12 + kBase64BlockSlack];
    return DecodeBase64Blocks(reinterpret_cast<const unsigned char*>(block.data()), 1, out) == 1;
}

TEST(Base64Blocks, TakesExactlyTheSixtyFourDataCharacters) {
    if (!HaveVectorPath()) GTEST_SKIP() << "no vector instructions on this processor";
    B64Table table;
    BuildB64Table(table);
    for (int c = 0; c < 256; ++c) {
        for (int at = 0; at < 16; ++at) {
            std::string block = "QUJDQUJDQUJDQUJD";
            block[at] = static_cast<char>(c);
            unsigned char out[12 + kBase64BlockSlack];
            const std::size_t n =
                DecodeBase64Blocks(reinterpret_cast<const unsigned char*>(block.data()), 1, out);
            ASSERT_EQ(n, table[c] < 64 ? 1u : 0u) << "byte " << c << " at " << at;
        }
    }
}

TEST(Base64Blocks, DecodesLikeStandardBase64AndStopsAtTheFirstOtherBlock) {
    if (!HaveVectorPath()) GTEST_SKIP() << "no vector instructions on this processor";
    const std::string bytes = test::NoiseBytes(12 * 64, 7);
    std::string text = test::Base64(bytes);  // 1024 characters, no padding
    ASSERT_EQ(text.size(), 16u * 64);
    text[16 * 40 + 5] = '=';  // block 40 holds a character that is not data
    std::string out(12 * 64 + kBase64BlockSlack, '\0');
    const std::size_t n = DecodeBase64Blocks(reinterpret_cast<const unsigned char*>(text.data()), 64,
                                             reinterpret_cast<unsigned char*>(out.data()));
    EXPECT_EQ(n, 40u);
    EXPECT_EQ(out.substr(0, 12 * 40), bytes.substr(0, 12 * 40));
}

}  // namespace
}  // namespace mervola
