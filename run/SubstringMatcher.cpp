#include "run/SubstringMatcher.h"

#include <deque>

namespace mervola {

void SubstringMatcher::Add(std::string_view pattern, std::size_t id) {
    std::uint32_t node = 0;
    for (const char ch : pattern) {
        const auto c = static_cast<unsigned char>(ch);
        std::uint32_t next = Child(node, c);
        if (next == kNone) {
            next = static_cast<std::uint32_t>(nodes_.size());
            nodes_.emplace_back();
            children_.emplace_back();
            edges_.emplace(EdgeKey(node, c), next);
            children_[node].emplace_back(c, next);
        }
        node = next;
    }
    nodes_[node].ids.push_back(id);
}

void SubstringMatcher::Build() {
    // Breadth first: a node's fail target is shallower, so it is done first.
    std::deque<std::uint32_t> queue;
    for (const auto& [c, child] : children_[0]) {
        nodes_[child].fail = 0;
        queue.push_back(child);
    }
    while (!queue.empty()) {
        const std::uint32_t node = queue.front();
        queue.pop_front();
        const std::uint32_t fail = nodes_[node].fail;
        nodes_[node].next_output = !nodes_[node].ids.empty() ? node : nodes_[fail].next_output;
        for (const auto& [c, child] : children_[node]) {
            nodes_[child].fail = node == 0 ? 0 : Step(fail, c);
            queue.push_back(child);
        }
    }
    children_ = {};
}

std::uint32_t SubstringMatcher::Child(std::uint32_t node, unsigned char c) const {
    const auto it = edges_.find(EdgeKey(node, c));
    return it == edges_.end() ? kNone : it->second;
}

std::uint32_t SubstringMatcher::Step(std::uint32_t node, unsigned char c) const {
    for (;;) {
        const std::uint32_t next = Child(node, c);
        if (next != kNone) return next;
        if (node == 0) return 0;
        node = nodes_[node].fail;
    }
}

}  // namespace mervola
