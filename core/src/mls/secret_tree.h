// The secret tree and sender ratchets of RFC 9420 §9. Secrets are derived lazily from the root and deleted
// as §9.2 requires: a node's secret once both children are derived, a leaf's once its ratchets start, and
// each key and nonce once used.
#pragma once

#include "codec/tls.h"
#include "util/bytes.h"
#include "util/result.h"

#include <cstdint>
#include <map>

namespace tw::mls {

enum class RatchetType : std::uint8_t { handshake = 0, application = 1 };

// How far a receiver follows a sender's ratchet: keys of up to `out_of_order_tolerance` generations
// before the newest one seen are kept for late messages, and a generation more than
// `maximum_forward_distance` ahead of the ratchet is refused.
struct SenderRatchetConfig {
    std::uint32_t out_of_order_tolerance = 5;
    std::uint32_t maximum_forward_distance = 1000;
};

struct RatchetKey {
    std::uint32_t generation = 0;
    Bytes key;
    Bytes nonce;

    RatchetKey() = default;
    RatchetKey(std::uint32_t generation, Bytes key, Bytes nonce);
    RatchetKey(const RatchetKey&) = default;
    RatchetKey(RatchetKey&&) = default;
    // Copy-and-swap: the key and nonce replaced are wiped as `other` goes.
    RatchetKey& operator=(RatchetKey other) noexcept;
    ~RatchetKey();
};

class SecretTree {
  public:
    // A tree over `leaf_count` leaves (at least 1) rooted at the epoch's encryption secret.
    static Result<SecretTree> create(ByteView encryption_secret, std::uint32_t leaf_count,
                                     SenderRatchetConfig config = {});

    SecretTree(const SecretTree&) = delete;
    SecretTree& operator=(const SecretTree&) = delete;
    SecretTree(SecretTree&&) = default;
    SecretTree& operator=(SecretTree&& other) noexcept; // wipes the secrets it held
    ~SecretTree();

    // A copy of every secret held, to return to when an operation on this tree fails. It wipes its
    // secrets as any tree does.
    SecretTree snapshot() const;

    std::uint32_t leaf_count() const { return leaf_count_; }

    // The key of the next generation of the own leaf's ratchet, for sending; the ratchet moves past it.
    Result<RatchetKey> next_key(std::uint32_t leaf, RatchetType type);
    // The key of `generation` of a sender's ratchet, for receiving. A key is handed out once only.
    Result<RatchetKey> key_for(std::uint32_t leaf, RatchetType type, std::uint32_t generation);

    void write(codec::Writer& out) const;
    static Result<SecretTree> read(codec::Reader& in, SenderRatchetConfig config = {});

  private:
    struct Ratchet {
        std::uint32_t generation = 0; // generation of `secret`
        Bytes secret;
        std::map<std::uint32_t, RatchetKey> skipped;
    };
    struct Leaf {
        Ratchet handshake;
        Ratchet application;
    };

    SecretTree(std::uint32_t leaf_count, SenderRatchetConfig config);
    void wipe_secrets();
    Result<Bytes> take_leaf_secret(std::uint32_t leaf);
    Result<Ratchet*> ratchet(std::uint32_t leaf, RatchetType type);
    Result<RatchetKey> advance(Ratchet& ratchet);
    void forget_old_keys(Ratchet& ratchet);

    std::uint32_t leaf_count_ = 0;
    SenderRatchetConfig config_;
    // Node secrets by node index. Only the frontier is held: a secret is erased once its children are
    // derived, so no two held nodes lie on one path from the root.
    std::map<std::uint32_t, Bytes> nodes_;
    std::map<std::uint32_t, Leaf> leaves_; // leaves whose ratchets have started
};

} // namespace tw::mls
