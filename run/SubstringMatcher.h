// Many fixed byte strings looked for in many texts at once (Aho-Corasick):
// one pass over each text, whatever the number and length of the strings.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace mervola {

class SubstringMatcher {
public:
    // Adds a string under id; several ids may share one string.
    void Add(std::string_view pattern, std::size_t id);
    // Call once after the last Add and before the first Find.
    void Build();
    // Calls found(id) for every occurrence in text of every string added,
    // as often as the string occurs.
    template <class Found>
    void Find(std::string_view text, Found&& found) const {
        std::uint32_t node = 0;
        for (const char c : text) {
            node = Step(node, static_cast<unsigned char>(c));
            for (std::uint32_t out = nodes_[node].next_output; out != kNone;
                 out = nodes_[nodes_[out].fail].next_output)
                for (const std::size_t id : nodes_[out].ids) found(id);
        }
    }

private:
    static constexpr std::uint32_t kNone = UINT32_MAX;
    struct Node {
        std::uint32_t fail = 0;
        // The nearest node on the fail chain (this one included) that ends a string.
        std::uint32_t next_output = kNone;
        std::vector<std::size_t> ids;
    };
    static std::uint64_t EdgeKey(std::uint32_t node, unsigned char c) {
        return (std::uint64_t{node} << 8) | c;
    }
    std::uint32_t Child(std::uint32_t node, unsigned char c) const;
    std::uint32_t Step(std::uint32_t node, unsigned char c) const;

    std::vector<Node> nodes_{Node{}};
    std::unordered_map<std::uint64_t, std::uint32_t> edges_;
    std::vector<std::vector<std::pair<unsigned char, std::uint32_t>>> children_{{}};
};

}  // namespace mervola
