/*
 * Checks leaves against the capabilities that a group's context requires, and converts that
 * requirement to and from three u16 lists. The group-wide check first refuses any context
 * extension it can't enforce, then runs the single-leaf check on the occupied leaves, stopping at
 * the first failure.
 */
#include "mls/group_context_extensions.h"

#include "codec/tls.h"

#include <algorithm>
#include <string>

namespace tw::mls {
namespace {

// Add, Update, Remove, PreSharedKey, ReInit, ExternalInit, GroupContextExtensions.
bool is_default_proposal(std::uint16_t type) {
    // Types in this range count as supported without being listed: a required 0x0003 passes on any
    // leaf, while 0x0008 has to appear in the leaf's proposals.
    return type >= 0x0001 && type <= 0x0007;
}

bool lists(const std::vector<std::uint16_t>& values, std::uint16_t value) {
    return std::find(values.begin(), values.end(), value) != values.end();
}

// The three lists carry no tags, so only their order tells them apart; it must match
// encode_required_capabilities.
Result<RequiredCapabilities> read_required_capabilities(codec::Reader& in) {
    RequiredCapabilities required;
    required.extensions = TW_TRY(codec::read_u16_vector(in));
    required.proposals = TW_TRY(codec::read_u16_vector(in));
    required.credentials = TW_TRY(codec::read_u16_vector(in));
    return required;
}

} // namespace

Bytes encode_required_capabilities(const RequiredCapabilities& required) {
    codec::Writer out;
    codec::write_u16_vector(out, required.extensions);
    codec::write_u16_vector(out, required.proposals);
    codec::write_u16_vector(out, required.credentials);
    return out.take();
}

Result<RequiredCapabilities> decode_required_capabilities(ByteView data) {
    return codec::decode_all<RequiredCapabilities>(data, read_required_capabilities);
}

Result<void> check_required_capabilities(const std::vector<Extension>& context_extensions,
                                         const LeafNode& leaf) {
    auto data = find_extension(context_extensions, kRequiredCapabilitiesExtension);
    // A context without this extension requires nothing, so the leaf passes.
    if (!data)
        return {};
    auto required = decode_required_capabilities(*data);
    // Unreadable data is an error, not an empty requirement.
    if (!required)
        return fail("required capabilities could not be read");
    const Capabilities& offered = leaf.capabilities;
    for (std::uint16_t type : required->extensions)
        if (!is_default_extension(type) && !lists(offered.extensions, type))
            return fail("leaf lacks a required extension type: " + std::to_string(type));
    for (std::uint16_t type : required->proposals)
        if (!is_default_proposal(type) && !lists(offered.proposals, type))
            return fail("leaf lacks a required proposal type: " + std::to_string(type));
    // Credential types have no default set: if type 1 is required and the leaf lists none, the
    // check fails.
    for (std::uint16_t type : required->credentials)
        if (!lists(offered.credentials, type))
            return fail("leaf lacks a required credential type: " + std::to_string(type));
    return {};
}

Result<void> check_group_context_extensions(const std::vector<Extension>& context_extensions,
                                            const RatchetTree& tree) {
    // An empty extension list passes this loop, and then each leaf passes too.
    for (const Extension& extension : context_extensions)
        if (extension.type != kRequiredCapabilitiesExtension)
            return fail("group context extension not handled: " + std::to_string(extension.type));
    for (std::uint32_t leaf : tree.occupied_leaves())
        TW_CHECK(check_required_capabilities(context_extensions, *tree.leaf(leaf)));
    return {};
}

} // namespace tw::mls
