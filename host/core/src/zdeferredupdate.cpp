#include "ze/zdeferredupdate.h"

#include <algorithm>
#include <vector>

namespace {
// Each thread has its own objects and its own batches.
struct BatchState {
    int depth = 0;
    bool running = false;                         // the queue is being worked through
    std::vector<ZDeferredUpdate::Client *> queue; // null where a client went away or ran
};
// Every write and every binding run asks for it: the core is loaded with the program (never
// opened later on its own), so its thread's copy is found at a fixed offset rather than through a
// call per use.
[[gnu::tls_model("initial-exec")]] thread_local BatchState state;
} // namespace

ZDeferredUpdate::Batch::Batch() { ++state.depth; }

ZDeferredUpdate::Batch::~Batch() {
    if (--state.depth > 0 || state.running) return;
    state.running = true;
    // By index: an update may open a batch of its own, whose clients join the end of the queue
    // and run in this loop, or destroy a client still waiting, which leaves a null behind.
    for (size_t i = 0; i < state.queue.size(); ++i)
        if (state.queue[i]) updateQueued(i);
    state.queue.clear();
    state.running = false;
}

bool ZDeferredUpdate::inBatch() { return state.depth > 0; }

size_t ZDeferredUpdate::queueMark() { return state.queue.size(); }

bool ZDeferredUpdate::queuedAt(size_t i, Client **client) {
    if (i >= state.queue.size()) return false;
    *client = state.queue[i];
    return true;
}

void ZDeferredUpdate::updateQueued(size_t i) {
    Client *client = state.queue[i];
    state.queue[i] = nullptr;
    client->queued_ = false;
    client->deferredUpdate();
}
bool ZDeferredUpdate::isUpdating() { return state.running; }

bool ZDeferredUpdate::defer(Client *client) {
    if (state.depth == 0 || !client) return false;
    if (!client->queued_) {
        client->queued_ = true;
        state.queue.push_back(client);
    }
    return true;
}

ZDeferredUpdate::Client::~Client() {
    if (!queued_) return;
    std::replace(state.queue.begin(), state.queue.end(), this, static_cast<Client *>(nullptr));
}
