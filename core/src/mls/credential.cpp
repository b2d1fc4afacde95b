/*
 * Builds credentials and converts them to and from their wire form, a 16-bit type followed by a
 * body whose shape depends on that type. A basic credential carries one identity string, an X.509
 * one a nested list of certificates. A Credential that was read fills just the field its type uses
 * and leaves the other empty.
 */
#include "mls/credential.h"

namespace tw::mls {

Credential basic_credential(ByteView identity) {
    Credential credential;
    credential.type = kBasicCredential;
    credential.identity.assign(identity.begin(), identity.end());
    return credential;
}

void write_credential(codec::Writer& out, const Credential& credential) {
    out.u16(credential.type);
    if (credential.type == kBasicCredential) {
        out.opaque(credential.identity);
    } else {
        out.vector([&](codec::Writer& items) {
            for (const Bytes& certificate : credential.certificates)
                items.opaque(certificate);
        });
    }
}

Result<Credential> read_credential(codec::Reader& in) {
    Credential credential;
    credential.type = TW_TRY(in.u16());
    switch (credential.type) {
    case kBasicCredential:
        credential.identity = TW_TRY(in.opaque());
        return credential;
    case kX509Credential: {
        codec::Reader items = TW_TRY(in.vector());
        // Certificates keep their wire order, and equality of credentials depends on it. An empty
        // list passes.
        while (!items.empty())
            credential.certificates.push_back(TW_TRY(items.opaque()));
        return credential;
    }
    default:
        return fail("unsupported credential type");
    }
}

Bytes encode_credential(const Credential& credential) {
    codec::Writer out;
    write_credential(out, credential);
    return out.take();
}

Result<Credential> decode_credential(ByteView encoded) {
    return codec::decode_all<Credential>(encoded, [](codec::Reader& in) { return read_credential(in); });
}

} // namespace tw::mls
