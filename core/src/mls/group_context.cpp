/*
 * Converts a GroupContext to bytes and back. Writer and reader take the fields in the same order,
 * so a change to one side needs the same change in the other.
 */
#include "mls/group_context.h"

namespace tw::mls {

void write_group_context(codec::Writer& out, const GroupContext& context) {
    out.u16(context.version);
    out.u16(context.cipher_suite);
    out.opaque(context.group_id);
    out.u64(context.epoch);
    out.opaque(context.tree_hash);
    out.opaque(context.confirmed_transcript_hash);
    write_extensions(out, context.extensions);
}

Result<GroupContext> read_group_context(codec::Reader& in) {
    GroupContext context;
    context.version = TW_TRY(in.u16());
    // Version and cipher suite are each checked as soon as they are read, so a context of another
    // kind fails before its variable-length fields are parsed.
    if (context.version != kProtocolVersion)
        return fail("group context: unsupported protocol version");
    context.cipher_suite = TW_TRY(in.u16());
    if (context.cipher_suite != kCipherSuite)
        return fail("group context: unsupported cipher suite");
    context.group_id = TW_TRY(in.opaque());
    context.epoch = TW_TRY(in.u64());
    context.tree_hash = TW_TRY(in.opaque());
    context.confirmed_transcript_hash = TW_TRY(in.opaque());
    context.extensions = TW_TRY(read_extensions(in));
    // Bytes after the extensions stay in the reader for the caller to deal with.
    return context;
}

Bytes encode_group_context(const GroupContext& context) {
    codec::Writer out;
    write_group_context(out, context);
    return out.take();
}

} // namespace tw::mls
