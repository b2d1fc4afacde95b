#include "http_bridge_body.h"

#include <algorithm>
#include <cstring>

namespace velmor::platform {

namespace {

constexpr const char* kCancelled = "Request cancelled";

struct ReadHold {
    std::shared_ptr<BodyReadAhead> body;
};

} // namespace

BodyReadAhead::BodyReadAhead(GObjectPtr<GInputStream> stream, Limits limits)
    : stream_(std::move(stream)), cancellable_(g_cancellable_new()), limits_(limits) {}

BodyReadAhead::~BodyReadAhead() {
    for (GBytes* piece : pieces_)
        g_bytes_unref(piece);
}

void BodyReadAhead::start() {
    pump();
}

void BodyReadAhead::pump() {
    if (reading_ || ended_ || error_ || buffered_ >= limits_.buffer)
        return;
    reading_ = true;
    g_input_stream_read_bytes_async(stream_.get(), limits_.read, G_PRIORITY_DEFAULT, cancellable_.get(),
                                    &BodyReadAhead::on_read, new ReadHold{shared_from_this()});
}

void BodyReadAhead::on_read(GObject* source, GAsyncResult* result, gpointer data) {
    std::unique_ptr<ReadHold> hold(static_cast<ReadHold*>(data));
    BodyReadAhead& self = *hold->body;
    self.reading_ = false;
    GError* error = nullptr;
    GBytes* bytes = g_input_stream_read_bytes_finish(G_INPUT_STREAM(source), result, &error);
    if (!bytes) {
        bool cancelled = g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED);
        self.error_ = cancelled ? (g_error_free(error), std::string(kCancelled)) : take_error_text(error);
    } else if (g_bytes_get_size(bytes) == 0) {
        g_bytes_unref(bytes);
        self.ended_ = true;
    } else {
        self.buffered_ += g_bytes_get_size(bytes);
        self.pieces_.push_back(bytes);
    }
    self.answer_waiting();
    self.pump();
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
    waiting_ = nullptr;
    if (buffered_ == 0 && error_) {
        answer(std::unexpected(*error_));
        return;
    }
    answer(take());
}

BodyReadAhead::Piece BodyReadAhead::take() {
    Piece piece;
    piece.data.reserve(std::min(buffered_, limits_.answer));
    while (!pieces_.empty() && piece.data.size() < limits_.answer) {
        GBytes* front = pieces_.front();
        gsize size = 0;
        const auto* bytes = static_cast<const std::uint8_t*>(g_bytes_get_data(front, &size));
        gsize used = std::min(size, limits_.answer - piece.data.size());
        piece.data.insert(piece.data.end(), bytes, bytes + used);
        pieces_.pop_front();
        if (used < size)
            pieces_.push_front(g_bytes_new_from_bytes(front, used, size - used));
        g_bytes_unref(front);
    }
    buffered_ -= piece.data.size();
    piece.done = ended_ && buffered_ == 0;
    return piece;
}

void BodyReadAhead::cancel() {
    g_cancellable_cancel(cancellable_.get());
    for (GBytes* piece : pieces_)
        g_bytes_unref(piece);
    pieces_.clear();
    buffered_ = 0;
    if (!error_ && !ended_)
        error_ = kCancelled;
    if (waiting_) {
        Answer answer = std::move(waiting_);
        waiting_ = nullptr;
        answer(std::unexpected(*error_));
    }
}

} // namespace velmor::platform
