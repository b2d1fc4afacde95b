// The GroupContext extensions a group this member joins may carry: required_capabilities only
// (RFC 9420 §11.1), which every leaf of the group must meet.
#pragma once

#include "mls/extensions.h"
#include "mls/leaf_node.h"
#include "mls/ratchet_tree.h"
#include "util/result.h"

#include <cstdint>
#include <vector>

namespace tw::mls {

struct RequiredCapabilities {
    std::vector<std::uint16_t> extensions;
    std::vector<std::uint16_t> proposals;
    std::vector<std::uint16_t> credentials;
};

Bytes encode_required_capabilities(const RequiredCapabilities& required);
Result<RequiredCapabilities> decode_required_capabilities(ByteView data);

// `leaf` supports every type the group's required_capabilities (if present) names; default extension
// and proposal types need not be listed.
Result<void> check_required_capabilities(const std::vector<Extension>& context_extensions,
                                         const LeafNode& leaf);

// The extensions hold no type but required_capabilities, and every leaf of `tree` meets it.
Result<void> check_group_context_extensions(const std::vector<Extension>& context_extensions,
                                            const RatchetTree& tree);

} // namespace tw::mls
