// The core object model's contracts that the plugin and the engine rely on.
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
TEST(ZStringTest, LiteralsReferToStaticDataAndCopiesShareIt) {
    ZString a = ZStringLiteral("Ostel");
    EXPECT_FALSE(a.isShared());
    EXPECT_EQ(a.size(), 5);
    ZString b = a;
    EXPECT_EQ(b.data(), a.data());
    ZString c = ZString::fromUtf8("Ostel");
    EXPECT_TRUE(c.isShared());
    EXPECT_EQ(a, c);
    EXPECT_TRUE(ZString().isNull());
    EXPECT_FALSE(ZStringLiteral("").isNull());
    EXPECT_TRUE(ZStringLiteral("").isEmpty());
}

TEST(ZStringTest, Utf8RoundTripAndInvalidInput) {
    struct Row {
        std::string utf8;
        std::u16string utf16;
    } rows[] = {
        {"abc", u"abc"},
        {"\xC3\xA9", u"\u00E9"},
        {"\xF0\x9F\x98\x80", u"\U0001F600"},
        {"\xC0\xAF", u"\uFFFD\uFFFD"},  // overlong
        {"\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"}, // surrogate
        {"a\xE2\x82", u"a\uFFFD\uFFFD"},  // truncated
    };
    for (const Row &row : rows) EXPECT_EQ(ZString::fromUtf8(row.utf8).view(), row.utf16) << row.utf8;
    EXPECT_EQ(ZString::fromUtf8("\xF0\x9F\x98\x80 x").toUtf8(), "\xF0\x9F\x98\x80 x");
}

TEST(ZStringTest, InsertAndStartsWith) {
    ZString s = ZStringLiteral("ze/imports");
    s.insert(0, ZStringLiteral("/"));
    EXPECT_EQ(s.toUtf8(), "/ze/imports");
    EXPECT_TRUE(s.startsWith(u"/ze"));
    EXPECT_FALSE(s.startsWith(u"/zf"));
    EXPECT_EQ(ZStringLiteral("imports").insert(99, ZStringLiteral("/")).toUtf8(), "imports/");
}

TEST(ZStringTest, HashDependsOnTextAndSeed) {
    EXPECT_EQ(zHash(ZStringLiteral("Button.dek"), 7), zHash(ZString::fromUtf8("Button.dek"), 7));
    EXPECT_NE(zHash(ZStringLiteral("Button.dek"), 7), zHash(ZStringLiteral("Button.dek"), 8));
    EXPECT_NE(zHash(ZStringLiteral("Button.dek"), 7), zHash(ZStringLiteral("Button.del"), 7));
}

TEST(ZUrlTest, SchemeAndDecodedPath) {
    struct Row {
        const char *url;
        const char *scheme;
        const char *path;
    } rows[] = {
        {"zrc:/ze/a.dek", "zrc", "/ze/a.dek"},
        {"zrc:ze/a.dek", "zrc", "ze/a.dek"},
        {"zrc:///ze/a.dek", "zrc", "/ze/a.dek"},
        {"file:/tmp/x", "file", "/tmp/x"},
        {"zrc:/ze/B%75tton.dek", "zrc", "/ze/Button.dek"},
        {"zrc:/ze/%e2%82%ac", "zrc", "/ze/\xE2\x82\xAC"},
        {"zrc:/ze/%zz", "zrc", "/ze/%zz"},
        {"zrc:/ze/%4", "zrc", "/ze/%4"},
        {"zrc:/ze/a.dek?x#y", "zrc", "/ze/a.dek"},
        {"/plain/path", "", "/plain/path"},
        {"1zrc:/x", "", "1zrc:/x"},
    };
    for (const Row &row : rows) {
        ZUrl url = ZUrl::fromUtf8(row.url);
        EXPECT_EQ(url.scheme().toUtf8(), row.scheme) << row.url;
        EXPECT_EQ(url.path().toUtf8(), row.path) << row.url;
    }
}

TEST(ZDirTest, CleanPath) {
    struct Row {
        const char *in;
        const char *out;
    } rows[] = {
        {"/a//b/./c", "/a/b/c"}, {"/a/b/../c", "/a/c"}, {"/../a", "/a"}, {"a/../../b", "../b"},
        {"/", "/"},              {"", ""},              {"./", "."},     {"/a/b/", "/a/b"},
    };
    for (const Row &row : rows) EXPECT_EQ(ZDir::cleanPath(ZString::fromUtf8(row.in)).toUtf8(), row.out) << row.in;
}

// Paths that need no cleaning come back as the same string (no copy); the others are rebuilt,
// and a path that only looks clean at a glance ("a/.", "..", trailing "/") is not taken as clean.
TEST(ZDirTest, CleanPathHandsBackCleanPathsUnchangedAndRebuildsTheRest) {
    struct Row {
        const char *in;
        const char *out;
        bool same; // the very string handed in
    } rows[] = {
        {"/ze/Button.dek", "/ze/Button.dek", true},
        {"Button.dek", "Button.dek", true},
        {"/", "/", true},
        {"a/b.c/d..e/.f", "a/b.c/d..e/.f", true}, // dots inside names are not segments
        {".", ".", false},
        {"..", "..", false},
        {"a/.", "a", false},
        {"a/..", ".", false},
        {"/a/b/", "/a/b", false},
        {"//a", "/a", false},
        {"/a/./b", "/a/b", false},
        {"../../a", "../../a", false},
    };
    for (const Row &row : rows) {
        ZString in = ZString::fromUtf8(row.in);
        ZString out = ZDir::cleanPath(in);
        EXPECT_EQ(out.toUtf8(), row.out) << row.in;
        if (row.same) {
            EXPECT_EQ(out.data(), in.data()) << row.in << " was copied";
        }
        // Cleaning is idempotent: a cleaned path is clean.
        EXPECT_EQ(ZDir::cleanPath(out).toUtf8(), row.out) << row.in;
    }
}

// The decoded path of a URL without escapes is its stored path itself; an escaped one is decoded
// (including escapes of '/', '.' and '%'), and the encoded form stays as written.
TEST(ZUrlTest, DecodedPathIsSharedWithoutEscapesAndDecodedWithThem) {
    struct Row {
        const char *url;
        const char *decoded;
        const char *encoded;
    } rows[] = {
        {"zrc:/ze/Button.dek", "/ze/Button.dek", "/ze/Button.dek"},
        {"zrc:/ze/a%2Fb.dek", "/ze/a/b.dek", "/ze/a%2Fb.dek"},
        {"zrc:/ze/%2e%2e/x", "/ze/../x", "/ze/%2e%2e/x"},
        {"zrc:/ze/100%25", "/ze/100%", "/ze/100%25"},
        {"zrc:/ze/%41", "/ze/A", "/ze/%41"},
        {"zrc:/ze/%", "/ze/%", "/ze/%"},
        {"zrc:/ze/%4", "/ze/%4", "/ze/%4"},
    };
    for (const Row &row : rows) {
        ZUrl url = ZUrl::fromUtf8(row.url);
        EXPECT_EQ(url.path().toUtf8(), row.decoded) << row.url;
        EXPECT_EQ(url.path(ZUrl::FullyEncoded).toUtf8(), row.encoded) << row.url;
    }
    ZUrl plain = ZUrl::fromUtf8("zrc:/ze/Button.dek");
    EXPECT_EQ(plain.path().data(), plain.path(ZUrl::FullyEncoded).data()) << "an unescaped path was copied";
}

// A change is announced for the property, then for everything computed from it, breadth first and
// each once, even where two paths lead to the same property or the declarations form a cycle.
TEST(ZMetaObjectTest, PropertyAndDependentsListsTransitiveDependentsOnceInOrder) {
    auto zero = [](const ZObject *) { return 0.0; };
    static const ZMetaObject base(ZClassDecl("DepBase", &ZObject::staticMetaObject)
                                      .property<double>("a", 0.0)
                                      .computed<double>("b", zero, {"a"})
                                      .data());
    static const ZMetaObject derived(ZClassDecl("DepDerived", &base)
                                         .computed<double>("d", zero, {"b", "c"}) // reached through b first
                                         .computed<double>("c", zero, {"a"})
                                         .computed<double>("e", zero, {"d"})
                                         .computed<double>("f", zero, {"g"}) // f and g depend on each other
                                         .computed<double>("g", zero, {"f", "e"})
                                         .property<double>("alone", 0.0)
                                         .data());
    auto names = [&](const std::vector<int> &indexes) {
        std::string s;
        for (int i : indexes) s += std::string(derived.property(i)->name) + " ";
        return s;
    };
    auto of = [&](const char *name) { return derived.propertyAndDependents(derived.indexOfProperty(name)); };
    EXPECT_EQ(names(of("a")), "a b c d e g f ");
    EXPECT_EQ(names(of("c")), "c d e g f ");
    EXPECT_EQ(names(of("f")), "f g ");
    EXPECT_EQ(names(of("alone")), "alone ");
    EXPECT_EQ(names(of("a")), "a b c d e g f ") << "the list is worked out once and stays the same";
    // The base class sees only its own declarations.
    EXPECT_EQ(base.propertyAndDependents(base.indexOfProperty("a")).size(), 2u);
    EXPECT_TRUE(derived.propertyAndDependents(-1).empty());
    EXPECT_TRUE(derived.propertyAndDependents(derived.propertyCount()).empty());
}

// One property per name: a derived class that computes a base property keeps the base's index, so
// a reader by index, by name or through a dependency sees the same property; declaring a name twice
// is refused.
TEST(ZMetaObjectTest, OverrideKeepsTheBasePropertyAndItsDependents) {
    static const ZMetaObject base(ZClassDecl("OvBase", &ZObject::staticMetaObject)
                                      .property<double>("size", 0.0)
                                      .property<double>("twice", 0.0)
                                      .property<ZVariant>("from", ZVariant())
                                      .data());
    static const ZMetaObject derived(
        ZClassDecl("OvDerived", &base)
            .property<double>("text", 3.0)
            .overrideComputed<double>("size", [](const ZObject *o) { return o->property("text").value<double>() * 10; },
                                      {"text"})
            .overrideDefault<double>("from", 1.5) // a var narrowed to a number
            .data());
    struct Derived : ZObject {
        const ZMetaObject *metaObject() const override { return &derived; }
    } object;
    EXPECT_EQ(derived.propertyCount(), base.propertyCount() + 1) << "the override adds no property";
    const int size = base.indexOfProperty("size");
    EXPECT_EQ(derived.indexOfProperty("size"), size);
    EXPECT_EQ(derived.property(size)->getter != nullptr, true) << "the derived computation is the one read";
    EXPECT_EQ(base.property(size)->getter, nullptr) << "the base keeps its own";
    EXPECT_EQ(object.readProperty(size).value<double>(), 30.0);
    EXPECT_EQ(object.property("from").value<double>(), 1.5);
    EXPECT_EQ(derived.propertyOwner(size), &base) << "the base still declares it";

    std::vector<int> changed = derived.propertyAndDependents(derived.indexOfProperty("text"));
    EXPECT_EQ(changed, (std::vector<int>{derived.indexOfProperty("text"), size}));
}

TEST(ZMetaObjectDeathTest, ASecondPropertyOfANameIsRefused) {
    static const ZMetaObject base(ZClassDecl("DupBase", &ZObject::staticMetaObject).property<double>("width", 0.0).data());
    EXPECT_DEATH(ZClassDecl("DupOwn", &ZObject::staticMetaObject).property<double>("a", 0.0).property<int>("a", 0),
                 "declares a second property named \"a\"");
    EXPECT_DEATH(
        {
            ZMetaObject m(ZClassDecl("DupDerived", &base).property<double>("width", 1.0).data());
            m.indexOfProperty("width");
        },
        "DupDerived declares again .*\"width\"");
    EXPECT_DEATH(
        {
            ZMetaObject m(ZClassDecl("DupNothing", &base).overrideDefault<double>("height", 1.0).data());
            m.indexOfProperty("height");
        },
        "overrides a property no base declares");
    EXPECT_DEATH(
        {
            ZMetaObject m(ZClassDecl("DupType", &base).overrideDefault<int>("width", 1).data());
            m.indexOfProperty("width");
        },
        "overrides with another type");
}

TEST(ZMetaTypeTest, BuiltinsByNameAndFixedIds) {
    EXPECT_EQ(ZMetaType::fromName("double"), ZMetaType::fromType<double>());
    EXPECT_EQ(ZMetaType::fromName("ZString"), ZMetaType::fromType<ZString>());
    EXPECT_EQ(ZMetaType::fromType<void>().id(), 43);
    EXPECT_FALSE(ZMetaType::fromName("NoSuchType").isValid());
    EXPECT_FALSE(ZMetaType::fromName(nullptr, 0).isValid());
}

TEST(ZMetaTypeTest, IdsAreAssignedAtFirstUseAndSharedByName) {
    static const ZMetaTypeInterface first = {1, 8, 8, 0, {0}, nullptr, "TestType*", nullptr, nullptr,
                                             nullptr, nullptr, nullptr, nullptr, nullptr};
    static const ZMetaTypeInterface copy = {1, 8, 8, 0, {0}, nullptr, "TestType*", nullptr, nullptr,
                                            nullptr, nullptr, nullptr, nullptr, nullptr};
    EXPECT_EQ(first.typeId.load(), 0);
    int id = ZMetaType(&first).id();
    EXPECT_GE(id, int(ZMetaType::FirstDynamicId));
    EXPECT_EQ(ZMetaType::fromName("TestType*").iface(), &first);
    EXPECT_EQ(ZMetaType(&copy).id(), id) << "a library's own record of a known name shares its id";
    EXPECT_EQ(ZMetaType(&copy), ZMetaType(&first));
}

TEST(ZVariantTest, HoldsCopiesAndCompares) {
    ZVariant a = ZVariant::fromValue(ZString::fromUtf8("text"));
    ZVariant b = a;
    EXPECT_EQ(a, b);
    EXPECT_EQ(*b.get<ZString>(), ZStringLiteral("text"));
    EXPECT_EQ(b.get<double>(), nullptr);
    ZVariant moved = std::move(b);
    EXPECT_FALSE(b.isValid());
    EXPECT_TRUE(moved.isValid());
    EXPECT_FALSE(ZVariant(ZMetaType::fromType<void>()).isValid()) << "void holds nothing";
    ZVariant d(ZMetaType::fromType<double>());
    EXPECT_EQ(d.value<double>(-1), 0.0) << "a typed variant starts at the type's default";
}

TEST(ZVariantTest, NumbersCompareAsTheSameValue) {
    auto v = [](double d) { return ZVariant::fromValue(d); };
    EXPECT_FALSE(v(0.0) == v(-0.0)) << "a change of the zero's sign is a change";
    EXPECT_TRUE(v(std::nan("")) == v(std::nan(""))) << "a NaN that stays NaN is no change";
    EXPECT_TRUE(v(1.5) == v(1.5));
}

// However a pointer to an object is kept in a variant (copied, moved, inside another variant as a
// var property holds it, in a list, written in place), it reads null once the object is gone.
TEST(ZVariantTest, AHeldObjectPointerReadsNullOnceItsObjectIsGone) {
    using Held = std::function<ZObject *()>; // what the holder reads now
    struct Case {
        const char *name;
        std::function<Held(ZObject *)> keep;
    } cases[] = {
        {"the variant", [](ZObject *o) {
             auto v = std::make_shared<ZVariant>(ZVariant::fromValue(o));
             return Held([v] { return v->value<ZObject *>(); });
         }},
        {"a copy", [](ZObject *o) {
             ZVariant first = ZVariant::fromValue(o);
             auto v = std::make_shared<ZVariant>(first);
             return Held([v] { return v->value<ZObject *>(); });
         }},
        {"a moved one", [](ZObject *o) {
             ZVariant first = ZVariant::fromValue(o);
             auto v = std::make_shared<ZVariant>(std::move(first));
             return Held([v] { return v->value<ZObject *>(); });
         }},
        {"inside a variant", [](ZObject *o) {
             auto v = std::make_shared<ZVariant>(ZVariant::fromValue(ZVariant::fromValue(o)));
             return Held([v] { return v->get<ZVariant>()->value<ZObject *>(); });
         }},
        {"a list element", [](ZObject *o) {
             auto list = std::make_shared<std::vector<ZVariant>>(3, ZVariant::fromValue(o));
             list->push_back(ZVariant::fromValue(2.0)); // grows: the elements move
             return Held([list] { return (*list)[1].value<ZObject *>(); });
         }},
        {"written in place, then kept", [](ZObject *o) {
             ZVariant slot(ZMetaType::fromType<ZObject *>());
             *static_cast<ZObject **>(slot.data()) = o;
             auto v = std::make_shared<ZVariant>(std::move(slot));
             return Held([v] { return v->value<ZObject *>(); });
         }},
        {"assigned over another object", [](ZObject *o) {
             auto other = std::make_shared<ZObject>();
             auto v = std::make_shared<ZVariant>(ZVariant::fromValue(other.get()));
             *v = ZVariant::fromValue(o);
             return Held([v, other] { return v->value<ZObject *>(); });
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto *parent = new ZObject;
        auto *object = new ZObject(parent);
        Held held = c.keep(object);
        EXPECT_EQ(held(), object);
        delete parent; // the object goes with its parent
        EXPECT_EQ(held(), nullptr);
    }
}

// A variant made of an object while the object is being destroyed (by an observer told of it) is
// null from the start, and the reference block it shares is freed with the last holder (ASan).
TEST(ZVariantTest, AnObjectHeldWhileItGoesReadsNull) {
    struct Keeper : ZPropertyObserver {
        std::vector<ZVariant> kept;
        void propertyChanged(ZObject *, int) override {}
        void objectDestroyed(ZObject *gone) override { kept.push_back(ZVariant::fromValue(gone)); }
    };
    for (bool referencedBefore : {false, true}) {
        SCOPED_TRACE(referencedBefore ? "a block made before" : "no block before");
        Keeper keeper;
        auto *object = new ZObject;
        std::optional<ZVariant> before;
        if (referencedBefore) before = ZVariant::fromValue(object);
        object->addPropertyObserver(&keeper, -1);
        delete object;
        ASSERT_EQ(keeper.kept.size(), 1u);
        EXPECT_EQ(keeper.kept[0].value<ZObject *>(), nullptr);
        ZVariant copy = keeper.kept[0];
        EXPECT_EQ(copy.value<ZObject *>(), nullptr);
        if (before) {
            EXPECT_EQ(before->value<ZObject *>(), nullptr);
        }
    }
}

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
// The sparse value store against a plain map of what was written, after every step: each index up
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
    const Case cases[] = {
        {"out of order", 10, {{7, 1}, {2, 2}, {9, 3}, {0, 4}, {5, 5}}},
        {"overwrite", 10, {{3, 1}, {1, 2}, {3, 3}, {1, 4}}},
        {"reset first, middle, last and unwritten", 10, {{1, 1}, {4, 2}, {8, 3}, {4, -1}, {1, -1}, {6, -1}, {8, -1}, {4, 5}}},
        {"highest index beyond the declared count", 3, {{2, 1}, {130, 2}, {64, 3}, {63, 4}, {0, 5}}},
        {"no declared count", 0, {{700, 1}, {5, 2}}},
        {"many properties", 200, many},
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
// meanwhile, lives at its address (a view that drops its delegates and makes new ones).
TEST(ZObjectTest, ANewObserverAtARemovedOnesAddressIsNotToldOfTheOngoingChange) {
    TestModel model;
    struct Counter : ZPropertyObserver {
        int told = 0;
        void propertyChanged(ZObject *, int) override { ++told; }
    };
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
    model.addPropertyObserver(&replacer, -1);
    model.addPropertyObserver(old, -1);
    ASSERT_TRUE(model.setProperty("count", ZVariant::fromValue(1)));
    ASSERT_EQ(static_cast<void *>(replacer.made), static_cast<void *>(storage));
    EXPECT_EQ(replacer.made->told, 0) << "it came after the change";
    ASSERT_TRUE(model.setProperty("count", ZVariant::fromValue(2)));
    EXPECT_EQ(replacer.made->told, 1) << "and hears the next one";
    model.removePropertyObserver(&replacer);
    model.removePropertyObserver(replacer.made);
    replacer.made->~Counter();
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
