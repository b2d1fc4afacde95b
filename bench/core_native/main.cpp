// Times the Device's group operations natively and prints one JSON object: operation name to
// microseconds per call (the median of the timed calls).
#include "device/device.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <vector>

using namespace tw;
using Clock = std::chrono::steady_clock;

namespace {

Bytes text(std::string_view value) {
    return Bytes(value.begin(), value.end());
}

// Puts the index into the first two bytes, high byte first: 1000 gives 0x03 0xE8 and then 14
// zeros. Indexes from 0 to 65535 give distinct ids.
Bytes group_id(int index) {
    Bytes id(16, 0);
    id[0] = static_cast<std::uint8_t>(index >> 8);
    id[1] = static_cast<std::uint8_t>(index);
    return id;
}

// Unwraps a result by moving its value out, or ends the program with status 1, so a failed step
// can't end up as a figure.
template <class T> T must(Result<T> result) {
    if (!result) {
        std::fprintf(stderr, "bench step failed: %s\n", result.error().message.c_str());
        std::exit(1);
    }
    return std::move(*result);
}

void must(Result<void> result) {
    if (!result) {
        std::fprintf(stderr, "bench step failed: %s\n", result.error().message.c_str());
        std::exit(1);
    }
}

// One key package of each of `count` new devices, named prefix0, prefix1, ...
std::vector<Bytes> member_key_packages(std::string_view prefix, int count) {
    // Each device is dropped as soon as its package is made. These members are only ever added and
    // never process anything themselves.
    std::vector<Bytes> packages;
    for (int i = 0; i < count; ++i)
        packages.push_back(
            must(must(device::Device::create(text(std::string(prefix) + std::to_string(i)))).key_packages(1))
                .front());
    return packages;
}

// Runs `setup` untimed and `timed` timed until both a minimum count and a minimum time are reached,
// after the same warm-up as the module's figures get: at least one call and 100 ms. Returns the median
// call: on a shared machine a call now and then waits for a core, which would swing a mean.
double time_us(
    const std::function<void()>& timed, const std::function<void()>& setup = [] {}, int minimum_calls = 5) {
    // `now == started` lets the first pass in whatever the clock says. Setup time counts towards
    // the 100 ms here, unlike in the measured loop below.
    for (auto started = Clock::now(), now = started;
         now == started || now - started < std::chrono::milliseconds(100); now = Clock::now()) {
        setup();
        timed();
    }
    std::vector<double> calls;
    Clock::duration total{};
    // Only timed work adds to `total`, so a slow setup lengthens the run without reducing the
    // number of samples. A 1 ms call is sampled about 300 times, a 200 ms call 5 times.
    while (calls.size() < static_cast<std::size_t>(minimum_calls) || total < std::chrono::milliseconds(300)) {
        setup();
        auto start = Clock::now();
        timed();
        auto took = Clock::now() - start;
        total += took;
        calls.push_back(std::chrono::duration<double, std::micro>(took).count());
    }
    std::sort(calls.begin(), calls.end());
    const std::size_t middle = calls.size() / 2;
    // An even count takes the mean of the two middle calls: with 6 calls, those at indexes 2 and 3
    // after sorting.
    return calls.size() % 2 == 1 ? calls[middle] : (calls[middle - 1] + calls[middle]) / 2;
}

} // namespace

int main() {
    std::vector<std::pair<std::string, double>> figures;

    device::Device alice = must(device::Device::create(text("alice")));
    device::Device bob = must(device::Device::create(text("bob")));
    std::vector<Bytes> packages = must(bob.key_packages(100));
    const std::vector<Bytes> hundred = member_key_packages("m", 100);

    // Rises with each call, warm-up included, so that each timed creation uses a new id, well away
    // from the ids 0 and 1 used below.
    int next = 1000;
    figures.emplace_back("createGroup", time_us([&] { must(alice.create_group(group_id(next++))); }));

    const Bytes group = group_id(0);
    must(alice.create_group(group));
    // Nothing is merged in this loop, so each addition starts from Alice alone and the same
    // packages can be used again. The setup also runs before the first addition, so discarding
    // must succeed with no commit pending.
    for (std::size_t count : {1u, 10u, 100u}) {
        std::span<const Bytes> adds(hundred.data(), count);
        figures.emplace_back("addMembers " + std::to_string(count),
                             time_us([&] { must(alice.add_members(group, adds)); },
                                     [&] { must(alice.discard_pending_commit(group)); }));
    }

    // The last timed addition left its commit pending; clear it, as this group is used again for
    // the messages.
    must(alice.discard_pending_commit(group));

    // The cost with the tree: 100 additions to a group of 100, and their commit processed by a member.
    const Bytes large = group_id(1);
    device::Device carol = must(device::Device::create(text("carol")));
    must(alice.create_group(large));
    // 98 packages and Carol's make 99 additions, which with Alice give a group of 100.
    std::vector<Bytes> first(hundred.begin(), hundred.begin() + 98);
    first.push_back(must(carol.key_packages(1)).front());
    // Carol enters through the welcome and Alice merges the same commit, which leaves both in the
    // same epoch. Without that, Carol could not process Alice's next commit.
    must(carol.join(must(alice.add_members(large, first)).welcome));
    must(alice.merge_pending_commit(large));
    const std::vector<Bytes> second = member_key_packages("n", 100);
    figures.emplace_back("addMembers 100 to a group of 100",
                         time_us([&] { must(alice.add_members(large, second)); },
                                 [&] { must(alice.discard_pending_commit(large)); }));
    must(alice.discard_pending_commit(large));
    // Made once more outside the clock, to keep its bytes. It is never merged, since only the
    // receiving side is measured from here on.
    const Bytes commit = must(alice.add_members(large, second)).commit;
    // Taken before Carol has seen the commit. Processing moves a member on to the next epoch,
    // where the same commit no longer applies, so each timed call gets a member freshly restored
    // from these bytes.
    const Bytes member_state = carol.export_state();
    std::optional<device::Device> member;
    figures.emplace_back("process that commit, by a member",
                         time_us([&] { must(member->process(commit)); },
                                 [&] { member = must(device::Device::restore(member_state)); }));

    auto added = must(alice.add_members(group, std::span<const Bytes>(packages.data(), 1)));
    must(alice.merge_pending_commit(group));
    must(bob.join(added.welcome));
    const Bytes kib(1024, 'x');
    // Keeps what the encryption timing produces, warm-up included, as input for the next figure.
    std::vector<Bytes> messages;
    figures.emplace_back("encrypt 1 KiB",
                         time_us([&] { messages.push_back(must(alice.encrypt(group, kib))); }));
    // Carries on from warm-up into the timed calls, so that Bob gets each message once and in
    // order. When the stored messages run out, the call encrypts another first.
    std::size_t read = 0;
    figures.emplace_back("process 1 KiB", time_us([&] {
                             if (read == messages.size())
                                 messages.push_back(must(alice.encrypt(group, kib)));
                             must(bob.process(messages[read++]));
                         }));

    // A separate device, so the state measured holds these 50 groups and none of those Alice has
    // gathered.
    device::Device holder = must(device::Device::create(text("holder")));
    for (int i = 0; i < 50; ++i)
        must(holder.create_group(group_id(5000 + i)));
    const Bytes state = holder.export_state();
    figures.emplace_back("restore + exportState, 50 groups",
                         time_us([&] { must(device::Device::restore(state)).export_state(); }));

    // The names are printed without escaping, so a figure's name must not contain a quote or a
    // backslash.
    std::printf("{");
    for (std::size_t i = 0; i < figures.size(); ++i)
        std::printf("%s\"%s\": %.3f", i == 0 ? "" : ", ", figures[i].first.c_str(), figures[i].second);
    std::printf("}\n");
}
