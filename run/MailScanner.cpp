/*
 * Chooses between scanning a run's mails inline and on worker threads, and scans a single job,
 * reporting an unreadable entry without trying to open it.
 */
#include "run/MailScanner.h"

#include "mail/ScanMailFile.h"
#include "platform/System.h"
#include "run/InlineScanner.h"
#include "run/ParallelScanner.h"

namespace mervola {

std::int64_t ScanJob(ScanContext& ctx, const std::string& folder, const MailJob& job) {
    if (job.unreadable != 0) {
        ctx.sink.Report(job.name + "(不明エラー)*" + std::to_string(job.unreadable), code::kUnexpected);
        return -1;
    }
    return ScanMailFile(ctx, sys::Join(folder, job.name), job.name);
}

std::unique_ptr<MailScanner> MakeMailScanner(const std::vector<MailJob>& jobs,
                                             OutputFolder& output, const RunOptions& options,
                                             RunHost& host) {
    const ScanOptions scan = options.extended ? ScanOptions::Extended() : ScanOptions{};
    // Zero and negative counts belong here too: the parallel scanner sizes its window and starts
    // its threads from the count, and with no worker its Commit would wait for a mail nobody
    // scans.
    if (options.jobs <= 1)
        return std::make_unique<InlineScanner>(jobs, options.mail_folder, output, scan, &host);
    return std::make_unique<ParallelScanner>(jobs, options.mail_folder, output, scan, host,
                                             options.jobs);
}

}  // namespace mervola
