// Scans the mails of a run and hands each one's results to its commit, in
// the enumeration order: at once, on the run's thread (one job), or read
// ahead by worker threads and replayed in order (several jobs).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "mail/OutputFolder.h"
#include "mail/ScanContext.h"
#include "mail/ScanSink.h"
#include "run/RunHost.h"
#include "run/RunOptions.h"

namespace mervola {

struct MailJob {
    std::string name;       // the file's name in the mail folder
    bool is_mail = false;
    std::string mail_base;  // the name without its extension
    int unreadable = 0;     // the OS's number when the entry's kind could not be read
    // As the listing found it or, where it read none, as the scan opened it; -1 when unknown.
    std::int64_t length = -1;
};

// Scans one mail job of folder into ctx's sink; a job that could not be read
// is reported as a mail that cannot be opened. Returns the mail's length when
// it was opened, -1 when it was not.
std::int64_t ScanJob(ScanContext& ctx, const std::string& folder, const MailJob& job);

class MailScanner {
public:
    virtual ~MailScanner() = default;
    // Hands everything the scan of mail i (a mail job) gives to sink, which
    // commits it. Called for the mails in order, each once. Throws
    // ScanCancelled when a stop was confirmed while the mail was read: what it
    // had not handed over yet is discarded.
    virtual void Commit(std::size_t i, ScanSink& sink) = 0;
    // Mail i's length when its scan opened it (-1: not opened), once Commit(i)
    // returned and until the next Commit.
    virtual std::int64_t OpenedLength(std::size_t i) const = 0;
    // The run stops: nothing more is committed, and what was scanned ahead is removed.
    virtual void Cancel() noexcept = 0;
};

std::unique_ptr<MailScanner> MakeMailScanner(const std::vector<MailJob>& jobs,
                                             OutputFolder& output, const RunOptions& options,
                                             RunHost& host);

}  // namespace mervola
