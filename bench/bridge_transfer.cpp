// The shell's HTTP bridge alone, for bench/files: a file's chunks (zeros) PUT into its upload, or
// GET back, one after another through the bridge's own calls on this process's main loop, with no
// page and no WebKit in the path. Prints the milliseconds the chunks took.
//   bridge_transfer put|get API_BASE CA_PEM ACCESS_TOKEN FILE_ID CHUNKS LAST_CHUNK_BYTES
#include "platform/http_bridge.h"
#include "platform/resources.h"
#include "recorded_answer.h"

#include <chrono>
#include <cstdio>
#include <expected>
#include <filesystem>
#include <fstream>
#include <glib.h>
#include <iterator>
#include <memory>
#include <optional>
#include <string>

namespace {

using namespace velmor::platform;
using velmor::platform::testing::Answer;

// 4 MiB, the length of every chunk but the last. In get mode a chunk of another length counts as a
// failure, so the stored file must have been cut into pieces of this size.
constexpr std::size_t kChunkBytes = 4'194'304;
// No page makes the calls here, so one fixed id goes into each IpcCall as the calling document.
constexpr DocumentId kDocument = 1;

// A file that cannot be opened gives an empty string, not an error.
std::string read_file(const char* path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Makes the bridge's asynchronous commands look synchronous: request blocks until its whole answer
// is in, so requests run strictly one after another. attach must have succeeded before the first
// request.
class BridgeClient {
  public:
    BridgeClient(const std::filesystem::path& cookie_file, std::string ca_pem, std::string base,
                 std::string token)
        : bridge_(HttpBridge::Options{cookie_file, std::move(ca_pem)}), base_(std::move(base)),
          token_(std::move(token)) {
        // Reads the member, since the parameter `base` has been moved from by now. The pattern has
        // a slash after the base, so a path given to request must start with one.
        scope_.allow = {base_ + "/*"};
    }

    bool attach() { return bridge_.attach(resources_).has_value(); }

    // One request through fetch, fetch_send and fetch_read_body: its status and body bytes, or the
    // bridge's error text.
    std::expected<std::pair<int, std::size_t>, std::string> request(const std::string& method,
                                                                    const std::string& path, Bytes body) {
        Json headers = Json::array({Json::array({"Authorization", "Bearer " + token_})});
        if (!body.empty())
            headers.push_back(Json::array({"Content-Type", "application/octet-stream"}));
        // "data" stays null because the body travels beside the JSON, as the call's raw bytes.
        Json config = {{"method", method}, {"url", base_ + path}, {"headers", headers}, {"data", nullptr}};
        auto rid = call("fetch", {{"clientConfig", config}}, std::move(body));
        if (rid->error)
            return std::unexpected(*rid->error);
        // The rid from fetch names the request. The answer to fetch_send carries a rid of its own,
        // and that is the one the body is read with.
        auto head = call("fetch_send", {{"rid", rid->value}});
        if (head->error)
            return std::unexpected(*head->error);
        std::size_t received = 0;
        for (;;) {
            auto chunk = call("fetch_read_body", {{"rid", head->value["rid"]}});
            if (chunk->error)
                return std::unexpected(*chunk->error);
            // Counts the bytes and lets them go with the chunk. The count comes before the test of
            // `done`, so bytes that arrive with the final answer are included.
            received += chunk->data.size();
            if (chunk->done)
                return std::pair{head->value["status"].get<int>(), received};
        }
    }

  private:
    // Hands one command to the bridge and turns the main loop until its reply is in. Errors are
    // left in the Answer for the caller to check.
    std::shared_ptr<Answer> call(const std::string& command, Json args, Bytes body = {}) {
        auto answer = std::make_shared<Answer>();
        IpcCall ipc{"plugin:http|" + command, std::move(args), std::move(body), "main", kDocument, &scope_};
        Reply reply(answer);
        bridge_.handle(command, ipc, reply);
        // TRUE lets each iteration sleep until an event source is ready instead of spinning. If
        // handle has already answered, the loop is skipped.
        while (!answer->answered)
            g_main_context_iteration(nullptr, TRUE);
        return answer;
    }

    // Declared before bridge_, so it is destroyed after the bridge that was attached to it.
    ResourceTable resources_;
    HttpBridge bridge_;
    UrlScope scope_;
    std::string base_;
    std::string token_;
};

// Returns the exit status: 0 once the time is printed, 1 at the first request that fails, with no
// time printed.
int run(bool put, BridgeClient& client, const std::string& file_id, std::size_t chunks,
        std::size_t last_bytes) {
    // Runs before the clock starts, so the cost of a first request stays out of the figure. It
    // also stops the run early when the token is not accepted.
    if (auto warm = client.request("GET", "/v1/accounts/me", {}); !warm || warm->first != 200) {
        std::fprintf(stderr, "the warm-up request failed: %s\n", warm ? "not 200" : warm.error().c_str());
        return 1;
    }
    auto started = std::chrono::steady_clock::now();
    for (std::size_t index = 0; index < chunks; ++index) {
        // With 3 chunks and 100 last bytes, indexes 0 and 1 get 4,194,304 bytes and index 2 gets
        // 100. A single chunk has just the last length.
        std::size_t length = index + 1 < chunks ? kChunkBytes : last_bytes;
        std::string path = "/v1/files/" + file_id + "/chunks/" + std::to_string(index);
        auto answer = put ? client.request("PUT", path, Bytes(length)) : client.request("GET", path, {});
        // An upload must answer 204. A download must answer 200 with exactly the expected length,
        // so a short body is a failure and not a fast result.
        bool fits = answer && (put ? answer->first == 204 : answer->first == 200 && answer->second == length);
        if (!fits) {
            std::fprintf(stderr, "chunk %zu: %s\n", index,
                         answer ? "unexpected answer" : answer.error().c_str());
            return 1;
        }
    }
    std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - started;
    std::printf("%.1f\n", took.count());
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 8 || (std::string(argv[1]) != "put" && std::string(argv[1]) != "get")) {
        std::fprintf(stderr,
                     "usage: %s put|get API_BASE CA_PEM ACCESS_TOKEN FILE_ID CHUNKS LAST_CHUNK_BYTES\n",
                     argv[0]);
        return 2;
    }
    gchar* dir = g_dir_make_tmp("bridge-transfer-XXXXXX", nullptr);
    if (!dir) {
        std::fprintf(stderr, "no temporary directory\n");
        return 1;
    }
    // The directory is new for each run, so no cookies carry over from an earlier one.
    const std::filesystem::path cookies = std::filesystem::path(dir) / "cookies.txt";
    int status = 1;
    {
        // The inner block destroys the client, and the bridge with it, before the directory
        // holding its cookie file is removed.
        BridgeClient client(cookies, read_file(argv[3]), argv[2], argv[4]);
        if (client.attach())
            status =
                run(std::string(argv[1]) == "put", client, argv[5], std::stoul(argv[6]), std::stoul(argv[7]));
        else
            std::fprintf(stderr, "the bridge did not start\n");
    }
    std::filesystem::remove_all(dir);
    g_free(dir);
    return status;
}
