// The updater's own work, for bench/update:
//   update_bench verify PUBLIC_KEY_B64_FILE SIGNATURE_B64_FILE FILE   -> seconds of the signature check
//   update_bench download URL CA_PEM                                   -> bytes and peak resident growth
#include "platform/minisign.h"
#include "platform/update_http.h"
#include "platform/updater.h"

#include <chrono>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

namespace {

// Binary mode keeps the bytes as they are, which the signature check depends on. A file that
// cannot be opened reads as empty.
std::string read_file(const char* path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// A line of /proc/self/status in KiB ("VmRSS", "VmHWM").
long status_kib(const std::string& key) {
    std::ifstream in("/proc/self/status");
    for (std::string line; std::getline(in, line);) {
        // Matches only at the start of the line, colon included. For "VmRSS:   5120 kB", stol
        // skips the blanks, stops at the unit and gives 5120.
        if (line.rfind(key + ":", 0) == 0) {
            return std::stol(line.substr(key.size() + 1));
        }
    }
    // No line has this key.
    return -1;
}

// Key, signature and file are all in memory before the clock starts, so the printed seconds hold
// the check alone and no disk reads. A failed check prints its error and no time.
int verify(const char* key_file, const char* signature_file, const char* file) {
    auto key = velmor::platform::parse_minisign_public_key(read_file(key_file));
    if (!key) {
        std::fprintf(stderr, "%s\n", key.error().c_str());
        return 1;
    }
    const std::string signature = read_file(signature_file);
    const std::string bytes = read_file(file);
    auto started = std::chrono::steady_clock::now();
    auto verified = velmor::platform::verify_minisign(
        *key, signature, {reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()});
    std::chrono::duration<double> took = std::chrono::steady_clock::now() - started;
    if (!verified) {
        std::fprintf(stderr, "%s\n", verified.error().c_str());
        return 1;
    }
    std::printf("%.6f\n", took.count());
    return 0;
}

int download(const char* url, const char* ca_file) {
    // The baseline must be read before the request, since the growth is measured from here.
    const long before = status_kib("VmRSS");
    auto response = velmor::platform::https_get(
        {url, "application/octet-stream", {velmor::platform::kMaxUpdateBytes}, read_file(ca_file)});
    if (!response || response->status != 200) {
        std::fprintf(stderr, "download failed: %s\n",
                     response ? std::to_string(response->status).c_str() : response.error().c_str());
        return 1;
    }
    // VmHWM is the highest resident size the process has reached, so it still shows a peak that
    // has passed by now. With 20,000 KiB before and a peak of 26,000 KiB, the growth printed is
    // 6,000 * 1024 = 6,144,000 bytes.
    std::printf("%zu %ld\n", response->body.size(), (status_kib("VmHWM") - before) * 1024);
    return 0;
}

} // namespace

// The counts include the program name and the mode, so verify takes three operands and download
// two. Status 2 means wrong usage, 1 a failed operation.
int main(int argc, char** argv) {
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "verify" && argc == 5) {
        return verify(argv[2], argv[3], argv[4]);
    }
    if (mode == "download" && argc == 4) {
        return download(argv[2], argv[3]);
    }
    std::fprintf(stderr, "usage: update_bench verify KEY SIG FILE | download URL CA\n");
    return 2;
}
