// The TLS presentation language codec of RFC 9420 §2.1, with its variable-length integers.
// Every decoder is total: a bad length, a non-minimal varint or a short read is an error.
#pragma once

#include "util/bytes.h"
#include "util/result.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace tw::codec {

// Largest length a varint can carry (2^30 - 1).
inline constexpr std::uint64_t kMaxVarint = (1u << 30) - 1;

class Writer {
  public:
    // A secret writer overwrites every buffer it outgrows and, unless taken, the one it holds when
    // destroyed; the writers it opens for vectors are secret too.
    enum class Contents { plain, secret };

    Writer() = default;
    explicit Writer(Contents contents) : secret_(contents == Contents::secret) {}
    Writer(const Writer&) = default;
    Writer& operator=(const Writer&) = delete;
    ~Writer();

    // Makes room for `size` bytes in all, so that writing up to that many moves nothing.
    void reserve(std::size_t size);
    void u8(std::uint8_t value);
    void u16(std::uint16_t value);
    void u32(std::uint32_t value);
    void u64(std::uint64_t value);
    void varint(std::uint64_t value); // value must be <= kMaxVarint
    void raw(ByteView bytes);
    // opaque data<V>: varint length, then the bytes.
    void opaque(ByteView bytes);
    // A vector<V> whose items `write_items` writes into this writer: the varint length prefix is
    // filled in afterwards.
    template <class F> void vector(F&& write_items) {
        Writer inner(secret_ ? Contents::secret : Contents::plain);
        write_items(inner);
        opaque(inner.bytes());
    }
    // optional<T>: presence byte, then the value written by `write_value` when present.
    template <class F> void optional(bool present, F&& write_value) {
        u8(present ? 1 : 0);
        if (present)
            write_value(*this);
    }

    const Bytes& bytes() const { return out_; }
    Bytes take() { return std::move(out_); }

  private:
    void make_room(std::size_t extra);
    void move_to_capacity(std::size_t capacity);

    bool secret_ = false;
    Bytes out_;
};

class Reader {
  public:
    explicit Reader(ByteView input) : input_(input) {}

    Result<std::uint8_t> u8();
    Result<std::uint16_t> u16();
    Result<std::uint32_t> u32();
    Result<std::uint64_t> u64();
    Result<std::uint64_t> varint(); // minimal encoding only
    Result<Bytes> raw(std::size_t length);
    Result<Bytes> opaque();
    // The contents of a vector<V> as a reader of its own.
    Result<Reader> vector();
    // optional<T>: the presence byte must be 0 or 1.
    Result<bool> presence();

    bool empty() const { return input_.empty(); }
    std::size_t remaining() const { return input_.size(); }
    // Fails with a trailing-bytes error unless the whole input was read.
    Result<void> finish() const;

  private:
    Result<ByteView> take(std::size_t length);
    ByteView input_;
};

// uint16 values<V>, as RFC 9420 lists versions, cipher suites and extension, proposal and
// credential types.
void write_u16_vector(Writer& out, const std::vector<std::uint16_t>& values);
Result<std::vector<std::uint16_t>> read_u16_vector(Reader& in);

// Decodes a whole value with `read` and requires that nothing follows it.
template <class T, class F> Result<T> decode_all(ByteView input, F&& read) {
    Reader reader(input);
    auto value = read(reader);
    if (!value)
        return std::unexpected(value.error());
    auto end = reader.finish();
    if (!end)
        return std::unexpected(end.error());
    return value;
}

} // namespace tw::codec
