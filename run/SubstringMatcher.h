// Many fixed byte strings looked for in many texts at once (Aho-Corasick):
// one pass over each text, whatever the number and length of the strings.
// A node keeps its children as a list (the root as a table): some 24 bytes a
// node, so that the strings of many mails take little room.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace mervola {

class SubstringMatcher {
public:
    SubstringMatcher() { root_.fill(kNone); }

    // Room for strings of that many bytes in all, taken at once rather than
    // grown into.
    void Reserve(std::size_t bytes) { nodes_.reserve(nodes_.size() + bytes); }
    // Adds a string under id; several ids may share one string.
    void Add(std::string_view pattern, std::uint32_t id);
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
                for (std::uint32_t i = nodes_[out].first_id; i != kNone; i = ids_[i].next)
                    found(ids_[i].id);
        }
    }

private:
    static constexpr std::uint32_t kNone = UINT32_MAX;
    struct Node {
        std::uint32_t first_child = kNone;  // the root's are in root_
        std::uint32_t next_sibling = kNone;
        std::uint32_t fail = 0;
        // The nearest node on the fail chain (this one included) that ends a string.
        std::uint32_t next_output = kNone;
        std::uint32_t first_id = kNone;  // into ids_
        unsigned char c = 0;             // the byte that leads here from the parent
    };
    struct Id {
        std::uint32_t id;
        std::uint32_t next;  // the next id of the same string, or kNone
    };
    std::uint32_t Child(std::uint32_t node, unsigned char c) const;
    std::uint32_t Step(std::uint32_t node, unsigned char c) const;

    std::vector<Node> nodes_{Node{}};
    std::vector<Id> ids_;
    std::array<std::uint32_t, 256> root_;  // the root's children by byte
};

}  // namespace mervola
