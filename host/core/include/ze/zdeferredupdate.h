// Updates that may wait until a batch of changes is made. While an engine builds a tree it writes
// one property after another; a control that lays out its items after each of them would lay
// them out a dozen times. Inside a batch such a client asks to be updated once, when the
// outermost batch of its thread ends; outside one it updates at once, as before.
#pragma once

#include <cstddef>

class ZObject;

class ZDeferredUpdate {
public:
    // Opens a batch for the lifetime of the object; batches nest.
    class Batch {
    public:
        Batch();
        ~Batch();
        Batch(const Batch &) = delete;
        Batch &operator=(const Batch &) = delete;
    };

    // Something that updates itself from the state of its object.
    class Client {
    public:
        virtual void deferredUpdate() = 0;
        // The object a client that makes objects (a view making its rows) updates, so that a
        // tree built inside a batch can bring its own such clients up to date (see
        // updateQueuedSince); null for a client that always waits for the batch's end.
        virtual const ZObject *updatedObject() const { return nullptr; }

    protected:
        Client() = default;
        ~Client(); // a client destroyed while queued is taken off the queue
        Client(const Client &) = delete;
        Client &operator=(const Client &) = delete;

    private:
        friend class ZDeferredUpdate;
        bool queued_ = false;
    };

    // Queues `client` (once) when a batch is open and returns true; false when none is: the
    // caller updates now.
    static bool defer(Client *client);
    static bool inBatch();
    // Where the queue stands now; updateQueuedSince(mark, within) updates at once the clients
    // queued after the mark that `within` accepts (a tree built inside a batch brings itself up
    // to date), while the others wait for the batch's end.
    static size_t queueMark();
    // What these updates queue in turn waits (a tree they build brings itself up to date).
    template <typename Within> static void updateQueuedSince(size_t mark, Within within) {
        Client *client = nullptr;
        for (size_t i = mark, end = queueMark(); i < end && queuedAt(i, &client); ++i)
            if (client && within(client)) updateQueued(i);
    }
    // Whether the clients of an ended batch are being updated now (a batch opened meanwhile only
    // adds to them).
    static bool isUpdating();

private:
    // False past the end of the queue; `client` is null where one went away or ran.
    static bool queuedAt(size_t i, Client **client);
    static void updateQueued(size_t i);
};
