/*
 * Reads a response stream ahead of its reader into a queue of blocks and hands out one block per
 * read. The pump keeps one stream read under way; its callback stores the bytes, answers a waiting
 * reader and pumps again until the buffer limit, the end or an error stops it. Taking a block
 * makes room, so each accepted read pumps too. The object must be owned by a shared_ptr, as
 * pending reads hold a reference to it.
 */
#include "http_bridge_body.h"

#include <algorithm>

namespace velmor::platform {

namespace {

constexpr const char* kCancelled = "Request cancelled";

struct ReadHold {
    std::shared_ptr<BodyReadAhead> body;
};

} // namespace

BodyReadAhead::BodyReadAhead(GObjectPtr<GInputStream> stream, Limits limits, gsize declared)
    : stream_(std::move(stream)), cancellable_(g_cancellable_new()), limits_(limits),
      declared_left_(declared), read_buffer_(declared > 0 ? std::min(limits.read, declared) : limits.read) {}

void BodyReadAhead::start() {
    pump();
}

void BodyReadAhead::pump() {
    // The limit is tested before a read starts, so buffered_ can pass it by almost one read.
    if (reading_ || ended_ || error_ || buffered_ >= limits_.buffer)
        return;
    reading_ = true;
    g_input_stream_read_async(stream_.get(), read_buffer_.data(), read_buffer_.size(), G_PRIORITY_DEFAULT,
                              cancellable_.get(), &BodyReadAhead::on_read, new ReadHold{shared_from_this()});
}

void BodyReadAhead::on_read(GObject* source, GAsyncResult* result, gpointer data) {
    std::unique_ptr<ReadHold> hold(static_cast<ReadHold*>(data));
    BodyReadAhead& self = *hold->body;
    self.reading_ = false;
    GError* error = nullptr;
    gssize got = g_input_stream_read_finish(G_INPUT_STREAM(source), result, &error);
    if (got < 0) {
        bool cancelled = g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED);
        self.error_ = cancelled ? (g_error_free(error), std::string(kCancelled)) : take_error_text(error);
    } else if (got == 0) {
        self.ended_ = true;
    } else if (!self.error_) { // bytes that come after a cancel are dropped
        self.gather(self.read_buffer_.data(), gsize(got));
    }
    // Answering comes before pumping, because a block handed out lowers buffered_ and may let the
    // next read start.
    self.answer_waiting();
    self.pump();
}

void BodyReadAhead::gather(const std::uint8_t* data, gsize size) {
    buffered_ += size;
    while (size > 0) {
        if (blocks_.empty() || blocks_.back().size() == limits_.answer) {
            // A block of a declared length is made as large as the bytes still to come, so it is
            // never moved to grow; one of an unknown length starts at a read's size.
            gsize expected = declared_left_ > 0 ? declared_left_ : limits_.read;
            blocks_.emplace_back().reserve(std::min(limits_.answer, expected));
        }
        Bytes& block = blocks_.back();
        // Fills the last block up to the limit: with an answer limit of 4, six bytes become blocks
        // of 4 and 2.
        gsize used = std::min(size, limits_.answer - block.size());
        block.insert(block.end(), data, data + used);
        // Clamped so that a body longer than declared stops at 0 instead of wrapping round.
        declared_left_ -= std::min(declared_left_, used);
        data += used;
        size -= used;
    }
}

void BodyReadAhead::read(Answer answer) {
    auto keep = shared_from_this(); // an answer may drop the last other reference
    if (waiting_) {
        answer(std::unexpected(std::string("a read of this body is already in progress")));
        return;
    }
    waiting_ = std::move(answer);
    answer_waiting();
    pump();
}

void BodyReadAhead::answer_waiting() {
    if (!waiting_)
        return;
    // Buffered bytes go first; an error or the end only once they are taken.
    if (buffered_ == 0 && !ended_ && !error_)
        return;
    Answer answer = std::move(waiting_);
    // Cleared before the call, so that the answer may itself ask for the next read without being
    // refused.
    waiting_ = nullptr;
    if (buffered_ == 0 && error_) {
        answer(std::unexpected(*error_));
        return;
    }
    answer(take());
}

BodyReadAhead::Piece BodyReadAhead::take() {
    Piece piece;
    if (!blocks_.empty()) {
        piece.data = std::move(blocks_.front());
        blocks_.pop_front();
    }
    buffered_ -= piece.data.size();
    // The end is known only after a read of zero bytes, so the last data may go out with done
    // false, followed by an empty piece with done true.
    piece.done = ended_ && buffered_ == 0;
    return piece;
}

void BodyReadAhead::cancel() {
    g_cancellable_cancel(cancellable_.get());
    blocks_.clear();
    buffered_ = 0;
    if (!error_ && !ended_)
        error_ = kCancelled;
    // A read waits only while neither end nor error is recorded, so error_ was set just above.
    if (waiting_) {
        Answer answer = std::move(waiting_);
        waiting_ = nullptr;
        answer(std::unexpected(*error_));
    }
}

} // namespace velmor::platform
