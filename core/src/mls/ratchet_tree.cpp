/*
 * Keeps the ratchet tree as a flat array, with leaves at even indices and parents at odd ones,
 * always padded to a full tree whose leaf count is a power of two. Blank nodes are empty slots. A
 * second array of the same size caches tree hashes: an edit to a node must go through changed, and
 * a resize through fit_hashes, or stale hashes would be served. Adding, updating and removing
 * leaves build on these steps, while resolution and filtered_direct_path answer which nodes a new
 * path must reach.
 */
#include "mls/ratchet_tree.h"

#include "mls/tree_math.h"

namespace tw::mls {

RatchetTree::RatchetTree(LeafNode leaf) {
    nodes_.emplace_back(Node{std::move(leaf)});
    fit_hashes();
}

Result<RatchetTree> RatchetTree::read(codec::Reader& in) {
    codec::Reader items = TW_TRY(in.vector());
    RatchetTree tree;
    while (!items.empty()) {
        bool present = TW_TRY(items.presence());
        std::uint32_t index = static_cast<std::uint32_t>(tree.nodes_.size());
        // Keeps index arithmetic within 32 bits. The last leaf position allowed is 2^31 - 2, which
        // means 2^30 leaves, so the doubling below cannot overflow.
        if (index >= (std::uint32_t{1} << 31))
            return fail("ratchet tree too large");
        if (!present) {
            tree.nodes_.emplace_back();
            continue;
        }
        Node node = TW_TRY(read_node(items));
        // Even positions must hold leaves and odd ones parents; the std::get calls on ancestors
        // elsewhere depend on it.
        if (std::holds_alternative<LeafNode>(node) != tree_math::is_leaf(index))
            return fail("ratchet tree node at the wrong position");
        tree.nodes_.emplace_back(std::move(node));
    }
    if (tree.nodes_.empty())
        return fail("ratchet tree is empty");
    // Blanks at the end are implied by the padding, so accepting them would give one tree several
    // encodings.
    if (!tree.nodes_.back().has_value())
        return fail("ratchet tree ends in a blank node");
    if (!tree_math::is_leaf(static_cast<std::uint32_t>(tree.nodes_.size()) - 1))
        return fail("ratchet tree ends in a parent node");
    // The last node is non-blank and at a leaf position, so the count is odd; pad to a full tree.
    std::uint32_t leaves = (static_cast<std::uint32_t>(tree.nodes_.size()) + 1) / 2;
    // Five nodes mean three leaves, so full becomes 4 and the array grows to seven slots, the last
    // two blank.
    std::uint32_t full = 1;
    while (full < leaves)
        full *= 2;
    tree.nodes_.resize(tree_math::node_width(full));
    tree.fit_hashes();
    return tree;
}

Result<RatchetTree> RatchetTree::decode(ByteView encoded) {
    return codec::decode_all<RatchetTree>(encoded, [](codec::Reader& in) { return read(in); });
}

void RatchetTree::write(codec::Writer& out) const {
    // Drops the trailing blanks that read adds back. A tree with only blank nodes writes an empty
    // vector, which read refuses.
    std::size_t end = nodes_.size();
    while (end > 0 && !nodes_[end - 1].has_value())
        --end;
    out.vector([&](codec::Writer& items) {
        for (std::size_t i = 0; i < end; ++i)
            items.optional(nodes_[i].has_value(), [&](codec::Writer& w) { write_node(w, *nodes_[i]); });
    });
}

Bytes RatchetTree::encode() const {
    codec::Writer out;
    write(out);
    return out.take();
}

std::uint32_t RatchetTree::root() const {
    return tree_math::root(leaf_count());
}

// Returns null for an index out of range or a blank leaf. The pointer goes into nodes_, so a call
// that resizes the tree can leave it dangling.
const LeafNode* RatchetTree::leaf(std::uint32_t leaf_index) const {
    // Checked before doubling: 2 * leaf_index wraps for indices of 2^31 and above.
    if (leaf_index >= leaf_count())
        return nullptr;
    const std::optional<Node>& node = nodes_[tree_math::leaf_to_node(leaf_index)];
    return node ? std::get_if<LeafNode>(&*node) : nullptr;
}

// Takes a node index, not a leaf index, and also returns null when the node is a leaf.
const ParentNode* RatchetTree::parent(std::uint32_t node_index) const {
    if (node_index >= nodes_.size() || !nodes_[node_index])
        return nullptr;
    return std::get_if<ParentNode>(&*nodes_[node_index]);
}

// Replaces the leaf but leaves its ancestors in place, unlike update_leaf. The index must lie
// inside the tree, as it is not checked.
void RatchetTree::set_leaf(std::uint32_t leaf_index, LeafNode leaf) {
    nodes_[tree_math::leaf_to_node(leaf_index)] = Node{std::move(leaf)};
    changed(tree_math::leaf_to_node(leaf_index));
}

void RatchetTree::set_parent(std::uint32_t node_index, ParentNode parent) {
    nodes_[node_index] = Node{std::move(parent)};
    changed(node_index);
}

void RatchetTree::blank(std::uint32_t node_index) {
    nodes_[node_index].reset();
    changed(node_index);
}

// Covers the ancestors up to the root but not the leaf itself, which is why remove_leaf blanks
// that separately.
void RatchetTree::blank_direct_path(std::uint32_t leaf_index) {
    for (std::uint32_t index : tree_math::direct_path(tree_math::leaf_to_node(leaf_index), leaf_count()))
        blank(index);
}

std::uint32_t RatchetTree::add_leaf(LeafNode leaf) {
    std::uint32_t leaf_index = 0;
    while (leaf_index < leaf_count() && !is_blank(tree_math::leaf_to_node(leaf_index)))
        ++leaf_index;
    // With no blank leaf the tree doubles. Four full leaves grow from 7 to 15 slots, and the new
    // leaf gets index 4 at node 8.
    if (leaf_index == leaf_count()) {
        nodes_.resize(tree_math::node_width(leaf_count() * 2));
        fit_hashes();
    }
    std::uint32_t index = tree_math::leaf_to_node(leaf_index);
    nodes_[index] = Node{std::move(leaf)};
    // Non-blank ancestors have private keys the new leaf does not know. Listing it as unmerged
    // makes resolution name it separately, so that it still gets its own ciphertext.
    for (std::uint32_t ancestor : tree_math::direct_path(index, leaf_count()))
        if (nodes_[ancestor])
            std::get<ParentNode>(*nodes_[ancestor]).unmerged_leaves.push_back(leaf_index);
    // Also covers the unmerged_leaves edits above, which bypassed set_parent.
    changed(index);
    return leaf_index;
}

void RatchetTree::update_leaf(std::uint32_t leaf_index, LeafNode leaf) {
    set_leaf(leaf_index, std::move(leaf));
    blank_direct_path(leaf_index);
}

void RatchetTree::remove_leaf(std::uint32_t leaf_index) {
    blank(tree_math::leaf_to_node(leaf_index));
    // Has to precede truncate: a parent still set in the right half would stop the tree from
    // shrinking.
    blank_direct_path(leaf_index);
    truncate();
}

void RatchetTree::truncate() {
    // Halves the tree as long as the whole right half is blank. With 7 slots, half is 3; if slots
    // 4 to 6 are blank, slots 0 to 2 stay and the next round looks at slot 2 alone.
    while (leaf_count() > 1) {
        std::size_t half = nodes_.size() / 2; // the root's index; the right half follows it
        bool right_blank = true;
        for (std::size_t i = half + 1; i < nodes_.size() && right_blank; ++i)
            right_blank = !nodes_[i].has_value();
        if (!right_blank)
            return;
        nodes_.resize(half);
        fit_hashes();
    }
}

// Gives the nodes that together cover the occupied leaves below: a set node stands for itself plus
// its unmerged leaves, a blank parent for its children's results from left to right, a blank leaf
// for nothing. If node 3 is blank, node 1 is set with leaf 1 unmerged, and under blank node 5 only
// node 4 is set, the result for 3 is {1, 2, 4}.
std::vector<std::uint32_t> RatchetTree::resolution(std::uint32_t node_index) const {
    if (nodes_[node_index]) {
        std::vector<std::uint32_t> out{node_index};
        if (const auto* parent_node = std::get_if<ParentNode>(&*nodes_[node_index]))
            for (std::uint32_t leaf : parent_node->unmerged_leaves)
                out.push_back(tree_math::leaf_to_node(leaf));
        return out;
    }
    if (tree_math::is_leaf(node_index))
        return {};
    std::vector<std::uint32_t> out = resolution(tree_math::left(node_index));
    std::vector<std::uint32_t> right = resolution(tree_math::right(node_index));
    out.insert(out.end(), right.begin(), right.end());
    return out;
}

// Lists the ancestors from the leaf upwards, each with the child off the path. An ancestor whose
// other child resolves to nothing is skipped, since no one there needs its key. For leaf 0 of four
// with leaf 1 blank, node 1 is skipped and the only step is {3, 5}. A tree of one leaf gives no
// steps.
std::vector<RatchetTree::PathStep> RatchetTree::filtered_direct_path(std::uint32_t leaf_index) const {
    std::vector<PathStep> steps;
    std::uint32_t index = tree_math::leaf_to_node(leaf_index);
    std::uint32_t top = root();
    while (index != top) {
        std::uint32_t sibling = tree_math::sibling(index, leaf_count());
        index = tree_math::parent(index, leaf_count());
        if (!resolution(sibling).empty())
            steps.push_back({index, sibling});
    }
    return steps;
}

const Bytes* RatchetTree::known_hash(std::uint32_t node_index) const {
    const Bytes& hash = hashes_[node_index];
    // An empty entry means that no hash is cached and it has to be computed.
    return hash.empty() ? nullptr : &hash;
}

// Const because it fills a cache for readers of the tree; the const tree is still written to, so
// threads sharing it need their own locking.
void RatchetTree::keep_hash(std::uint32_t node_index, Bytes hash) const {
    hashes_[node_index] = std::move(hash);
}

// A node's hash covers its subtree only, so hashes of unchanged subtrees survive a resize.
void RatchetTree::fit_hashes() {
    hashes_.resize(nodes_.size());
}

// A node's hash feeds into every ancestor's, so all of them are cleared up to the root. A change
// at node 4 of a four-leaf tree clears 4, 5 and 3 and keeps the left half. After a resize,
// fit_hashes must run first so that these indices exist.
void RatchetTree::changed(std::uint32_t node_index) {
    hashes_[node_index].clear();
    for (std::uint32_t ancestor : tree_math::direct_path(node_index, leaf_count()))
        hashes_[ancestor].clear();
}

// Gives leaf indices in ascending order, not node indices.
std::vector<std::uint32_t> RatchetTree::occupied_leaves() const {
    std::vector<std::uint32_t> out;
    for (std::uint32_t i = 0; i < leaf_count(); ++i)
        if (!is_blank(tree_math::leaf_to_node(i)))
            out.push_back(i);
    return out;
}

} // namespace tw::mls
