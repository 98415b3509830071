// Objects: weak references, stored and computed properties, observers.
#include "ze/zmetaobject.h"
#include "ze/zobject.h"
#include "ze/zstring.h"
#include "ze/zurl.h"
#include "ze/zvariant.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>

#include <cmath>
#include <map>
#include <string>
#include <vector>

namespace {
TEST(ZObjectTest, WeakReferencesSeeDeletion) {
    auto *parent = new ZObject;
    auto *child = new ZObject(parent);
    ZPointer<ZObject> weakChild(child);
    ZPointer<ZObject> weakParent(parent);
    EXPECT_EQ(parent->children().size(), 1u);
    delete parent; // deletes the child too
    EXPECT_TRUE(weakChild.isNull());
    EXPECT_TRUE(weakParent.isNull());
}

TEST(ZObjectTest, CountBlockOutlivesTheObjectWhileReferenced) {
    auto *object = new ZObject;
    auto *block = ZeSharedPointer::ExternalRefCountData::getAndRef(object);
    EXPECT_EQ(block->strongref.load(), -1);
    EXPECT_EQ(ZeSharedPointer::ExternalRefCountData::getAndRef(object), block);
    ZeSharedPointer::ExternalRefCountData::release(block);
    delete object;
    EXPECT_EQ(block->strongref.load(), 0);
    ZeSharedPointer::ExternalRefCountData::release(block); // the last one frees it (ASan checks)
}

TEST(ZObjectTest, DeclaredPropertiesComputedAndStored) {
    static const ZMetaObject meta(
        ZClassDecl("TestControl", &ZObject::staticMetaObject)
            .property<double>("padding", 0.0)
            .computed<double>("doubled", [](const ZObject *o) { return o->property("padding").value<double>() * 2; },
                              {"padding"})
            .data());
    struct TestControl : ZObject {
        const ZMetaObject *metaObject() const override { return &meta; }
    } control;
    struct Recorder : ZPropertyObserver {
        std::vector<int> seen;
        void propertyChanged(ZObject *, int index) override { seen.push_back(index); }
    } recorder;
    int padding = meta.indexOfProperty("padding"), doubled = meta.indexOfProperty("doubled");
    control.addPropertyObserver(&recorder, -1);
    EXPECT_TRUE(control.setProperty("padding", ZVariant::fromValue(10.0)));
    EXPECT_EQ(control.property("doubled").value<double>(), 20.0);
    EXPECT_EQ(recorder.seen, (std::vector<int>{padding, doubled}));
    EXPECT_FALSE(control.setProperty("doubled", ZVariant::fromValue(1.0))) << "computed properties are read-only";
    EXPECT_FALSE(control.setProperty("padding", ZVariant::fromValue(ZStringLiteral("x")))) << "type mismatch";
    control.removePropertyObserver(&recorder);
}

// The value store against a plain map of what was written, after every step: each index up
// to past the highest written one reads what the map holds, or nothing.
TEST(ZPropertyValuesTest, ReadsWhatWasWrittenAfterEveryStep) {
    struct Step {
        int index;
        int value; // < 0: reset the property
    };
    struct Case {
        const char *name;
        int declaredCount;
        std::vector<Step> steps;
    };
    std::vector<Step> many; // more values than the first blocks hold, over several bit words
    for (int i = 0; i < 200; ++i) many.push_back({(i * 37) % 200, i});
    for (int i = 0; i < 200; i += 3) many.push_back({i, -1});
    for (int i = 0; i < 200; i += 6) many.push_back({i, 1000 + i});
    // A class declaring more properties than the packed values serve, written in each order the
    // engine or an application may use, with resets and writes again.
    constexpr int kLarge = 1000;
    std::vector<Step> descending, ascending, scattered;
    for (int i = 0; i < kLarge; ++i) {
        descending.push_back({kLarge - 1 - i, i});
        ascending.push_back({i, i});
        scattered.push_back({(i * 389) % kLarge, i}); // 389 and 1000 are coprime: each index once
    }
    for (std::vector<Step> *steps : {&descending, &ascending, &scattered}) {
        for (int i = 0; i < kLarge; i += 7) steps->push_back({(i * 13) % kLarge, -1});
        for (int i = 0; i < kLarge; i += 14) steps->push_back({(i * 13) % kLarge, 5000 + i});
        steps->push_back({kLarge + 700, 1}); // beyond the declared count
    }
    const Case cases[] = {
        {"out of order", 10, {{7, 1}, {2, 2}, {9, 3}, {0, 4}, {5, 5}}},
        {"overwrite", 10, {{3, 1}, {1, 2}, {3, 3}, {1, 4}}},
        {"reset first, middle, last and unwritten", 10, {{1, 1}, {4, 2}, {8, 3}, {4, -1}, {1, -1}, {6, -1}, {8, -1}, {4, 5}}},
        {"highest index beyond the declared count", 3, {{2, 1}, {130, 2}, {64, 3}, {63, 4}, {0, 5}}},
        {"no declared count", 0, {{700, 1}, {5, 2}}},
        {"many properties", 200, many},
        {"many declared, written descending", kLarge, descending},
        {"many declared, written ascending", kLarge, ascending},
        {"many declared, written scattered", kLarge, scattered},
        {"packed values spread out by a high index", 10, {{3, 1}, {70, 2}, {5, 3}, {70, -1}, {900, 4}, {64, 5}, {3, -1}, {2100, 6}, {0, 7}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ZPropertyValues store;
        std::map<int, ZString> expected;
        for (const Step &step : c.steps) {
            if (step.value < 0) {
                EXPECT_EQ(store.reset(step.index), expected.erase(step.index) == 1);
            } else {
                // Strings live on the heap: a value moved wrongly shows under the sanitizers.
                const ZString text = ZString::fromUtf8("value " + std::to_string(step.value) + " of a long enough string");
                store.set(step.index, ZVariant::fromValue(text), c.declaredCount);
                expected[step.index] = text;
            }
            ASSERT_EQ(store.size(), expected.size());
            const int highest = expected.empty() ? 0 : expected.rbegin()->first;
            for (int i = -1; i <= highest + 65; ++i) {
                auto it = expected.find(i);
                const ZVariant *v = store.find(i);
                ASSERT_EQ(store.isWritten(i), it != expected.end()) << "index " << i;
                ASSERT_EQ(v != nullptr, it != expected.end()) << "index " << i;
                if (v) {
                    EXPECT_EQ(v->value<ZString>(), it->second) << "index " << i;
                }
            }
        }
    }
    ZPropertyValues store;
    store.set(-1, ZVariant::fromValue(1));
    EXPECT_EQ(store.size(), 0u) << "a negative index is not stored";
    EXPECT_FALSE(store.reset(-1));
}

// An object reads a stored property's default until it is written, and again once it is reset.
TEST(ZObjectTest, StoredPropertiesReadTheirDefaultUnlessWritten) {
    static const ZMetaObject meta(
        ZClassDecl("TestStore", &ZObject::staticMetaObject).property<int>("first", 11).property<int>("second", 22).data());
    struct TestStore : ZObject {
        const ZMetaObject *metaObject() const override { return &meta; }
    } object;
    const int first = meta.indexOfProperty("first"), second = meta.indexOfProperty("second");
    EXPECT_EQ(object.stored<int>(first), 11);
    EXPECT_FALSE(object.isPropertyWritten(first));
    EXPECT_TRUE(object.setProperty("second", ZVariant::fromValue(2)));
    EXPECT_EQ(object.property("first").value<int>(), 11);
    EXPECT_EQ(object.property("second").value<int>(), 2);
    EXPECT_TRUE(object.isPropertyWritten(second));
    object.resetProperty(second);
    EXPECT_FALSE(object.isPropertyWritten(second));
    EXPECT_EQ(object.property("second").value<int>(), 22);
    EXPECT_FALSE(object.storedValue(second + 5).isValid()) << "an undeclared property has no default";
}

// A model with one property, "count", for the notification tests.
struct TestModel : ZObject {
    const ZMetaObject *metaObject() const override {
        static const ZMetaObject meta(ZClassDecl("TestModel", &ZObject::staticMetaObject).property<int>("count", 0).data());
        return &meta;
    }
};

TEST(ZObjectTest, AnObserverDestroyedDuringANotificationIsNotTold) {
    TestModel model;
    struct Watcher : ZPropertyObserver {
        ZObject *watched = nullptr;
        int *told = nullptr;
        ~Watcher() override { watched->removePropertyObserver(this); }
        void propertyChanged(ZObject *, int) override { ++*told; }
    };
    // The first observer drops the second (a view deleting its delegates when the model changes).
    struct Dropper : ZPropertyObserver {
        std::unique_ptr<Watcher> victim;
        void propertyChanged(ZObject *, int) override { victim.reset(); }
    } dropper;
    int told = 0;
    dropper.victim = std::make_unique<Watcher>();
    dropper.victim->watched = &model;
    dropper.victim->told = &told;
    model.addPropertyObserver(&dropper, -1);
    model.addPropertyObserver(dropper.victim.get(), -1);
    EXPECT_TRUE(model.setProperty("count", ZVariant::fromValue(3)));
    EXPECT_EQ(dropper.victim, nullptr);
    EXPECT_EQ(told, 0);
    // Observers still registered are told as before.
    Watcher other;
    other.watched = &model;
    other.told = &told;
    model.addPropertyObserver(&other, -1);
    EXPECT_TRUE(model.setProperty("count", ZVariant::fromValue(4)));
    EXPECT_EQ(told, 1);
    model.removePropertyObserver(&dropper);
}

// An observer removed during a notification is not told, even when a new observer, registered
// meanwhile, lives at its address (a view that drops its delegates and makes new ones); in a short
// list and in a long (indexed) one alike.
TEST(ZObjectTest, ANewObserverAtARemovedOnesAddressIsNotToldOfTheOngoingChange) {
    struct Counter : ZPropertyObserver {
        int told = 0;
        void propertyChanged(ZObject *, int) override { ++told; }
    };
    for (const size_t others : {0, 100}) {
        SCOPED_TRACE(others);
        TestModel model;
        alignas(Counter) unsigned char storage[sizeof(Counter)];
        Counter *old = new (storage) Counter;
        struct Replacer : ZPropertyObserver {
            TestModel *model = nullptr;
            unsigned char *storage = nullptr;
            Counter *made = nullptr;
            void propertyChanged(ZObject *, int) override {
                if (made) return;
                auto *old = reinterpret_cast<Counter *>(storage);
                model->removePropertyObserver(old);
                old->~Counter();
                made = new (storage) Counter; // the same address
                model->addPropertyObserver(made, -1);
            }
        } replacer;
        replacer.model = &model;
        replacer.storage = storage;
        std::vector<Counter> before(others), after(others);
        for (Counter &c : before) model.addPropertyObserver(&c, -1);
        model.addPropertyObserver(&replacer, -1);
        model.addPropertyObserver(old, -1);
        for (Counter &c : after) model.addPropertyObserver(&c, -1);
        ASSERT_TRUE(model.setProperty("count", ZVariant::fromValue(1)));
        ASSERT_EQ(static_cast<void *>(replacer.made), static_cast<void *>(storage));
        EXPECT_EQ(replacer.made->told, 0) << "it came after the change";
        for (const auto *list : {&before, &after})
            for (const Counter &c : *list) EXPECT_EQ(c.told, 1);
        ASSERT_TRUE(model.setProperty("count", ZVariant::fromValue(2)));
        EXPECT_EQ(replacer.made->told, 1) << "and hears the next one";
        for (Counter &c : before) model.removePropertyObserver(&c);
        for (Counter &c : after) model.removePropertyObserver(&c);
        model.removePropertyObserver(&replacer);
        model.removePropertyObserver(replacer.made);
        replacer.made->~Counter();
    }
}

// Adding an (observer, property) pair that is there already changes nothing, however long the
// list (a long one is searched through a set), also after observers have left.
TEST(ZObjectTest, AnObserverAddedTwiceIsToldOnceInLongLists) {
    TestModel model;
    struct Counter : ZPropertyObserver {
        int told = 0;
        void propertyChanged(ZObject *, int) override { ++told; }
    };
    std::vector<Counter> many(100);
    for (Counter &c : many) model.addPropertyObserver(&c, -1);
    for (Counter &c : many) model.addPropertyObserver(&c, -1); // again: no second entry
    ASSERT_TRUE(model.setProperty("count", ZVariant::fromValue(1)));
    for (const Counter &c : many) EXPECT_EQ(c.told, 1);
    model.removePropertyObserver(&many[0]);
    model.addPropertyObserver(&many[1], -1); // still there: no second entry
    model.addPropertyObserver(&many[0], -1); // back, once
    ASSERT_TRUE(model.setProperty("count", ZVariant::fromValue(2)));
    for (const Counter &c : many) EXPECT_EQ(c.told, 2);
    for (Counter &c : many) model.removePropertyObserver(&c);
}

// Short and long observer lists behave alike (a long one is indexed, its removed observers left
// as gaps until it is compacted): observers are told in the order they came, only of what they
// follow, never after they left, also when they leave while a change is being told.
TEST(ZObjectTest, ShortAndLongObserverListsTellTheSameObserversInTheSameOrder) {
    static const ZMetaObject meta(
        ZClassDecl("TestPair", &ZObject::staticMetaObject).property<int>("count", 0).property<int>("other", 0).data());
    struct TestPair : ZObject {
        const ZMetaObject *metaObject() const override { return &meta; }
    };
    struct Recorder : ZPropertyObserver {
        std::vector<int> *told = nullptr;
        int id = 0;
        std::function<void()> onTold;
        void propertyChanged(ZObject *, int) override {
            told->push_back(id);
            if (onTold) onTold();
        }
    };
    for (int n : {8, 100}) {
        SCOPED_TRACE(n);
        TestPair model;
        const int other = meta.indexOfProperty("other");
        std::vector<int> told;
        std::vector<Recorder> all(static_cast<size_t>(n));
        for (int i = 0; i < n; ++i) {
            all[size_t(i)].told = &told;
            all[size_t(i)].id = i;
            // Every third follows "other" only; the rest every property.
            model.addPropertyObserver(&all[size_t(i)], i % 3 == 2 ? other : -1);
        }
        auto expected = [&](auto keep) {
            std::vector<int> ids;
            for (int i = 0; i < n; ++i)
                if (keep(i)) ids.push_back(i);
            return ids;
        };
        ASSERT_TRUE(model.setProperty("count", ZVariant::fromValue(1)));
        EXPECT_EQ(told, expected([](int i) { return i % 3 != 2; }));
        told.clear();
        ASSERT_TRUE(model.setProperty("other", ZVariant::fromValue(1)));
        EXPECT_EQ(told, expected([](int) { return true; }));
        // Most leave (a long list compacts); the rest keep their order.
        for (int i = 0; i < n; ++i)
            if (i % 4 != 0) model.removePropertyObserver(&all[size_t(i)]);
        told.clear();
        ASSERT_TRUE(model.setProperty("other", ZVariant::fromValue(2)));
        EXPECT_EQ(told, expected([](int i) { return i % 4 == 0; }));
        // The first drops the last while being told, and adds one that came too late.
        Recorder late;
        late.told = &told;
        late.id = -1;
        all[0].onTold = [&] {
            model.removePropertyObserver(&all[size_t(n - 4)]);
            model.addPropertyObserver(&late, -1);
        };
        told.clear();
        ASSERT_TRUE(model.setProperty("count", ZVariant::fromValue(2)));
        EXPECT_EQ(told, expected([n](int i) { return i % 4 == 0 && i % 3 != 2 && i != n - 4; }));
        all[0].onTold = nullptr;
        told.clear();
        ASSERT_TRUE(model.setProperty("count", ZVariant::fromValue(3)));
        std::vector<int> after = expected([n](int i) { return i % 4 == 0 && i % 3 != 2 && i != n - 4; });
        after.push_back(-1);
        EXPECT_EQ(told, after);
        for (Recorder &r : all) model.removePropertyObserver(&r);
        model.removePropertyObserver(&late);
    }
}

// An object-pointer property written through writeProperty never hands a freed object on: once
// the object is gone it reads null and says so; when the object goes with a tree (a sibling of
// the property's owner), the announcement waits until the tree is gone.
TEST(ZObjectTest, AnObjectPointerPropertyReadsNullOnceItsObjectIsGone) {
    static const ZMetaObject meta(ZClassDecl("TestHolder", &ZObject::staticMetaObject)
                                      .property<ZObject *>("target", nullptr)
                                      .property<ZObject *>("other", nullptr)
                                      .data());
    struct TestHolder : ZObject {
        using ZObject::ZObject;
        const ZMetaObject *metaObject() const override { return &meta; }
    };
    struct Recorder : ZPropertyObserver {
        const ZObject *holder = nullptr;
        std::vector<std::pair<int, ZObject *>> seen; // the index and what it read when told
        void propertyChanged(ZObject *o, int index) override {
            seen.emplace_back(index, o->property(meta.property(index)->name).value<ZObject *>());
        }
    };
    const int target = meta.indexOfProperty("target"), other = meta.indexOfProperty("other");
    auto pointer = [](ZObject *o) { return ZVariant::fromValue<ZObject *>(o); };

    TestHolder holder;
    Recorder recorder;
    holder.addPropertyObserver(&recorder, -1);
    auto *a = new ZObject, *b = new ZObject;
    ASSERT_TRUE(holder.writeProperty(target, pointer(a)));
    ASSERT_TRUE(holder.writeProperty(other, pointer(a))); // two properties, one object
    ASSERT_TRUE(holder.writeProperty(target, pointer(b))); // replaced: b is watched, a still for `other`
    recorder.seen.clear();
    delete a;
    EXPECT_EQ(holder.property("other").value<ZObject *>(), nullptr);
    EXPECT_EQ(holder.property("target").value<ZObject *>(), b);
    EXPECT_EQ(recorder.seen, (std::vector<std::pair<int, ZObject *>>{{other, nullptr}}));
    holder.resetProperty(target); // no longer points at b: its going changes nothing here
    recorder.seen.clear();
    delete b;
    EXPECT_TRUE(recorder.seen.empty());

    // The object goes with its parent's tree: null at once, announced after the tree.
    // A witness in the same tree, deleted after the pointed-at object (children go newest
    // first), sees whether the holder was told while the tree was still going.
    struct TreeWitness : ZPropertyObserver {
        const std::vector<std::pair<int, ZObject *>> *seen = nullptr;
        size_t seenWhileTreeWent = 99;
        void propertyChanged(ZObject *, int) override {}
        void objectDestroyed(ZObject *) override { seenWhileTreeWent = seen->size(); }
    } witness;
    auto *tree = new ZObject;
    auto *olderChild = new ZObject(tree);
    auto *inTree = new ZObject(tree);
    ASSERT_TRUE(holder.writeProperty(target, pointer(inTree)));
    recorder.seen.clear();
    witness.seen = &recorder.seen;
    olderChild->addPropertyObserver(&witness, -1);
    delete tree;
    EXPECT_EQ(holder.property("target").value<ZObject *>(), nullptr);
    EXPECT_EQ(recorder.seen, (std::vector<std::pair<int, ZObject *>>{{target, nullptr}}));
    EXPECT_EQ(witness.seenWhileTreeWent, 0u);

    // A holder that goes first leaves nothing behind in what it watched (ASan checks).
    auto *survivor = new ZObject;
    {
        TestHolder shortLived;
        ASSERT_TRUE(shortLived.writeProperty(target, pointer(survivor)));
    }
    delete survivor;
    holder.removePropertyObserver(&recorder);
}

} // namespace
