// The machine's floor for an extraction: reads every mail of the corpus in
// 128 KiB blocks and creates each attachment's file with its size in bytes
// from the manifest, parsing and decoding nothing. What any extractor must at
// least do, timed beside the runs.
//
//   floor MANIFEST MAIL_FOLDER OUT_FOLDER THREADS
//
// The threads take the mails one after another from a shared counter; the
// files all go into OUT_FOLDER, as an extractor's do.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr std::size_t kBlock = 128 * 1024;

struct Attachment {
    std::string name;
    std::size_t size;
};
struct Mail {
    std::string name;
    std::vector<Attachment> attachments;
};

[[noreturn]] void Fail(const std::string& what) {
    std::fprintf(stderr, "floor: %s: %s\n", what.c_str(), std::strerror(errno));
    std::exit(1);
}

std::vector<Mail> ReadManifest(const char* path) {
    std::ifstream in(path);
    if (!in) Fail(path);
    std::vector<Mail> mails;
    std::map<std::string, std::size_t> index;
    std::string line;
    std::getline(in, line);  // the heading
    while (std::getline(in, line)) {
        const std::size_t a = line.find('\t');
        const std::size_t b = line.find('\t', a + 1);
        const std::size_t c = line.find('\t', b + 1);
        if (c == std::string::npos) continue;
        const std::string mail = line.substr(0, a);
        auto [it, fresh] = index.try_emplace(mail, mails.size());
        if (fresh) mails.push_back({mail, {}});
        mails[it->second].attachments.push_back(
            {line.substr(a + 1, b - a - 1), std::stoul(line.substr(b + 1, c - b - 1))});
    }
    return mails;
}

void Extract(const Mail& mail, const std::string& from, const std::string& to, char* block) {
    const std::string path = from + "/" + mail.name;
    const int in = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) Fail(path);
    for (;;) {
        const ssize_t n = ::read(in, block, kBlock);
        if (n < 0) Fail(path);
        if (n == 0) break;
    }
    ::close(in);
    for (const Attachment& a : mail.attachments) {
        const std::string out_path = to + "/" + a.name;
        const int out = ::open(out_path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (out < 0) Fail(out_path);
        for (std::size_t left = a.size; left > 0;) {
            const ssize_t n = ::write(out, block, std::min(left, kBlock));
            if (n < 0) Fail(out_path);
            left -= static_cast<std::size_t>(n);
        }
        if (::close(out) != 0) Fail(out_path);
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 5) {
        std::fprintf(stderr, "usage: floor MANIFEST MAIL_FOLDER OUT_FOLDER THREADS\n");
        return 2;
    }
    const std::vector<Mail> mails = ReadManifest(argv[1]);
    const std::string from = argv[2], to = argv[3];
    const int threads = std::max(1, std::atoi(argv[4]));
    std::atomic<std::size_t> next{0};
    auto work = [&] {
        std::vector<char> block(kBlock);
        for (std::size_t i; (i = next.fetch_add(1)) < mails.size();)
            Extract(mails[i], from, to, block.data());
    };
    std::vector<std::thread> pool;
    for (int t = 1; t < threads; ++t) pool.emplace_back(work);
    work();
    for (std::thread& t : pool) t.join();
    return 0;
}
