// Updates put off while a batch is open: each client once, when the outermost batch ends.
#include "ze/zdeferredupdate.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {
struct Recorder final : ZDeferredUpdate::Client {
    Recorder(std::vector<std::string> *log, std::string name) : log(log), name(std::move(name)) {}
    void deferredUpdate() override {
        log->push_back(name);
        if (then) then();
    }
    // What a client does where it would update: defer, or update now.
    void changed() {
        if (!ZDeferredUpdate::defer(this)) deferredUpdate();
    }
    std::vector<std::string> *log;
    std::string name;
    std::function<void()> then;
};

TEST(DeferredUpdateTest, OutsideABatchAClientUpdatesAtOnce) {
    std::vector<std::string> log;
    Recorder a(&log, "a");
    EXPECT_FALSE(ZDeferredUpdate::inBatch());
    a.changed();
    a.changed();
    EXPECT_EQ(log, (std::vector<std::string>{"a", "a"}));
}

TEST(DeferredUpdateTest, InsideNestedBatchesEachClientUpdatesOnceAtTheOutermostEnd) {
    std::vector<std::string> log;
    Recorder a(&log, "a"), b(&log, "b");
    {
        ZDeferredUpdate::Batch outer;
        a.changed();
        {
            ZDeferredUpdate::Batch inner;
            b.changed();
            a.changed();
        }
        EXPECT_TRUE(log.empty()) << "an inner batch's end updates nothing";
        b.changed();
        EXPECT_TRUE(ZDeferredUpdate::inBatch());
    }
    EXPECT_EQ(log, (std::vector<std::string>{"a", "b"}));
    EXPECT_FALSE(ZDeferredUpdate::inBatch());
    a.changed(); // and it can be queued again later
    EXPECT_EQ(log.back(), "a");
}

TEST(DeferredUpdateTest, AClientDestroyedWhileQueuedIsNotUpdated) {
    std::vector<std::string> log;
    auto doomed = std::make_unique<Recorder>(&log, "doomed");
    Recorder killer(&log, "killer");
    killer.then = [&] { doomed.reset(); }; // an earlier update destroys a later client
    {
        ZDeferredUpdate::Batch batch;
        auto early = std::make_unique<Recorder>(&log, "early");
        early->changed();
        early.reset(); // destroyed before the batch ends
        killer.changed();
        doomed->changed();
    }
    EXPECT_EQ(log, (std::vector<std::string>{"killer"}));
}

TEST(DeferredUpdateTest, AnUpdateThatOpensABatchHasItsClientsUpdatedInTheSameRun) {
    std::vector<std::string> log;
    Recorder a(&log, "a"), b(&log, "b");
    bool first = true;
    a.then = [&] {
        if (!first) return;
        first = false;
        ZDeferredUpdate::Batch nested; // an update that builds something of its own
        b.changed();
        a.changed(); // a asks again while its own update runs
    };
    {
        ZDeferredUpdate::Batch batch;
        a.changed();
    }
    ASSERT_GE(log.size(), 2u);
    EXPECT_EQ(log[0], "a");
    EXPECT_EQ(log[1], "b");
    EXPECT_EQ(log.size(), 3u) << "a ran again once, for the change it made while it ran";
    EXPECT_FALSE(ZDeferredUpdate::inBatch());
}
} // namespace
