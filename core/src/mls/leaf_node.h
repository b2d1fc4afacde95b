// LeafNode (RFC 9420 §7.2): its codec, its signature and the checks of its own contents.
#pragma once

#include "codec/tls.h"
#include "mls/cipher_suite.h"
#include "mls/credential.h"
#include "mls/extensions.h"
#include "util/bytes.h"
#include "util/result.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace tw::mls {

struct Capabilities {
    std::vector<std::uint16_t> versions;
    std::vector<std::uint16_t> cipher_suites;
    std::vector<std::uint16_t> extensions;
    std::vector<std::uint16_t> proposals;
    std::vector<std::uint16_t> credentials;
    bool operator==(const Capabilities&) const = default;
};

struct Lifetime {
    std::uint64_t not_before = 0;
    std::uint64_t not_after = 0;
    bool operator==(const Lifetime&) const = default;
};

enum class LeafNodeSource : std::uint8_t { key_package = 1, update = 2, commit = 3 };

struct LeafNode {
    Bytes encryption_key;
    Bytes signature_key;
    Credential credential;
    Capabilities capabilities;
    LeafNodeSource source = LeafNodeSource::key_package;
    Lifetime lifetime; // source key_package
    Bytes parent_hash; // source commit
    std::vector<Extension> extensions;
    Bytes signature;
    bool operator==(const LeafNode&) const = default;
};

// The group and position a leaf of source update or commit is signed for.
struct LeafNodeGroupContext {
    ByteView group_id;
    std::uint32_t leaf_index = 0;
};

void write_capabilities(codec::Writer& out, const Capabilities& capabilities);
Result<Capabilities> read_capabilities(codec::Reader& in);

void write_leaf_node(codec::Writer& out, const LeafNode& leaf);
Result<LeafNode> read_leaf_node(codec::Reader& in);
Bytes encode_leaf_node(const LeafNode& leaf);
Result<LeafNode> decode_leaf_node(ByteView encoded);

// LeafNodeTBS; `group` is required for the sources update and commit and ignored otherwise.
Result<Bytes> leaf_node_tbs(const LeafNode& leaf, std::optional<LeafNodeGroupContext> group);
Result<void> sign_leaf_node(LeafNode& leaf, const SignatureKey& key,
                            std::optional<LeafNodeGroupContext> group);
bool verify_leaf_node_signature(const LeafNode& leaf, std::optional<LeafNodeGroupContext> group);

// The capabilities the core itself supports, listed in the leaves it makes.
Capabilities default_capabilities();

// The leaf's own consistency: its credential type and every non-default extension are in its
// capabilities, and it supports this protocol version and cipher suite.
Result<void> check_leaf_node_capabilities(const LeafNode& leaf);
// not_before <= now <= not_after, for a leaf of source key_package (seconds since the epoch).
Result<void> check_leaf_node_lifetime(const LeafNode& leaf, std::uint64_t now);

} // namespace tw::mls
