// A response body read ahead of the page: the stream is read into a bounded buffer while the page
// handles what it took, and each read of the page takes everything buffered up to a bound. The bytes
// are gathered into blocks of the answer's bound as they come, so a read hands a block on as it is.
#pragma once

#include "gobject_ptr.h"
#include "ipc.h"

#include <deque>
#include <expected>
#include <functional>
#include <gio/gio.h>
#include <memory>
#include <optional>
#include <string>

namespace velmor::platform {

class BodyReadAhead final : public std::enable_shared_from_this<BodyReadAhead> {
  public:
    struct Limits {
        // Read ahead at most this much.
        gsize buffer = 8 * 1024 * 1024;
        // One read of the page takes at most this much: a sealed file chunk whole.
        gsize answer = 8 * 1024 * 1024;
        // One read of the stream asks for this much.
        gsize read = 1024 * 1024;
    };
    struct Piece {
        Bytes data;
        bool done = false; // the body ended with this piece
    };
    using Answer = std::move_only_function<void(std::expected<Piece, std::string>)>;

    // `declared`: the body's length when its head declares one (0: none), to size the blocks.
    BodyReadAhead(GObjectPtr<GInputStream> stream, Limits limits, gsize declared = 0);
    BodyReadAhead(const BodyReadAhead&) = delete;
    BodyReadAhead& operator=(const BodyReadAhead&) = delete;

    // Starts reading ahead (not in the constructor: reads hold a reference to this).
    void start();
    // The next piece: at once when bytes are buffered or the body has ended, else when some come.
    // One read at a time.
    void read(Answer answer);
    // Stops reading and frees the buffer; a waiting read gets the cancellation.
    void cancel();

    gsize buffered() const { return buffered_; }

  private:
    static void on_read(GObject* source, GAsyncResult* result, gpointer data);
    void pump();
    void answer_waiting();
    void gather(const std::uint8_t* data, gsize size);
    Piece take();

    GObjectPtr<GInputStream> stream_;
    GObjectPtr<GCancellable> cancellable_;
    Limits limits_;
    gsize declared_left_;      // of the declared length, the bytes not read yet
    Bytes read_buffer_;        // one read of the stream lands here
    std::deque<Bytes> blocks_; // each at most `answer` bytes; only the last is not full
    gsize buffered_ = 0;
    bool reading_ = false;
    bool ended_ = false;
    std::optional<std::string> error_;
    Answer waiting_;
};

} // namespace velmor::platform
