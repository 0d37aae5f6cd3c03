// Large attachments in the extended mode come back byte for byte: a base64
// one with characters outside the alphabet and lines of any width, a
// quoted-printable one (soft-broken lines, and one line of megabytes), a
// uuencoded one, and binary lines whose ends straddle the reader's blocks.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/Base64Text.h"
#include "tests/support/ExtendedScan.h"

namespace mervola {
namespace {

const std::string kHead =
    "Content-Type: multipart/mixed; boundary=b1\r\n\r\n--b1\r\n"
    "Content-Type: application/octet-stream; name=big.bin\r\n";

std::string QuotedPrintable(const std::string& bytes, std::size_t width) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    std::size_t col = 0;
    for (const char ch : bytes) {
        const auto c = static_cast<unsigned char>(ch);
        std::string piece;
        if (c > 32 && c < 127 && c != '=') {
            piece = std::string(1, ch);
        } else {
            piece = {'=', hex[c >> 4], hex[c & 15]};
        }
        if (width > 0 && col + piece.size() > width - 1) {
            out += "=\r\n";
            col = 0;
        }
        out += piece;
        col += piece.size();
    }
    return out;
}

std::string Uuencode(const std::string& bytes) {
    const auto enc = [](unsigned v) { return static_cast<char>(v == 0 ? '`' : v + 32); };
    std::string out = "begin 644 big.bin\r\n";
    for (std::size_t i = 0; i < bytes.size(); i += 45) {
        const std::string line = bytes.substr(i, 45);
        out += enc(static_cast<unsigned>(line.size()));
        for (std::size_t k = 0; k < line.size(); k += 3) {
            unsigned char b[3] = {};
            for (std::size_t j = 0; j < 3 && k + j < line.size(); ++j)
                b[j] = static_cast<unsigned char>(line[k + j]);
            out += enc(b[0] >> 2);
            out += enc((b[0] & 3) << 4 | b[1] >> 4);
            out += enc((b[1] & 15) << 2 | b[2] >> 6);
            out += enc(b[2] & 63);
        }
        out += "\r\n";
    }
    return out + "`\r\nend\r\n";
}

std::string Extracted(const std::string& mail, const std::string& ending) {
    test::ExtendedScan scan;
    scan.Run(mail);
    EXPECT_FALSE(scan.sink.events.empty());
    for (const auto& e : scan.sink.events)
        if (e.text.find("[big.bin]->") != std::string::npos) {
            EXPECT_TRUE(e.text.ends_with(ending)) << e.text;
            return e.bytes;
        }
    ADD_FAILURE() << "no part";
    return {};
}

// Whatever the width of the lines, and wherever blanks, marks and
// double-byte characters stand among the data, the data characters alone
// are decoded, across line ends, and every other byte is counted.
TEST(ExtendedRoundTrip, Base64WithOtherCharactersAndAnyWidth) {
    const std::string bytes = test::NoiseBytes(30000, 4);  // no pad: 40000 characters
    const std::string text = test::Base64(bytes);
    const std::vector<std::string> others = {" ", "\t", "!", "*", "\x82\xa0", "\x88\x9f", "\xe3\x81\x82"};
    for (const std::size_t width : {1u, 3u, 5u, 63u, 73u, 76u, 77u, 1000u, 39999u}) {
        std::string body;
        std::size_t skipped = 0;
        for (std::size_t i = 0; i < text.size(); i += width) {
            std::string line = text.substr(i, width);
            if (i / width % 7 == 3) {  // some lines carry another character, somewhere
                const std::string& other = others[i / width / 7 % others.size()];
                line.insert((i / 5) % (line.size() + 1), other);
                skipped += other.size();
            }
            body += line + "\r\n";
        }
        SCOPED_TRACE(width);
        const std::string mail = kHead + "Content-Transfer-Encoding: base64\r\n\r\n" + body + "--b1--\r\n";
        const std::string note = skipped == 0 ? "" : "(skipped " + std::to_string(skipped) + " chr)";
        EXPECT_EQ(Extracted(mail, "ok!" + note), bytes);
    }
}

TEST(ExtendedRoundTrip, QuotedPrintable) {
    const std::string bytes = test::NoiseBytes(1 << 20);
    for (const std::size_t width : {76u, 0u}) {  // 0: one line of about 2.5 MB
        SCOPED_TRACE(width);
        const std::string mail = kHead + "Content-Transfer-Encoding: quoted-printable\r\n\r\n" +
                                 QuotedPrintable(bytes, width) + "\r\n--b1--\r\n";
        EXPECT_EQ(Extracted(mail, "ok!(quoted-printable)"), bytes);
    }
}

TEST(ExtendedRoundTrip, Uuencode) {
    const std::string bytes = test::NoiseBytes(1 << 20, 7);
    const std::string mail = "Content-Type: multipart/mixed; boundary=b1\r\n\r\n--b1\r\n"
                             "Content-Type: text/plain\r\n\r\nsee below\r\n" +
                             Uuencode(bytes) + "--b1--\r\n";
    EXPECT_EQ(Extracted(mail, "ok!(uuencode)"), bytes);
}

TEST(ExtendedRoundTrip, LineEndsAcrossBlocks) {
    constexpr std::size_t kBlock = 1 << 17;  // the reader's block
    const std::string head = kHead + "Content-Transfer-Encoding: binary\r\n\r\n";
    for (const char* end : {"\r\n", "\r", "\n"}) {
        for (int shift = -2; shift <= 1; ++shift) {
            SCOPED_TRACE(testing::Message() << "end " << int(end[0]) << ", shift " << shift);
            // The first line's end falls on the block's last byte, or around it.
            const std::size_t first = kBlock - head.size() - 1 + shift;
            const std::string body = std::string(first, 'a') + end + std::string(kBlock, 'b') +
                                     end + "c";
            EXPECT_EQ(Extracted(head + body + "\r\n--b1--\r\n", "ok!(binary)"), body);
        }
    }
}

}  // namespace
}  // namespace mervola
