/*
 * Builds and walks the automaton behind Find: Add grows a trie of the strings, Build then gives
 * each node its fail link and its nearest output, and Step follows them for one byte. Nodes and
 * ids refer to each other by index, so growth of the vectors breaks no link. Build must follow the
 * last Add, since nodes added later would have no output set.
 */
#include "run/SubstringMatcher.h"

namespace mervola {

void SubstringMatcher::Add(std::string_view pattern, std::uint32_t id) {
    std::uint32_t node = 0;
    for (const char ch : pattern) {
        const auto c = static_cast<unsigned char>(ch);
        std::uint32_t next = Child(node, c);
        if (next == kNone) {
            next = static_cast<std::uint32_t>(nodes_.size());
            Node child;
            child.c = c;
            if (node == 0) {
                root_[c] = next;
            } else {
                child.next_sibling = nodes_[node].first_child;
                nodes_[node].first_child = next;
            }
            nodes_.push_back(child);
        }
        node = next;
    }
    // The new id goes in front of the node's list, so ids sharing a string are reported last added
    // first.
    ids_.push_back({id, nodes_[node].first_id});
    nodes_[node].first_id = static_cast<std::uint32_t>(ids_.size() - 1);
}

void SubstringMatcher::Build() {
    // Breadth first: a node's fail target is shallower, so it is done first.
    std::vector<std::uint32_t> order;
    order.reserve(nodes_.size());
    for (const std::uint32_t child : root_)
        if (child != kNone) order.push_back(child);  // failing to the root
    for (std::size_t next = 0; next < order.size(); ++next) {
        const std::uint32_t node = order[next];
        const std::uint32_t fail = nodes_[node].fail;
        nodes_[node].next_output = nodes_[node].first_id != kNone ? node : nodes_[fail].next_output;
        for (std::uint32_t child = nodes_[node].first_child; child != kNone;
             child = nodes_[child].next_sibling) {
            // With "she" and "he" added, the h of "sh" fails to the h of "he", and the e of "she"
            // to the e of "he", so "she" reports both.
            nodes_[child].fail = Step(fail, nodes_[child].c);
            order.push_back(child);
        }
    }
}

std::uint32_t SubstringMatcher::Child(std::uint32_t node, unsigned char c) const {
    if (node == 0) return root_[c];
    for (std::uint32_t child = nodes_[node].first_child; child != kNone; child = nodes_[child].next_sibling)
        if (nodes_[child].c == c) return child;
    return kNone;
}

std::uint32_t SubstringMatcher::Step(std::uint32_t node, unsigned char c) const {
    for (;;) {
        const std::uint32_t next = Child(node, c);
        if (next != kNone) return next;
        // The root takes a byte without a child by staying put, which ends the loop.
        if (node == 0) return 0;
        node = nodes_[node].fail;
    }
}

}  // namespace mervola
