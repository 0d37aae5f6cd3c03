// A scan's sink for tests of one mail without a run: every message with its
// code, every part with its bytes and every notice, in order. The parts'
// files must come from a MemoryOutput, which keeps their bytes.
#pragma once

#include <string>
#include <vector>

#include "mail/ScanSink.h"
#include "tests/support/MemoryOutput.h"

namespace mervola::test {

class RecordingSink final : public ScanSink {
public:
    struct Event {
        std::string text;  // the message; for a part "[name]->" + ending after its head
        ReportCode code;
        std::string bytes;  // a part's bytes
    };
    std::vector<Event> events;
    std::vector<std::string> notices;

    void Report(const std::string& message, ReportCode code) override {
        events.push_back({message, code, {}});
    }
    ReportCode Part(PartResult&& part) override {
        const std::string name = part.untitled ? "(untitled)" : part.name + part.extension;
        std::string bytes = part.file ? MemoryOutput::Bytes(*part.file) : std::string();
        const std::string tail =
            part.file ? "[" + name + "]->" + part.ending
                      : "(不明エラー)*" + std::to_string(part.create_failure->Number());
        events.push_back({part.head + tail, part.code, std::move(bytes)});
        return part.code;
    }
    void Notice(const std::string& text) override { notices.push_back(text); }
};

}  // namespace mervola::test
