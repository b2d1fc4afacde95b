#include "mls/secret_tree.h"

#include "crypto/primitives.h"
#include "mls/cipher_suite.h"
#include "mls/tree_math.h"

#include <bit>

namespace tw::mls {
namespace {

constexpr std::uint32_t kMaxLeaves = 1u << 30;

// The tree over the leaves rounded up to a power of two, as a ratchet tree always is.
std::uint32_t tree_leaves(std::uint32_t leaf_count) {
    return std::bit_ceil(leaf_count);
}

Bytes generation_context(std::uint32_t generation) {
    codec::Writer out;
    out.u32(generation);
    return out.take();
}

Result<Bytes> expand(const crypto::HkdfKey& secret, std::string_view label, ByteView context,
                     std::size_t length) {
    return expand_with_label(secret, label, context, static_cast<std::uint16_t>(length));
}

} // namespace

RatchetKey::RatchetKey(std::uint32_t generation, Bytes key, Bytes nonce)
    : generation(generation), key(std::move(key)), nonce(std::move(nonce)) {}

RatchetKey& RatchetKey::operator=(RatchetKey other) noexcept {
    std::swap(generation, other.generation);
    std::swap(key, other.key);
    std::swap(nonce, other.nonce);
    return *this;
}

RatchetKey::~RatchetKey() {
    wipe(key);
    wipe(nonce);
}

SecretTree::SecretTree(std::uint32_t leaf_count, SenderRatchetConfig config)
    : leaf_count_(leaf_count), config_(config) {}

void SecretTree::wipe_secrets() {
    for (auto& [index, secret] : nodes_)
        wipe(secret);
    for (auto& [index, leaf] : leaves_) {
        wipe(leaf.handshake.secret);
        wipe(leaf.application.secret);
    }
}

SecretTree& SecretTree::operator=(SecretTree&& other) noexcept {
    if (this != &other) {
        wipe_secrets();
        leaf_count_ = other.leaf_count_;
        config_ = other.config_;
        nodes_ = std::move(other.nodes_);
        leaves_ = std::move(other.leaves_);
    }
    return *this;
}

SecretTree::~SecretTree() {
    wipe_secrets();
}

SecretTree SecretTree::snapshot() const {
    SecretTree copy(leaf_count_, config_);
    copy.nodes_ = nodes_;
    copy.leaves_ = leaves_;
    return copy;
}

Result<SecretTree> SecretTree::create(ByteView encryption_secret, std::uint32_t leaf_count,
                                      SenderRatchetConfig config) {
    if (leaf_count == 0 || leaf_count > kMaxLeaves)
        return fail("secret tree: bad leaf count");
    if (encryption_secret.size() != crypto::kHashSize)
        return fail("secret tree: bad encryption secret");
    SecretTree tree(leaf_count, config);
    tree.nodes_.emplace(tree_math::root(tree_leaves(leaf_count)),
                        Bytes(encryption_secret.begin(), encryption_secret.end()));
    return tree;
}

Result<Bytes> SecretTree::take_leaf_secret(std::uint32_t leaf) {
    const std::uint32_t target = tree_math::leaf_to_node(leaf);
    std::uint32_t node = tree_math::root(tree_leaves(leaf_count_));
    // Walk down to the one held secret on the path, then derive down from it to the leaf.
    while (node != target && !nodes_.contains(node))
        node = target < node ? tree_math::left(node) : tree_math::right(node);
    auto held = nodes_.find(node);
    if (held == nodes_.end())
        return fail("secret tree: leaf secret already consumed");
    while (node != target) {
        const crypto::HkdfKey secret(held->second);
        wipe(held->second);
        nodes_.erase(held);
        auto left = expand(secret, "tree", as_bytes("left"), crypto::kHashSize);
        auto right = expand(secret, "tree", as_bytes("right"), crypto::kHashSize);
        if (!left || !right)
            return fail("secret tree: derivation failed");
        nodes_[tree_math::left(node)] = std::move(*left);
        nodes_[tree_math::right(node)] = std::move(*right);
        node = target < node ? tree_math::left(node) : tree_math::right(node);
        held = nodes_.find(node);
    }
    Bytes secret = std::move(held->second);
    nodes_.erase(held);
    return secret;
}

Result<SecretTree::Ratchet*> SecretTree::ratchet(std::uint32_t leaf, RatchetType type) {
    if (leaf >= leaf_count_)
        return fail("secret tree: leaf index out of range");
    auto found = leaves_.find(leaf);
    if (found == leaves_.end()) {
        Bytes taken = TW_TRY(take_leaf_secret(leaf));
        const crypto::HkdfKey leaf_secret(taken);
        wipe(taken);
        auto handshake = expand(leaf_secret, "handshake", {}, crypto::kHashSize);
        auto application = expand(leaf_secret, "application", {}, crypto::kHashSize);
        if (!handshake || !application)
            return fail("secret tree: derivation failed");
        Leaf started;
        started.handshake.secret = std::move(*handshake);
        started.application.secret = std::move(*application);
        found = leaves_.emplace(leaf, std::move(started)).first;
    }
    return type == RatchetType::handshake ? &found->second.handshake : &found->second.application;
}

Result<RatchetKey> SecretTree::advance(Ratchet& ratchet) {
    if (ratchet.generation == UINT32_MAX)
        return fail("secret tree: ratchet exhausted");
    const Bytes context = generation_context(ratchet.generation);
    const crypto::HkdfKey secret(ratchet.secret);
    auto key = expand(secret, "key", context, crypto::kAeadKeySize);
    auto nonce = expand(secret, "nonce", context, crypto::kAeadNonceSize);
    auto next = expand(secret, "secret", context, crypto::kHashSize);
    if (!key || !nonce || !next)
        return fail("secret tree: derivation failed");
    RatchetKey result(ratchet.generation, std::move(*key), std::move(*nonce));
    wipe(ratchet.secret);
    ratchet.secret = std::move(*next);
    ++ratchet.generation;
    return result;
}

void SecretTree::forget_old_keys(Ratchet& ratchet) {
    const std::uint32_t newest = ratchet.generation - 1;
    std::erase_if(ratchet.skipped,
                  [&](const auto& entry) { return newest - entry.first > config_.out_of_order_tolerance; });
}

Result<RatchetKey> SecretTree::next_key(std::uint32_t leaf, RatchetType type) {
    Ratchet* sending = TW_TRY(ratchet(leaf, type));
    return advance(*sending);
}

Result<RatchetKey> SecretTree::key_for(std::uint32_t leaf, RatchetType type, std::uint32_t generation) {
    Ratchet* receiving = TW_TRY(ratchet(leaf, type));
    if (generation < receiving->generation) {
        auto kept = receiving->skipped.find(generation);
        if (kept == receiving->skipped.end())
            return fail("secret tree: key of this generation already used or too old");
        RatchetKey key = std::move(kept->second);
        receiving->skipped.erase(kept);
        return key;
    }
    if (generation - receiving->generation > config_.maximum_forward_distance)
        return fail("secret tree: generation too far ahead");
    while (receiving->generation < generation) {
        RatchetKey skipped = TW_TRY(advance(*receiving));
        if (generation - skipped.generation <= config_.out_of_order_tolerance)
            receiving->skipped.emplace(skipped.generation, std::move(skipped));
    }
    RatchetKey key = TW_TRY(advance(*receiving));
    forget_old_keys(*receiving);
    return key;
}

namespace {

void write_ratchet_state(codec::Writer& out, std::uint32_t generation, ByteView secret,
                         const std::map<std::uint32_t, RatchetKey>& skipped) {
    out.u32(generation);
    out.opaque(secret);
    out.vector([&](codec::Writer& items) {
        for (const auto& [index, key] : skipped) {
            items.u32(index);
            items.opaque(key.key);
            items.opaque(key.nonce);
        }
    });
}

Result<Bytes> read_sized(codec::Reader& in, std::size_t size, const char* what) {
    Bytes value = TW_TRY(in.opaque());
    if (value.size() != size)
        return fail(std::string("secret tree: bad ") + what + " length");
    return value;
}

} // namespace

void SecretTree::write(codec::Writer& out) const {
    out.u32(leaf_count_);
    out.vector([&](codec::Writer& items) {
        for (const auto& [index, secret] : nodes_) {
            items.u32(index);
            items.opaque(secret);
        }
    });
    out.vector([&](codec::Writer& items) {
        for (const auto& [index, leaf] : leaves_) {
            items.u32(index);
            write_ratchet_state(items, leaf.handshake.generation, leaf.handshake.secret,
                                leaf.handshake.skipped);
            write_ratchet_state(items, leaf.application.generation, leaf.application.secret,
                                leaf.application.skipped);
        }
    });
}

Result<SecretTree> SecretTree::read(codec::Reader& in, SenderRatchetConfig config) {
    const std::uint32_t leaf_count = TW_TRY(in.u32());
    if (leaf_count == 0 || leaf_count > kMaxLeaves)
        return fail("secret tree: bad leaf count");
    SecretTree tree(leaf_count, config);

    codec::Reader nodes = TW_TRY(in.vector());
    while (!nodes.empty()) {
        const std::uint32_t index = TW_TRY(nodes.u32());
        if (index >= tree_math::node_width(tree_leaves(leaf_count)) ||
            (!tree.nodes_.empty() && index <= tree.nodes_.rbegin()->first))
            return fail("secret tree: bad node index");
        tree.nodes_.emplace(index, TW_TRY(read_sized(nodes, crypto::kHashSize, "node secret")));
    }

    codec::Reader leaves = TW_TRY(in.vector());
    while (!leaves.empty()) {
        const std::uint32_t index = TW_TRY(leaves.u32());
        if (index >= leaf_count || (!tree.leaves_.empty() && index <= tree.leaves_.rbegin()->first))
            return fail("secret tree: bad leaf index");
        Leaf leaf;
        for (Ratchet* ratchet : {&leaf.handshake, &leaf.application}) {
            ratchet->generation = TW_TRY(leaves.u32());
            ratchet->secret = TW_TRY(read_sized(leaves, crypto::kHashSize, "ratchet secret"));
            codec::Reader skipped = TW_TRY(leaves.vector());
            while (!skipped.empty()) {
                const std::uint32_t generation = TW_TRY(skipped.u32());
                if (generation >= ratchet->generation || ratchet->skipped.contains(generation))
                    return fail("secret tree: bad skipped generation");
                Bytes key = TW_TRY(read_sized(skipped, crypto::kAeadKeySize, "key"));
                Bytes nonce = TW_TRY(read_sized(skipped, crypto::kAeadNonceSize, "nonce"));
                ratchet->skipped.emplace(generation,
                                         RatchetKey(generation, std::move(key), std::move(nonce)));
            }
        }
        tree.leaves_.emplace(index, std::move(leaf));
    }
    return tree;
}

} // namespace tw::mls
