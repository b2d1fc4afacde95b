/*
 * Encodes, parses, signs and checks leaf nodes. The source of a leaf decides which extra fields it
 * carries and whether its signature is tied to a group, so the writer, the reader, the signed
 * bytes and the lifetime check all branch on it. Signing and verifying both rebuild the signed
 * bytes with leaf_node_tbs and must be given the same group context. Decoding checks only the
 * form: signature, capabilities and lifetime each have a function of their own that the caller has
 * to run.
 */
#include "mls/leaf_node.h"

#include "mls/cipher_suite.h"

#include <algorithm>

namespace tw::mls {
namespace {

constexpr std::string_view kLeafNodeLabel = "LeafNodeTBS";

bool contains(const std::vector<std::uint16_t>& values, std::uint16_t value) {
    return std::find(values.begin(), values.end(), value) != values.end();
}

// Everything of a LeafNode up to its extensions: shared by the wire form and the TBS.
void write_leaf_node_contents(codec::Writer& out, const LeafNode& leaf) {
    out.opaque(leaf.encryption_key);
    out.opaque(leaf.signature_key);
    write_credential(out, leaf.credential);
    write_capabilities(out, leaf.capabilities);
    // The source byte precedes the fields it selects, so that read_leaf_node knows what to expect
    // next.
    out.u8(static_cast<std::uint8_t>(leaf.source));
    // Only the fields that belong to the source are written. A lifetime left in a commit leaf is
    // neither sent nor signed, and is back at its default of zeros after a round trip.
    switch (leaf.source) {
    case LeafNodeSource::key_package:
        out.u64(leaf.lifetime.not_before);
        out.u64(leaf.lifetime.not_after);
        break;
    case LeafNodeSource::update:
        break;
    case LeafNodeSource::commit:
        out.opaque(leaf.parent_hash);
        break;
    }
    write_extensions(out, leaf.extensions);
}

} // namespace

// The five lists have the same type and carry no tag, so their order alone tells them apart.
// Swapping two here but not in read_capabilities would still parse, with the values in the wrong
// lists.
void write_capabilities(codec::Writer& out, const Capabilities& capabilities) {
    codec::write_u16_vector(out, capabilities.versions);
    codec::write_u16_vector(out, capabilities.cipher_suites);
    codec::write_u16_vector(out, capabilities.extensions);
    codec::write_u16_vector(out, capabilities.proposals);
    codec::write_u16_vector(out, capabilities.credentials);
}

Result<Capabilities> read_capabilities(codec::Reader& in) {
    Capabilities capabilities;
    capabilities.versions = TW_TRY(codec::read_u16_vector(in));
    capabilities.cipher_suites = TW_TRY(codec::read_u16_vector(in));
    capabilities.extensions = TW_TRY(codec::read_u16_vector(in));
    capabilities.proposals = TW_TRY(codec::read_u16_vector(in));
    capabilities.credentials = TW_TRY(codec::read_u16_vector(in));
    return capabilities;
}

void write_leaf_node(codec::Writer& out, const LeafNode& leaf) {
    write_leaf_node_contents(out, leaf);
    out.opaque(leaf.signature);
}

Result<LeafNode> read_leaf_node(codec::Reader& in) {
    LeafNode leaf;
    leaf.encryption_key = TW_TRY(in.opaque());
    leaf.signature_key = TW_TRY(in.opaque());
    leaf.credential = TW_TRY(read_credential(in));
    leaf.capabilities = TW_TRY(read_capabilities(in));
    std::uint8_t source = TW_TRY(in.u8());
    // Matching the raw byte before setting the enum means that a value such as 0 or 4 is rejected
    // and leaf.source holds only a declared source.
    switch (source) {
    case static_cast<std::uint8_t>(LeafNodeSource::key_package):
        leaf.source = LeafNodeSource::key_package;
        leaf.lifetime.not_before = TW_TRY(in.u64());
        leaf.lifetime.not_after = TW_TRY(in.u64());
        break;
    case static_cast<std::uint8_t>(LeafNodeSource::update):
        leaf.source = LeafNodeSource::update;
        break;
    case static_cast<std::uint8_t>(LeafNodeSource::commit):
        leaf.source = LeafNodeSource::commit;
        leaf.parent_hash = TW_TRY(in.opaque());
        break;
    default:
        return fail("invalid leaf node source");
    }
    leaf.extensions = TW_TRY(read_extensions(in));
    leaf.signature = TW_TRY(in.opaque());
    return leaf;
}

Bytes encode_leaf_node(const LeafNode& leaf) {
    codec::Writer out;
    write_leaf_node(out, leaf);
    return out.take();
}

Result<LeafNode> decode_leaf_node(ByteView encoded) {
    return codec::decode_all<LeafNode>(encoded, [](codec::Reader& in) { return read_leaf_node(in); });
}

Result<Bytes> leaf_node_tbs(const LeafNode& leaf, std::optional<LeafNodeGroupContext> group) {
    codec::Writer out;
    write_leaf_node_contents(out, leaf);
    // The group ID and leaf index are signed but not sent with the leaf, so the verifier supplies
    // them from its own view. A commit leaf signed for index 2 does not verify at index 3, nor in
    // another group. A key_package leaf is made before its group is known and omits both.
    if (leaf.source != LeafNodeSource::key_package) {
        if (!group)
            return fail("a leaf node of this source is signed for a group and leaf index");
        out.opaque(group->group_id);
        out.u32(group->leaf_index);
    }
    return out.take();
}

Result<void> sign_leaf_node(LeafNode& leaf, const SignatureKey& key,
                            std::optional<LeafNodeGroupContext> group) {
    // The signed bytes leave out the signature field, so a leaf can be signed again without
    // clearing the old signature.
    Bytes tbs = TW_TRY(leaf_node_tbs(leaf, group));
    leaf.signature = TW_TRY(sign_with_label(key, kLeafNodeLabel, tbs));
    return {};
}

bool verify_leaf_node_signature(const LeafNode& leaf, std::optional<LeafNodeGroupContext> group) {
    // A missing group context for an update or commit leaf makes leaf_node_tbs fail, which is
    // reported as false like a bad signature.
    auto tbs = leaf_node_tbs(leaf, group);
    return tbs && verify_with_label(leaf.signature_key, kLeafNodeLabel, *tbs, leaf.signature);
}

Capabilities default_capabilities() {
    Capabilities capabilities;
    capabilities.versions = {kProtocolVersion};
    capabilities.cipher_suites = {kCipherSuite};
    capabilities.extensions = {kLastResortExtension};
    // Default proposal types need not be listed, so an empty list does not mean that no proposals
    // are supported.
    capabilities.proposals = {};
    capabilities.credentials = {kBasicCredential};
    return capabilities;
}

Result<void> check_leaf_node_capabilities(const LeafNode& leaf) {
    const Capabilities& capabilities = leaf.capabilities;
    if (!contains(capabilities.versions, kProtocolVersion))
        return fail("leaf node does not support the protocol version");
    if (!contains(capabilities.cipher_suites, kCipherSuite))
        return fail("leaf node does not support the cipher suite");
    if (!contains(capabilities.credentials, leaf.credential.type))
        return fail("leaf node credential type is not in its capabilities");
    for (const Extension& extension : leaf.extensions) {
        // Default extension types pass unlisted, while a type outside the defaults has to be named
        // by the leaf itself.
        if (!is_default_extension(extension.type) && !contains(capabilities.extensions, extension.type))
            return fail("leaf node extension is not in its capabilities");
    }
    return {};
}

Result<void> check_leaf_node_lifetime(const LeafNode& leaf, std::uint64_t now) {
    // Leaves of the other sources carry no lifetime. Theirs reads 0 to 0, which would fail for any
    // real time.
    if (leaf.source != LeafNodeSource::key_package)
        return {};
    // Both bounds are inclusive: for a lifetime of 6400 to 7267600, a now of 6400 or 7267600
    // passes and 7267601 fails.
    if (now < leaf.lifetime.not_before || now > leaf.lifetime.not_after)
        return fail("leaf node lifetime does not cover the current time");
    return {};
}

} // namespace tw::mls
