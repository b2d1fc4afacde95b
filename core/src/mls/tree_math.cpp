#include "mls/tree_math.h"

#include <bit>

namespace tw::mls::tree_math {

std::uint32_t level(std::uint32_t node) {
    return static_cast<std::uint32_t>(std::countr_one(node));
}

std::uint32_t node_width(std::uint32_t leaves) {
    return leaves == 0 ? 0 : 2 * (leaves - 1) + 1;
}

std::uint32_t root(std::uint32_t leaves) {
    std::uint32_t width = node_width(leaves);
    return (std::uint32_t{1} << (std::bit_width(width) - 1)) - 1;
}

std::uint32_t left(std::uint32_t node) {
    return node ^ (std::uint32_t{1} << (level(node) - 1));
}

std::uint32_t right(std::uint32_t node) {
    return node ^ (std::uint32_t{3} << (level(node) - 1));
}

std::uint32_t parent(std::uint32_t node, std::uint32_t /*leaves*/) {
    std::uint32_t k = level(node);
    std::uint32_t b = (node >> (k + 1)) & 1;
    return (node | (std::uint32_t{1} << k)) ^ (b << (k + 1));
}

std::uint32_t sibling(std::uint32_t node, std::uint32_t leaves) {
    std::uint32_t p = parent(node, leaves);
    return node < p ? right(p) : left(p);
}

std::vector<std::uint32_t> direct_path(std::uint32_t node, std::uint32_t leaves) {
    std::vector<std::uint32_t> path;
    std::uint32_t top = root(leaves);
    while (node != top) {
        node = parent(node, leaves);
        path.push_back(node);
    }
    return path;
}

std::vector<std::uint32_t> copath(std::uint32_t node, std::uint32_t leaves) {
    std::vector<std::uint32_t> path;
    std::uint32_t top = root(leaves);
    while (node != top) {
        path.push_back(sibling(node, leaves));
        node = parent(node, leaves);
    }
    return path;
}

bool in_subtree(std::uint32_t descendant, std::uint32_t ancestor) {
    std::uint32_t k = level(ancestor);
    std::uint64_t span = std::uint64_t{1} << k;
    return descendant + span >= std::uint64_t{ancestor} + 1 &&
           descendant <= std::uint64_t{ancestor} + span - 1;
}

std::uint32_t common_ancestor(std::uint32_t a, std::uint32_t b) {
    // Shift both down to leaf granularity until they share a prefix, then rebuild the parent index.
    std::uint32_t ka = level(a), kb = level(b);
    std::uint32_t k = ka > kb ? ka : kb;
    std::uint32_t xa = a >> (k + 1), xb = b >> (k + 1);
    while (xa != xb) {
        xa >>= 1;
        xb >>= 1;
        ++k;
    }
    return (xa << (k + 1)) | ((std::uint32_t{1} << k) - 1);
}

} // namespace tw::mls::tree_math
