/*
 * Builds, encodes, signs and validates key packages. make_key_package generates two HPKE key
 * pairs, signs the leaf node and then the package around it, and returns the private keys beside
 * the public package. validate_key_package checks a finished package against the time its caller
 * passes in. The wire form and the signed bytes share one field writer, which leaves out only the
 * package signature.
 */
#include "mls/key_package.h"

#include "mls/cipher_suite.h"

namespace tw::mls {
namespace {

constexpr std::string_view kKeyPackageLabel = "KeyPackageTBS";

void write_key_package_contents(codec::Writer& out, const KeyPackage& package) {
    out.u16(package.version);
    out.u16(package.cipher_suite);
    out.opaque(package.init_key);
    write_leaf_node(out, package.leaf_node);
    write_extensions(out, package.extensions);
}

} // namespace

void write_key_package(codec::Writer& out, const KeyPackage& package) {
    write_key_package_contents(out, package);
    out.opaque(package.signature);
}

Result<KeyPackage> read_key_package(codec::Reader& in) {
    KeyPackage package;
    package.version = TW_TRY(in.u16());
    package.cipher_suite = TW_TRY(in.u16());
    package.init_key = TW_TRY(in.opaque());
    package.leaf_node = TW_TRY(read_leaf_node(in));
    package.extensions = TW_TRY(read_extensions(in));
    package.signature = TW_TRY(in.opaque());
    return package;
}

Bytes encode_key_package(const KeyPackage& package) {
    codec::Writer out;
    write_key_package(out, package);
    return out.take();
}

Result<KeyPackage> decode_key_package(ByteView encoded) {
    return codec::decode_all<KeyPackage>(encoded, [](codec::Reader& in) { return read_key_package(in); });
}

Bytes key_package_tbs(const KeyPackage& package) {
    codec::Writer out;
    write_key_package_contents(out, package);
    return out.take();
}

// With now = 10000 the range is 6400 to 7267600. With now = 1000 the unsigned subtraction would
// wrap to a huge number, so the start is clamped to 0.
Lifetime key_package_lifetime(std::uint64_t now) {
    return {now >= kKeyPackageBackdate ? now - kKeyPackageBackdate : 0, now + kKeyPackageLifetime};
}

Result<KeyPackageWithKeys> make_key_package(const KeyPackageRequest& request) {
    if (request.credential == nullptr)
        return fail("key package needs a credential");
    // The pairs must be separate: validate_key_package rejects a package whose init key equals its
    // leaf's encryption key.
    HpkeKeyPair init = generate_key_pair();
    HpkeKeyPair encryption = generate_key_pair();

    KeyPackageWithKeys made;
    KeyPackage& package = made.package;
    package.init_key = init.public_key;
    LeafNode& leaf = package.leaf_node;
    leaf.encryption_key = encryption.public_key;
    leaf.signature_key.assign(request.signature_key.public_key.begin(),
                              request.signature_key.public_key.end());
    leaf.credential = *request.credential;
    leaf.capabilities = default_capabilities();
    leaf.source = LeafNodeSource::key_package;
    leaf.lifetime = key_package_lifetime(request.now);
    // The leaf is signed first because the package signature covers the whole leaf, including the
    // leaf's signature. No group context is passed, as a leaf of source key_package is signed
    // without one.
    TW_CHECK(sign_leaf_node(leaf, request.signature_key, std::nullopt));
    // The marker carries no data, its presence is enough for is_last_resort. It has to be added
    // before the package is signed, since the extensions are part of the signed bytes.
    if (request.last_resort)
        package.extensions.push_back(Extension{kLastResortExtension, {}});
    package.signature =
        TW_TRY(sign_with_label(request.signature_key, kKeyPackageLabel, key_package_tbs(package)));

    made.init_private_key = std::move(init.private_key);
    made.encryption_private_key = std::move(encryption.private_key);
    return made;
}

bool is_last_resort(const KeyPackage& package) {
    return has_extension(package.extensions, kLastResortExtension);
}

Result<void> validate_key_package(const KeyPackage& package, std::uint64_t now) {
    if (package.version != kProtocolVersion)
        return fail("key package has an unsupported protocol version");
    if (package.cipher_suite != kCipherSuite)
        return fail("key package has an unsupported cipher suite");
    const LeafNode& leaf = package.leaf_node;
    if (leaf.source != LeafNodeSource::key_package)
        return fail("key package leaf node has the wrong source");
    // The source check above makes nullopt sufficient here: for an update or commit leaf,
    // verification without a group returns false.
    if (!verify_leaf_node_signature(leaf, std::nullopt))
        return fail("key package leaf node signature does not verify");
    TW_CHECK(check_leaf_node_capabilities(leaf));
    TW_CHECK(check_leaf_node_lifetime(leaf, now));
    // The key comes from the package's own leaf, so success shows that one key signed both leaf
    // and package, not whose key it is.
    if (!verify_with_label(leaf.signature_key, kKeyPackageLabel, key_package_tbs(package), package.signature))
        return fail("key package signature does not verify");
    if (package.init_key == leaf.encryption_key)
        return fail("key package init key equals its encryption key");
    return {};
}

} // namespace tw::mls
