// Updates that may wait until a batch of changes is made. While an engine builds a tree it writes
// one property after another; a control that lays out its items after each of them would lay
// them out a dozen times. Inside a batch such a client asks to be updated once, when the
// outermost batch of its thread ends; outside one it updates at once, as before.
#pragma once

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
    // Whether the clients of an ended batch are being updated now (a batch opened meanwhile only
    // adds to them).
    static bool isUpdating();
};
