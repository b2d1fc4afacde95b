/*
 * Writes integers, byte strings and vectors as big-endian bytes and reads them back with strict
 * checks. All writing ends in u8 or raw, which make room before they append, so a secret writer's
 * buffer is never reallocated behind its back. All reading goes through take, which checks the
 * length and moves the view forward. A Reader holds only a view, so the input must outlive it and
 * the readers made from it.
 */
#include "codec/tls.h"

#include <algorithm>
#include <cassert>

namespace tw::codec {

Writer::~Writer() {
    if (secret_)
        wipe(out_);
}

// A plain writer leaves growth to the vector. A secret one must grow by itself, because the vector
// would free its old buffer without overwriting it. A full 64-byte buffer that needs 1 more byte
// goes to 128; one that needs 200 more goes to 264.
void Writer::make_room(std::size_t extra) {
    if (secret_ && out_.size() + extra > out_.capacity())
        move_to_capacity(std::max({out_.capacity() * 2, out_.size() + extra, std::size_t{64}}));
}

// The order matters: copy, wipe the old buffer, then swap, so that what is freed on return has
// already been overwritten. `capacity` must be at least the current size.
void Writer::move_to_capacity(std::size_t capacity) {
    Bytes larger;
    larger.reserve(capacity);
    larger.assign(out_.begin(), out_.end());
    wipe(out_);
    out_.swap(larger);
}

void Writer::reserve(std::size_t size) {
    if (size <= out_.capacity())
        return;
    if (secret_)
        move_to_capacity(size);
    else
        out_.reserve(size);
}

void Writer::u8(std::uint8_t value) {
    make_room(1);
    out_.push_back(value);
}

void Writer::u16(std::uint16_t value) {
    const std::uint8_t bytes[2] = {static_cast<std::uint8_t>(value >> 8), static_cast<std::uint8_t>(value)};
    raw(bytes);
}

void Writer::u32(std::uint32_t value) {
    const std::uint8_t bytes[4] = {static_cast<std::uint8_t>(value >> 24),
                                   static_cast<std::uint8_t>(value >> 16),
                                   static_cast<std::uint8_t>(value >> 8), static_cast<std::uint8_t>(value)};
    raw(bytes);
}

void Writer::u64(std::uint64_t value) {
    u32(static_cast<std::uint32_t>(value >> 32));
    u32(static_cast<std::uint32_t>(value));
}

// The top two bits of the first byte tell the length: 00 for one byte, 01 for two, 10 for four. So
// 63 is 3f, 64 is 40 40 and 16384 is 80 00 40 00. A value above the limit would run into those
// bits.
void Writer::varint(std::uint64_t value) {
    assert(value <= kMaxVarint);
    if (value < (1u << 6)) {
        u8(static_cast<std::uint8_t>(value));
    } else if (value < (1u << 14)) {
        u16(static_cast<std::uint16_t>(0x4000 | value));
    } else {
        u32(static_cast<std::uint32_t>(0x80000000u | value));
    }
}

// `bytes` must not point into this writer's own buffer, which make_room may wipe and release
// before the copy.
void Writer::raw(ByteView bytes) {
    make_room(bytes.size());
    out_.insert(out_.end(), bytes.begin(), bytes.end());
}

void Writer::opaque(ByteView bytes) {
    varint(bytes.size());
    raw(bytes);
}

// Nothing is consumed on failure. The result points into the input and is not a copy.
Result<ByteView> Reader::take(std::size_t length) {
    if (length > input_.size())
        return fail("input ends early");
    ByteView taken = input_.first(length);
    input_ = input_.subspan(length);
    return taken;
}

Result<std::uint8_t> Reader::u8() {
    ByteView b = TW_TRY(take(1));
    return b[0];
}

Result<std::uint16_t> Reader::u16() {
    ByteView b = TW_TRY(take(2));
    return static_cast<std::uint16_t>((b[0] << 8) | b[1]);
}

Result<std::uint32_t> Reader::u32() {
    ByteView b = TW_TRY(take(4));
    // The bytes are widened before shifting; as a plain int, a first byte of 0x80 or more would
    // not fit when shifted by 24.
    return (std::uint32_t{b[0]} << 24) | (std::uint32_t{b[1]} << 16) | (std::uint32_t{b[2]} << 8) | b[3];
}

Result<std::uint64_t> Reader::u64() {
    std::uint64_t high = TW_TRY(u32());
    std::uint64_t low = TW_TRY(u32());
    return (high << 32) | low;
}

Result<std::uint64_t> Reader::varint() {
    std::uint8_t first = TW_TRY(u8());
    unsigned prefix = first >> 6;
    if (prefix == 3)
        return fail("invalid varint prefix");
    // Prefixes 0, 1 and 2 give lengths of 1, 2 and 4 bytes. For one byte, the take below asks for
    // zero more. The bytes 40 05 decode to 5, which fits one byte, and are refused.
    std::size_t length = std::size_t{1} << prefix;
    std::uint64_t value = first & 0x3f;
    ByteView rest = TW_TRY(take(length - 1));
    for (std::uint8_t byte : rest)
        value = (value << 8) | byte;
    // Minimal encoding: a value must not fit the next shorter form.
    if ((length == 2 && value < (1u << 6)) || (length == 4 && value < (1u << 14)))
        return fail("varint is not minimally encoded");
    return value;
}

Result<Bytes> Reader::raw(std::size_t length) {
    ByteView b = TW_TRY(take(length));
    return Bytes(b.begin(), b.end());
}

// take checks the length against what is left before anything is copied, so a huge declared length
// fails without an allocation.
Result<Bytes> Reader::opaque() {
    std::uint64_t length = TW_TRY(varint());
    return raw(static_cast<std::size_t>(length));
}

// This reader moves past the whole vector at once. Whoever reads the items must use up the
// returned reader, as leftovers in it cause no error here.
Result<Reader> Reader::vector() {
    std::uint64_t length = TW_TRY(varint());
    ByteView contents = TW_TRY(take(static_cast<std::size_t>(length)));
    return Reader(contents);
}

Result<bool> Reader::presence() {
    std::uint8_t flag = TW_TRY(u8());
    if (flag > 1)
        return fail("invalid optional presence byte");
    return flag == 1;
}

Result<void> Reader::finish() const {
    if (!input_.empty())
        return fail("trailing bytes after the value");
    return {};
}

void write_u16_vector(Writer& out, const std::vector<std::uint16_t>& values) {
    out.vector([&](Writer& items) {
        for (std::uint16_t value : values)
            items.u16(value);
    });
}

Result<std::vector<std::uint16_t>> read_u16_vector(Reader& in) {
    Reader items = TW_TRY(in.vector());
    std::vector<std::uint16_t> values;
    // Each pass uses two bytes or returns an error, so the loop ends. A vector of 3 bytes fails on
    // its second item.
    while (!items.empty())
        values.push_back(TW_TRY(items.u16()));
    return values;
}

} // namespace tw::codec
