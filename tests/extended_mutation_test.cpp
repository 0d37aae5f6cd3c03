// Mails of every extended-mode path with bytes changed at random (a fixed
// seed): the scan never fails outside a report, each event is one of the
// system's codes and names the mail, and every part reports its file or why
// it has none. Run under the sanitizers, this is the new paths' fuzzing.
#include <gtest/gtest.h>

#include <random>
#include <set>
#include <string>
#include <vector>

#include "tests/support/ExtendedScan.h"
#include "tests/support/TempDir.h"

namespace mervola {
namespace {

const std::vector<std::string> kSeeds = {
    test::CrLf({"Content-Transfer-Encoding: base64", "Content-Type: image/jpeg; name=a.jpg", "",
                "QU JD", "QUI="}),
    test::CrLf({"Content-Type: multipart/mixed; boundary=b1", "", "--b1",
                "Content-Type: text/plain; name=q.txt", "Content-Transfer-Encoding: quoted-printable",
                "", "a=3D=\t", "b=4", "--b1 ", "Content-Type: text/plain", "", "begin 644 u.bin",
                "#04)#", "end", "--b1", "Content-Type: message/rfc822",
                "Content-Transfer-Encoding: base64", "",
                "Q29udGVudC1UeXBlOiB0ZXh0L3BsYWluOyBuYW1lPWEudHh0DQoNCmFiYw0K", "--b1",
                "Content-Type: message/rfc822", "", "Content-Type: multipart/mixed; boundary=b2",
                "", "--b2", "Content-Disposition: attachment", "", "x", "--b2--", "--b1--", ""}),
};

TEST(ExtendedMutation, ChangedBytesNeverBreakTheScan) {
    const std::set<ReportCode> codes = {0, 1, 2, 3, 4, 12, 22, 23, 24, 25, 31, 32, 33, 42};
    const std::string alphabet = "\r\n-=: \t\"b1begin0Q\x82\xa0";
    std::mt19937 random(13);
    for (const std::string& seed : kSeeds) {
        for (int round = 0; round < 1500; ++round) {
            std::string mail = seed;
            const int changes = 1 + static_cast<int>(random() % 4);
            for (int k = 0; k < changes; ++k) {
                const std::size_t at = random() % (mail.size() + 1);
                const char c = alphabet[random() % alphabet.size()];
                switch (random() % 3) {
                    case 0:
                        mail.insert(mail.begin() + static_cast<std::ptrdiff_t>(at), c);
                        break;
                    case 1:
                        if (at < mail.size()) mail[at] = c;
                        break;
                    default:
                        if (at < mail.size()) mail.erase(at, 1 + random() % 8);
                        break;
                }
            }
            test::ExtendedScan scan;
            scan.Run(mail);
            for (const auto& e : scan.sink.events) {
                EXPECT_TRUE(codes.contains(e.code)) << e.code << " " << e.text;
                EXPECT_TRUE(e.text.starts_with("m.eml")) << e.text;
            }
            if (HasFailure()) {
                ADD_FAILURE() << "mail: " << mail;
                return;
            }
        }
    }
}

}  // namespace
}  // namespace mervola
