// The engine on fixture units: values of every binding kind, propagation, removal of a binding
// by an application's write, loops, errors with defaults, refusal and fallback, the lookup trace.
#include "enginefixture.h"

#include <gtest/gtest.h>

#include "ze/dek/zdekregistration.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>

namespace {

// A root Box with leftPadding: padding + 1 and width: Math.max(leftPadding, 3).
std::vector<uint8_t> paddingUnit(uint32_t *leftFn = nullptr) {
    UnitFixture u;
    uint32_t root = u.object();
    u.b.object(root).id = u.b.string("root");
    uint32_t f = u.script(root, "leftPadding", [&](ZDekFunctionBuilder &fn) {
        fn.emitLoadContext("padding");
        fn.emitLoadInt8(1);
        fn.emitAdd();
    });
    if (leftFn) *leftFn = f;
    u.script(root, "width", [&](ZDekFunctionBuilder &fn) {
        fn.emitLoadContext("Math");
        fn.emitLoadContext("leftPadding");
        fn.emitLoadInt8(3);
        fn.emitCallMember("max", 2);
    });
    return u.build();
}

struct Instance {
    ZDekEngine engine;
    ZObject *root = nullptr;
    std::string error;
    explicit Instance(const std::vector<uint8_t> &unit, const ZDekPrivate::AOTBindingEntry *table = nullptr,
                      bool useTables = true) {
        engine.setUseBindingTables(useTables);
        root = engine.createFromUnit(unit.data(), unit.size(), "zrc:/test/Fixture.dek", table, &error);
    }
};

TEST(EngineValues, ConstantsAreConvertedToThePropertyType) {
    UnitFixture u;
    uint32_t root = u.object();
    u.b.addNumber(root, u.b.string("count"), 7, u.loc(), u.loc());
    u.b.addNumber(root, u.b.string("num"), 2.5, u.loc(), u.loc());
    u.b.addBoolean(root, u.b.string("flag"), true, u.loc(), u.loc());
    u.b.addString(root, u.b.string("label"), u.b.string("hello"), u.loc(), u.loc());
    u.b.addString(root, u.b.string("color"), u.b.string("#ff0000"), u.loc(), u.loc());
    u.b.addString(root, u.b.string("source"), u.b.string("zrc:/img/a.png"), u.loc(), u.loc());
    Instance in(u.build());
    ASSERT_TRUE(in.root) << in.error;
    EXPECT_EQ(value<int>(in.root, "count"), 7);
    EXPECT_EQ(value<double>(in.root, "num"), 2.5);
    EXPECT_TRUE(value<bool>(in.root, "flag"));
    EXPECT_EQ(value<ZString>(in.root, "label").toUtf8(), "hello");
    const ZVariant color = in.root->property("color");
    ASSERT_TRUE(color.get<ZColor>());
    EXPECT_EQ(color.get<ZColor>()->name(), ZColor::fromString(u"#ff0000").name());
    EXPECT_EQ(value<ZUrl>(in.root, "source").toString().toUtf8(), "zrc:/img/a.png");
    EXPECT_EQ(in.engine.valueSource(in.root, prop(in.root, "count")), ZDekEngine::Constant);
    EXPECT_EQ(in.engine.valueSource(in.root, prop(in.root, "padding")), ZDekEngine::Default);
}

TEST(EngineValues, ObjectGroupAttachedAndIds) {
    UnitFixture u;
    uint32_t root = u.object();
    u.b.object(root).id = u.b.string("root");
    uint32_t child = u.object();
    u.b.object(child).id = u.b.string("inner");
    u.b.addNumber(child, u.b.string("num"), 4, u.loc(), u.loc());
    u.b.addObjectBinding(root, u.b.string("child"), child, u.loc(), u.loc());
    // border is filled by a binding of the child: border: inner
    u.script(root, "border", [](ZDekFunctionBuilder &f) { f.emitLoadContext("inner"); });
    uint32_t att = u.b.addObject(0, u.loc());
    u.b.addNumber(att, u.b.string("weight"), 9, u.loc(), u.loc());
    u.b.addAttached(root, u.b.string("Side"), att, u.loc(), u.loc());
    // label: inner.num * 2 + "" through the id
    u.script(root, "num", [](ZDekFunctionBuilder &f) {
        f.emitLoadContext("inner");
        f.emitGetMember("num");
        f.emitLoadInt8(2);
        f.emitMul();
    });
    Instance in(u.build());
    ASSERT_TRUE(in.root) << in.error;
    ZObject *c = objectValue(in.root, "child");
    ASSERT_TRUE(c);
    EXPECT_EQ(c->parent(), in.root);
    EXPECT_EQ(objectValue(in.root, "border"), c);
    EXPECT_EQ(value<double>(in.root, "num"), 8);
    ZObject *side = nullptr;
    for (ZObject *o : in.root->children())
        if (ze_objectcast<TAttached>(o)) side = o;
    ASSERT_TRUE(side);
    EXPECT_EQ(value<double>(side, "weight"), 9);
}

// The engine keeps an object's id and its attached objects beside the object: they must go with
// either object, whichever of the two goes first.
TEST(EngineValues, IdsAndAttachedObjectsGoWithTheirObjectsInEitherOrder) {
    for (const bool attachedFirst : {true, false}) {
        SCOPED_TRACE(attachedFirst ? "the attached object goes first" : "the attachee goes first");
        UnitFixture u;
        uint32_t root = u.object();
        u.b.object(root).id = u.b.string("root");
        uint32_t child = u.object();
        u.b.object(child).id = u.b.string("inner");
        u.b.addObjectBinding(root, u.b.string("child"), child, u.loc(), u.loc());
        uint32_t att = u.b.addObject(0, u.loc());
        u.b.addNumber(att, u.b.string("weight"), 9, u.loc(), u.loc());
        u.b.addAttached(root, u.b.string("Side"), att, u.loc(), u.loc());
        Instance in(u.build());
        ASSERT_TRUE(in.root) << in.error;
        ZObject *inner = objectValue(in.root, "child");
        ASSERT_TRUE(inner);
        EXPECT_EQ(in.engine.objectId(in.root), "root");
        EXPECT_EQ(in.engine.objectId(inner), "inner");
        ZObject *side = nullptr;
        for (ZObject *o : in.root->children())
            if (ze_objectcast<TAttached>(o)) side = o;
        ASSERT_TRUE(side);
        EXPECT_EQ(in.engine.objectId(side), "");
        side->setParent(nullptr); // so that either can go first
        if (attachedFirst) {
            delete side;
            delete in.root;
        } else {
            delete in.root;
            EXPECT_EQ(value<double>(side, "weight"), 9);
            delete side;
        }
    }
}

TEST(EngineValues, GroupPropertyOnAnObject) {
    UnitFixture u;
    uint32_t root = u.object();
    uint32_t child = u.object();
    u.b.addObjectBinding(root, u.b.string("border"), child, u.loc(), u.loc());
    uint32_t group = u.b.addObject(0, u.loc());
    u.b.addNumber(group, u.b.string("width"), 3, u.loc(), u.loc());
    u.b.addGroup(root, u.b.string("border"), group, u.loc(), u.loc());
    Instance in(u.build());
    ASSERT_TRUE(in.root) << in.error;
    EXPECT_EQ(value<double>(objectValue(in.root, "border"), "width"), 3);
}

TEST(EngineBindings, ChangesPropagateThroughDependentBindings) {
    Instance in(paddingUnit());
    ASSERT_TRUE(in.root) << in.error;
    EXPECT_EQ(value<double>(in.root, "leftPadding"), 1);
    EXPECT_EQ(value<double>(in.root, "width"), 3);
    ASSERT_TRUE(in.engine.setPropertyValue(in.root, "padding", ZVariant::fromValue(10.0)));
    EXPECT_EQ(value<double>(in.root, "leftPadding"), 11);
    EXPECT_EQ(value<double>(in.root, "width"), 11);
    EXPECT_EQ(in.engine.valueSource(in.root, prop(in.root, "leftPadding")), ZDekEngine::Interpreted);
    EXPECT_EQ(in.engine.valueSource(in.root, prop(in.root, "padding")), ZDekEngine::Assigned);
}

TEST(EngineBindings, EachDependentRunsOncePerChange) {
    Instance in(paddingUnit());
    ASSERT_TRUE(in.root);
    in.engine.setLookupTrace(true);
    in.engine.setPropertyValue(in.root, "padding", ZVariant::fromValue(2.0));
    auto trace = in.engine.takeLookupTrace();
    // leftPadding reads padding once; width reads Math, leftPadding and calls max, once each.
    // Each read is attributed to the binding that made it.
    std::vector<ZDekEngine::TraceEntry> want = {{"scope", "padding", in.root, "leftPadding"},
                                                {"type", "Math", in.root, "width"},
                                                {"scope", "leftPadding", in.root, "width"},
                                                {"call", "max", in.root, "width"}};
    EXPECT_EQ(trace, want);
}

// Every run of a binding numbers its reads: the reads of one evaluation share a number, the next
// evaluation of the same binding has a greater one, even when nothing ran between them.
TEST(EngineBindings, TheTraceNumbersEachEvaluation) {
    Instance in(paddingUnit());
    ASSERT_TRUE(in.root);
    in.engine.setLookupTrace(true);
    in.engine.setPropertyValue(in.root, "padding", ZVariant::fromValue(2.0));
    in.engine.setPropertyValue(in.root, "padding", ZVariant::fromValue(3.0));
    auto trace = in.engine.takeLookupTrace();
    ASSERT_EQ(trace.size(), 8u);
    std::vector<uint64_t> left, width;
    for (const ZDekEngine::TraceEntry &e : trace) (e.property == "leftPadding" ? left : width).push_back(e.evaluation);
    ASSERT_EQ(left.size(), 2u);
    EXPECT_LT(left[0], left[1]);
    ASSERT_EQ(width.size(), 6u);
    EXPECT_EQ(width[0], width[2]); // Math, leftPadding and max of one evaluation
    EXPECT_LT(width[2], width[3]);
    EXPECT_EQ(width[3], width[5]);
    EXPECT_NE(left[0], width[0]);
}

// A name that cannot be read is in the trace, marked failed; a destroyed object's reads keep its
// class and lose its address, which a later object may take.
TEST(EngineBindings, TheTraceKeepsFailedReadsAndForgetsDestroyedAddresses) {
    UnitFixture u;
    uint32_t root = u.object();
    u.script(root, "leftPadding", [&](ZDekFunctionBuilder &fn) { fn.emitLoadContext("noSuchName"); });
    auto unit = u.build();
    ZDekEngine engine;
    engine.setLookupTrace(true);
    std::string error;
    ZObject *object = engine.createFromUnit(unit.data(), unit.size(), "zrc:/test/Failing.dek", nullptr, &error);
    ASSERT_TRUE(object) << error;
    const char *className = object->metaObject()->className();
    delete object;
    auto trace = engine.takeLookupTrace();
    ASSERT_EQ(trace.size(), 1u);
    EXPECT_EQ(trace[0].name, "noSuchName");
    EXPECT_TRUE(trace[0].failed);
    EXPECT_EQ(trace[0].object, nullptr);
    EXPECT_EQ(trace[0].destroyedClass, className);
    EXPECT_EQ(trace[0].property, "leftPadding");
}

TEST(EngineBindings, ApplicationWriteRemovesTheBinding) {
    for (bool direct : {false, true}) {
        Instance in(paddingUnit());
        ASSERT_TRUE(in.root);
        int left = prop(in.root, "leftPadding");
        ASSERT_TRUE(in.engine.hasBinding(in.root, left));
        if (direct) in.root->writeProperty(left, ZVariant::fromValue(5.0)); // behind the engine's back
        else in.engine.setPropertyValue(in.root, "leftPadding", ZVariant::fromValue(5.0));
        EXPECT_FALSE(in.engine.hasBinding(in.root, left)) << direct;
        EXPECT_EQ(value<double>(in.root, "width"), 5) << direct;
        in.engine.setPropertyValue(in.root, "padding", ZVariant::fromValue(40.0));
        EXPECT_EQ(value<double>(in.root, "leftPadding"), 5) << direct;
        EXPECT_EQ(in.engine.valueSource(in.root, left), ZDekEngine::Assigned) << direct;
    }
}

// What tells the application's write from a notification is the stored value: a notification
// (of a property the value depends on, or of nothing new) or a write of the value the binding
// wrote leaves the binding, and so does a reset; a stored value changed behind the engine's back
// replaces it once the change is announced.
TEST(EngineBindings, OnlyAChangedStoredValueReplacesTheBinding) {
    struct Case {
        const char *what;
        std::function<void(ZObject *, int)> act;
        bool replaced;
        double after; // leftPadding once padding is 40
    };
    const Case cases[] = {
        {"a notification", [](ZObject *o, int p) { o->notifyPropertyChanged(p); }, false, 41},
        {"a write of the same value", [](ZObject *o, int p) { o->writeProperty(p, ZVariant::fromValue(1.0)); }, false, 41},
        {"the same value stored, then announced",
         [](ZObject *o, int p) {
             o->setStoredValue(p, ZVariant::fromValue(1.0));
             o->notifyPropertyChanged(p);
         },
         false, 41},
        {"another value stored, then announced",
         [](ZObject *o, int p) {
             o->setStoredValue(p, ZVariant::fromValue(7.0));
             o->notifyPropertyChanged(p);
         },
         true, 7},
        {"another value stored, announced later",
         [](ZObject *o, int p) {
             o->setStoredValue(p, ZVariant::fromValue(7.0));
             o->notifyPropertyChanged(o->metaObject()->indexOfProperty("num"));
             o->notifyPropertyChanged(p);
         },
         true, 7},
        {"a reset (nothing written stays)", [](ZObject *o, int p) { o->resetProperty(p); }, false, 41},
    };
    for (const Case &c : cases) {
        Instance in(paddingUnit());
        ASSERT_TRUE(in.root) << in.error;
        const int left = prop(in.root, "leftPadding");
        ASSERT_EQ(value<double>(in.root, "leftPadding"), 1);
        c.act(in.root, left);
        EXPECT_EQ(in.engine.hasBinding(in.root, left), !c.replaced) << c.what;
        // Either way the binding behaves as one: it follows what it reads, or it is gone.
        in.engine.setPropertyValue(in.root, "padding", ZVariant::fromValue(40.0));
        EXPECT_EQ(value<double>(in.root, "leftPadding"), c.after) << c.what;
        EXPECT_EQ(value<double>(in.root, "width"), std::max(c.after, 3.0)) << c.what;
        EXPECT_EQ(in.engine.valueSource(in.root, left), c.replaced ? ZDekEngine::Assigned : ZDekEngine::Interpreted)
            << c.what;
    }
}

// An object read by many bindings keeps its readers by property: a change reaches its own
// readers only, and readers that go (their binding replaced, their object deleted) leave the
// others as they were.
TEST(EngineBindings, AnObjectReadByManyBindingsReachesEachOfItsReaders) {
    constexpr int kChildren = 80; // two readers of the root each, well past a short list
    UnitFixture u;
    uint32_t root = u.object();
    u.b.object(root).id = u.b.string("root");
    for (int i = 0; i < kChildren; ++i) {
        uint32_t child = u.object();
        u.b.addObjectBinding(root, 0, child, u.loc(), u.loc());
        u.script(child, "num", [&](ZDekFunctionBuilder &fn) {
            fn.emitLoadContext("root");
            fn.emitGetMember("padding");
            fn.emitLoadInt8(int8_t(i));
            fn.emitAdd();
        });
        u.script(child, "width", [&](ZDekFunctionBuilder &fn) {
            fn.emitLoadContext("root");
            fn.emitGetMember("count");
        });
    }
    Instance in(u.build());
    ASSERT_TRUE(in.root) << in.error;
    std::vector<ZObject *> children = in.root->children();
    ASSERT_EQ(children.size(), size_t(kChildren));
    auto expect = [&](double padding, double count, bool written, const char *when) {
        for (int i = 0; i < kChildren; ++i) {
            ZObject *c = children[size_t(i)];
            if (!c) continue;
            // The children whose num was written keep what was written.
            EXPECT_EQ(value<double>(c, "num"), written && i % 3 == 1 ? 1000.0 : padding + i) << when << " child " << i;
            EXPECT_EQ(value<double>(c, "width"), count) << when << " child " << i;
        }
    };
    expect(0, 0, false, "at first");
    in.engine.setLookupTrace(true);
    in.engine.setPropertyValue(in.root, "padding", ZVariant::fromValue(5.0));
    // Only the readers of padding ran: one read of root and one of padding each.
    EXPECT_EQ(in.engine.takeLookupTrace().size(), size_t(2 * kChildren));
    expect(5, 0, false, "padding changed");
    for (int i = 1; i < kChildren; i += 3)
        children[size_t(i)]->writeProperty(prop(children[size_t(i)], "num"), ZVariant::fromValue(1000.0));
    for (int i = 2; i < kChildren; i += 3) {
        delete children[size_t(i)];
        children[size_t(i)] = nullptr;
    }
    in.engine.setPropertyValue(in.root, "padding", ZVariant::fromValue(7.0));
    in.engine.setPropertyValue(in.root, "count", ZVariant::fromValue(3));
    expect(7, 3, true, "after some went");
}

// The bindings of an instance are what keeps its context (and through it its document) once the
// engine's cache lets the document go; the last binding to go frees them.
TEST(EngineBindings, BindingsKeepTheirContextAfterTheDocumentCacheIsCleared) {
    Instance in(paddingUnit());
    ASSERT_TRUE(in.root) << in.error;
    in.engine.clearDocumentCache();
    ASSERT_TRUE(in.engine.setPropertyValue(in.root, "padding", ZVariant::fromValue(10.0)));
    EXPECT_EQ(value<double>(in.root, "leftPadding"), 11);
    EXPECT_EQ(value<double>(in.root, "width"), 11);
    const int left = prop(in.root, "leftPadding"), width = prop(in.root, "width");
    in.engine.setPropertyValue(in.root, "leftPadding", ZVariant::fromValue(20.0));
    EXPECT_FALSE(in.engine.hasBinding(in.root, left));
    EXPECT_EQ(value<double>(in.root, "width"), 20); // the remaining binding still runs
    in.engine.setPropertyValue(in.root, "width", ZVariant::fromValue(7.0));
    EXPECT_FALSE(in.engine.hasBinding(in.root, width));
    ASSERT_TRUE(in.engine.setPropertyValue(in.root, "padding", ZVariant::fromValue(30.0)));
    EXPECT_EQ(value<double>(in.root, "leftPadding"), 20);
    EXPECT_EQ(value<double>(in.root, "width"), 7);
}

TEST(EngineBindings, LoopIsReportedNotRecursed) {
    UnitFixture u;
    uint32_t root = u.object();
    u.script(root, "num", [](ZDekFunctionBuilder &f) {
        f.emitLoadContext("width");
        f.emitLoadInt8(1);
        f.emitAdd();
    });
    u.script(root, "width", [](ZDekFunctionBuilder &f) {
        f.emitLoadContext("num");
        f.emitLoadInt8(1);
        f.emitAdd();
    });
    Instance in(u.build());
    ASSERT_TRUE(in.root) << in.error;
    auto warnings = in.engine.takeWarnings();
    ASSERT_FALSE(warnings.empty());
    EXPECT_NE(warnings[0].find("binding loop detected"), std::string::npos) << warnings[0];
    EXPECT_NE(warnings[0].find("zrc:/test/Fixture.dek:2:5"), std::string::npos) << warnings[0];
}

TEST(EngineBindings, FailedReadSetsTheErrorAndTheDefault) {
    struct Case {
        const char *property;
        std::function<void(ZDekFunctionBuilder &)> emit;
        const char *message;
    };
    const Case cases[] = {
        {"num", [](ZDekFunctionBuilder &f) { f.emitLoadContext("nothing"); }, "nothing is not defined"},
        {"num", [](ZDekFunctionBuilder &f) { f.emitLoadNull(); f.emitGetMember("x"); },
         "Cannot read property 'x' of null"},
        {"count", [](ZDekFunctionBuilder &f) { f.emitLoadString(std::u16string_view(u"text")); },
         "Unable to assign string to int"},
        {"label", [](ZDekFunctionBuilder &f) { f.emitLoadContext("Math"); f.emitCallMember("nope", 0); },
         "Math.nope is not a function"},
    };
    for (const Case &c : cases) {
        UnitFixture u;
        uint32_t root = u.object();
        u.b.addNumber(root, u.b.string("num"), 5, u.loc(), u.loc()); // replaced by the failing binding
        u.script(root, c.property, c.emit);
        Instance in(u.build());
        ASSERT_TRUE(in.root) << in.error;
        ASSERT_TRUE(in.engine.jsEngine()->hasError()) << c.message;
        std::string message = in.engine.jsEngine()->errorMessage().toUtf8();
        EXPECT_NE(message.find(c.message), std::string::npos) << message;
        EXPECT_NE(message.find("zrc:/test/Fixture.dek:2:5"), std::string::npos) << message;
        ZVariant v = in.root->property(c.property);
        ASSERT_TRUE(v.isValid()) << c.property;
        EXPECT_TRUE(v == ZVariant(v.metaType())) << c.property << " holds " << v.toDebugString();
    }
}

TEST(EngineDeclared, RequiredAndReadOnlyProperties) {
    {
        UnitFixture u;
        uint32_t root = u.object();
        u.b.addProperty(root, u.b.string("needed"), dek::unit::commonTypeWord(dek::unit::CommonType::Real) |
                                                        dek::unit::kTypeRequired, u.loc());
        Instance in(u.build());
        EXPECT_FALSE(in.root);
        EXPECT_NE(in.error.find("Required property needed was not initialized"), std::string::npos) << in.error;
    }
    UnitFixture u;
    uint32_t root = u.object();
    u.b.addProperty(root, u.b.string("fixed"), dek::unit::commonTypeWord(dek::unit::CommonType::Int) |
                                                   dek::unit::kTypeReadOnly, u.loc());
    u.b.addProperty(root, u.b.string("tint"), dek::unit::namedTypeWord(u.b.string("color")), u.loc());
    u.b.addNumber(root, u.b.string("fixed"), 3, u.loc(), u.loc());
    u.b.addString(root, u.b.string("tint"), u.b.string("#00ff00"), u.loc(), u.loc());
    Instance in(u.build());
    ASSERT_TRUE(in.root) << in.error;
    EXPECT_EQ(value<int>(in.root, "fixed"), 3);
    EXPECT_FALSE(in.root->setProperty("fixed", ZVariant::fromValue(4)));
    EXPECT_EQ(value<int>(in.root, "fixed"), 3);
    EXPECT_TRUE(in.root->property("tint").get<ZColor>());
    EXPECT_TRUE(ze_objectcast<TBox>(in.root)); // the document's class derives from its type's
}

// One property per name: a document may not declare a name its type (or the document) already has.
TEST(EngineDeclared, ANameDeclaredTwiceIsAClearError) {
    for (const char *second : {"padding", "extra"}) {
        UnitFixture u;
        uint32_t root = u.object();
        const auto real = dek::unit::commonTypeWord(dek::unit::CommonType::Real);
        u.b.addProperty(root, u.b.string("extra"), real, u.loc());
        u.b.addProperty(root, u.b.string(second), real, u.loc());
        Instance in(u.build());
        EXPECT_FALSE(in.root) << second;
        EXPECT_NE(in.error.find(std::string("property \"") + second + "\" is already declared by"), std::string::npos)
            << in.error;
    }
}

TEST(EngineComponents, DelegateInstancesSeeContextProperties) {
    UnitFixture u;
    uint32_t root = u.object();
    u.b.object(root).id = u.b.string("root");
    u.b.addNumber(root, u.b.string("padding"), 100, u.loc(), u.loc());
    uint32_t delegate = u.object();
    u.b.object(delegate).id = u.b.string("cell");
    // num: index + root.padding  (context property, then the outer id)
    u.script(delegate, "num", [](ZDekFunctionBuilder &f) {
        f.emitLoadContext("index");
        f.emitLoadContext("root");
        f.emitGetMember("padding");
        f.emitAdd();
    });
    u.b.addObjectBinding(root, u.b.string("delegate"), delegate, u.loc(), u.loc());
    Instance in(u.build());
    ASSERT_TRUE(in.root) << in.error;
    auto *component = ze_objectcast<ZDekComponent>(objectValue(in.root, "delegate"));
    ASSERT_TRUE(component);
    ZObject *a = component->create(in.root, {{"index", ZVariant::fromValue(1)}});
    ZObject *b = component->create(in.root, {{"index", ZVariant::fromValue(2)}});
    ASSERT_TRUE(a && b);
    EXPECT_EQ(value<double>(a, "num"), 101);
    EXPECT_EQ(value<double>(b, "num"), 102);
    in.engine.setPropertyValue(in.root, "padding", ZVariant::fromValue(0.0));
    EXPECT_EQ(value<double>(b, "num"), 2);
}

// ---- loading through the unit-cache hooks ----
struct alignas(16) Chunk {
    uint8_t b[16];
};
std::map<std::string, std::pair<std::vector<Chunk>, ZDekPrivate::PrecompiledUnit>> &hookRecords() {
    static std::map<std::string, std::pair<std::vector<Chunk>, ZDekPrivate::PrecompiledUnit>> records;
    return records;
}
const ZDekPrivate::PrecompiledUnit *testHook(const ZUrl &url) {
    auto it = hookRecords().find(url.toString().toUtf8());
    return it == hookRecords().end() ? nullptr : &it->second.second;
}
void offer(const std::string &url, const std::vector<uint8_t> &bytes) {
    static bool registered = [] {
        ZDekPrivate::RegisterUnitCacheHook hook{0, &testHook};
        return ZDekPrivate::dekregister(ZDekPrivate::CompilationUnitCacheHookRegistration, &hook) >= 0;
    }();
    ASSERT_TRUE(registered);
    auto &rec = hookRecords()[url];
    rec.first.assign(bytes.size() / 16 + 2, Chunk{});
    std::memcpy(rec.first.data(), bytes.data(), bytes.size());
    rec.second = {rec.first.data(), nullptr, nullptr};
}

void setUnitSize(std::vector<uint8_t> &unit, uint32_t size) {
    std::memcpy(unit.data() + offsetof(dek::unit::UnitHeader, unitSize), &size, sizeof size);
}

// A unit in the program's loaded image, as a plugin's are: what the segment holds from the unit
// on bounds the read, whatever the header claims.
alignas(16) uint8_t imageUnit[4096];
const ZDekPrivate::PrecompiledUnit imageRecord{imageUnit, nullptr, nullptr};
const ZDekPrivate::PrecompiledUnit *imageHook(const ZUrl &url) {
    return url.toString().toUtf8() == "zrc:/test/Image.dek" ? &imageRecord : nullptr;
}

TEST(EngineLoading, AUnitClaimingMoreThanItsSegmentHoldsIsRefused) {
    const size_t size = paddingUnit().size();
    ASSERT_LE(size, sizeof imageUnit);
    ZDekPrivate::RegisterUnitCacheHook hook{0, &imageHook};
    ASSERT_GE(ZDekPrivate::dekregister(ZDekPrivate::CompilationUnitCacheHookRegistration, &hook), 0);
    for (uint32_t claimed : {uint32_t(size), 0x7fffffffu}) {
        SCOPED_TRACE(claimed);
        std::vector<uint8_t> unit = paddingUnit();
        setUnitSize(unit, claimed);
        std::memcpy(imageUnit, unit.data(), unit.size());
        ZDekEngine engine;
        engine.setSourceReader([](const std::string &, std::string *) { return std::optional<std::string>("source"); });
        engine.setSourceCompiler(
            [](const std::string &, const std::string &, std::string *) { return std::optional(paddingUnit()); });
        std::string error;
        ASSERT_TRUE(engine.create(ZUrl::fromUtf8("zrc:/test/Image.dek"), &error)) << error;
        if (claimed == size) {
            EXPECT_EQ(engine.unitOrigin("zrc:/test/Image.dek"), ZDekEngine::FromUnitCache);
        } else {
            EXPECT_EQ(engine.unitOrigin("zrc:/test/Image.dek"), ZDekEngine::FromSource);
            EXPECT_NE(engine.unitRefusal("zrc:/test/Image.dek").find("unit size 2147483647 exceeds the"),
                      std::string::npos)
                << engine.unitRefusal("zrc:/test/Image.dek");
        }
    }
}

TEST(EngineLoading, UnitFromTheHookIsUsed) {
    offer("zrc:/test/Good.dek", paddingUnit());
    ZDekEngine engine;
    std::string error;
    ZObject *root = engine.create(ZUrl::fromUtf8("zrc:/test/Good.dek"), &error);
    ASSERT_TRUE(root) << error;
    EXPECT_EQ(engine.unitOrigin("zrc:/test/Good.dek"), ZDekEngine::FromUnitCache);
    EXPECT_EQ(value<double>(root, "leftPadding"), 1);
}

TEST(EngineLoading, RefusedUnitFallsBackToTheSource) {
    struct Case {
        const char *url;
        std::function<void(std::vector<uint8_t> &)> damage;
        const char *check;
    };
    const Case cases[] = {
        {"zrc:/test/Sum.dek", [](std::vector<uint8_t> &u) { u[u.size() - 3] ^= 0x40; }, "checksum"},
        {"zrc:/test/Hash.dek", [](std::vector<uint8_t> &u) { u[28] = 'x'; }, "hash"},
        {"zrc:/test/Magic.dek", [](std::vector<uint8_t> &u) { u[0] = 'Z'; }, "magic"},
        // A header claiming more than there is: the checksum must not read past the unit.
        {"zrc:/test/Size.dek", [](std::vector<uint8_t> &u) { setUnitSize(u, 0x7fffffff); },
         "unit size 2147483647 exceeds the"},
    };
    for (const Case &c : cases) {
        std::vector<uint8_t> bad = paddingUnit();
        c.damage(bad);
        offer(c.url, bad);
        ZDekEngine engine;
        int compiled = 0;
        engine.setSourceReader([](const std::string &, std::string *) { return std::optional<std::string>("source"); });
        engine.setSourceCompiler([&](const std::string &source, const std::string &, std::string *) {
            ++compiled;
            EXPECT_EQ(source, "source");
            return std::optional<std::vector<uint8_t>>(paddingUnit());
        });
        std::string error;
        ZObject *root = engine.create(ZUrl::fromUtf8(c.url), &error);
        ASSERT_TRUE(root) << error;
        EXPECT_EQ(compiled, 1);
        EXPECT_EQ(engine.unitOrigin(c.url), ZDekEngine::FromSource);
        std::string refusal = engine.unitRefusal(c.url);
        EXPECT_NE(refusal.find(c.url), std::string::npos) << refusal;
        EXPECT_NE(refusal.find(c.check), std::string::npos) << refusal;
        EXPECT_EQ(value<double>(root, "width"), 3);
    }
}

TEST(EngineLoading, NoUnitNoSourceIsAClearError) {
    ZDekEngine engine;
    engine.setSourceReader([](const std::string &, std::string *e) {
        *e = "not found";
        return std::optional<std::string>();
    });
    std::string error;
    EXPECT_FALSE(engine.create(ZUrl::fromUtf8("zrc:/test/Missing.dek"), &error));
    EXPECT_NE(error.find("zrc:/test/Missing.dek"), std::string::npos) << error;
    EXPECT_NE(error.find("not found"), std::string::npos) << error;
    EXPECT_TRUE(engine.jsEngine()->hasError());
}

TEST(EngineLoading, UnknownTypeAndPropertyAreErrors) {
    {
        UnitFixture u;
        u.object("Nope");
        Instance in(u.build());
        EXPECT_FALSE(in.root);
        EXPECT_NE(in.error.find("type Nope is not available"), std::string::npos) << in.error;
    }
    UnitFixture u;
    uint32_t root = u.object();
    u.b.addNumber(root, u.b.string("nosuch"), 1, u.loc(), u.loc());
    Instance in(u.build());
    EXPECT_FALSE(in.root);
    EXPECT_NE(in.error.find("non-existent property \"nosuch\""), std::string::npos) << in.error;
}

} // namespace

namespace {
// A root Box with width: flag ? padding : num + <add>, and leftPadding: padding + 1.
std::vector<uint8_t> choiceUnit(int8_t add = 0) {
    UnitFixture u;
    uint32_t root = u.object();
    u.script(root, "width", [&](ZDekFunctionBuilder &fn) {
        ZDekLabel otherwise = fn.newLabel(), done = fn.newLabel();
        fn.emitLoadContext("flag");
        fn.emitJumpIfFalse(otherwise);
        fn.emitLoadContext("padding");
        fn.emitJump(done);
        fn.bind(otherwise);
        fn.emitLoadContext("num");
        fn.emitLoadInt8(add);
        fn.emitAdd();
        fn.bind(done);
    });
    u.script(root, "leftPadding", [&](ZDekFunctionBuilder &fn) {
        fn.emitLoadContext("padding");
        fn.emitLoadInt8(1);
        fn.emitAdd();
    });
    return u.build();
}
} // namespace

// A unit given again under a URL the engine knows is reused only when it is the same unit: other
// bytes of the same size, the same buffer rewritten in place, and bytes that no longer verify
// all load afresh.
TEST(EngineLoading, TheSameUrlWithOtherBytesLoadsAfresh) {
    const std::string url = "zrc:/test/Again.dek";
    ZDekEngine engine;
    std::string error;
    std::vector<uint8_t> plus1 = choiceUnit(1), plus2 = choiceUnit(2);
    ASSERT_EQ(plus1.size(), plus2.size()) << "the fixture wants two units of one size";
    ASSERT_NE(plus1, plus2);
    auto widthOf = [&](const std::vector<uint8_t> &unit) {
        std::unique_ptr<ZObject> root(engine.createFromUnit(unit.data(), unit.size(), url, nullptr, &error));
        return root ? value<double>(root.get(), "width") : -1.0;
    };
    EXPECT_EQ(widthOf(plus1), 1) << error;
    EXPECT_EQ(widthOf(plus1), 1) << "the same unit again";
    EXPECT_EQ(widthOf(plus2), 2) << "other bytes of the same size";
    std::vector<uint8_t> buffer = plus1;
    EXPECT_EQ(widthOf(buffer), 1);
    buffer = plus2; // the same storage, rewritten
    EXPECT_EQ(widthOf(buffer), 2) << "a rewritten buffer";
    std::vector<uint8_t> damaged = plus2;
    damaged[damaged.size() - 3] ^= 0x40;
    error.clear();
    EXPECT_EQ(widthOf(damaged), -1) << "a damaged unit must not be taken for the known one";
    EXPECT_NE(error.find("checksum"), std::string::npos) << error;
    EXPECT_EQ(widthOf(plus2), 2) << "the good unit loads again after a refusal";
}

// evaluateBinding computes the value the binding would write, but writes nothing and leaves what
// the binding depends on as it was, even when this evaluation reads other properties.
TEST(EngineBindings, EvaluateBindingChangesNeitherThePropertyNorItsDependencies) {
    {
        std::vector<uint8_t> unit = choiceUnit();
        Instance in(unit);
        ASSERT_TRUE(in.root) << in.error;
        ZObject *root = in.root;
        const int width = prop(root, "width"), flag = prop(root, "flag");
        ASSERT_TRUE(in.engine.setPropertyValue(root, "num", ZVariant::fromValue(5.0)));
        ASSERT_TRUE(in.engine.setPropertyValue(root, "padding", ZVariant::fromValue(7.0)));
        EXPECT_EQ(value<double>(root, "width"), 5);
        const ZDekEngine::ValueSource source = in.engine.valueSource(root, width);

        // Turn the condition round behind the engine's back: the binding now reads padding.
        root->setStoredValue(flag, ZVariant::fromValue(true));
        ZVariant result;
        ASSERT_TRUE(in.engine.evaluateBinding(root, width, &result));
        EXPECT_EQ(result.value<double>(), 7);
        EXPECT_EQ(value<double>(root, "width"), 5) << "the property was written";
        EXPECT_EQ(in.engine.valueSource(root, width), source);
        EXPECT_TRUE(in.engine.hasBinding(root, width));

        // Its dependencies are still flag and num: a change of padding does not run it ...
        ASSERT_TRUE(in.engine.setPropertyValue(root, "padding", ZVariant::fromValue(8.0)));
        EXPECT_EQ(value<double>(root, "width"), 5) << "padding became a dependency";
        EXPECT_EQ(value<double>(root, "leftPadding"), 9);
        // ... a change of num does, and the real evaluation then follows the condition.
        ASSERT_TRUE(in.engine.setPropertyValue(root, "num", ZVariant::fromValue(6.0)));
        EXPECT_EQ(value<double>(root, "width"), 8) << "num stopped being a dependency";

        // No binding, no value; the result is left alone.
        result = ZVariant::fromValue(-1.0);
        EXPECT_FALSE(in.engine.evaluateBinding(root, prop(root, "count"), &result));
        EXPECT_FALSE(in.engine.evaluateBinding(root, -1, &result));
        EXPECT_EQ(result.value<double>(), -1);
        EXPECT_TRUE(in.engine.evaluateBinding(root, width)) << "no result storage is fine";
    }
}

namespace {
// A root Box with width: border.padding.
std::vector<uint8_t> borderPaddingUnit() {
    UnitFixture u;
    uint32_t root = u.object();
    u.script(root, "width", [](ZDekFunctionBuilder &f) {
        f.emitLoadContext("border");
        f.emitGetMember("padding");
    });
    return u.build();
}

// An object built in storage of the test's own, so that the next one gets the same address for
// certain.
struct ReusedStorage {
    alignas(TBox) unsigned char bytes[sizeof(TBox)];
    TBox *make(double padding) {
        auto *box = new (bytes) TBox(nullptr);
        box->setProperty("padding", ZVariant::fromValue(padding));
        return box;
    }
};
} // namespace

TEST(EngineBindings, AnObjectAtTheAddressOfADestroyedOneIsANewObject) {
    std::vector<uint8_t> unit = borderPaddingUnit();
    ReusedStorage storage;
    Instance in(unit, nullptr, false);
    ASSERT_TRUE(in.root) << in.error;
    auto point = [&](ZObject *o) {
        ASSERT_TRUE(in.engine.setPropertyValue(in.root, "border", ZVariant(ZMetaType(&TBox::pointerMetaType), &o)));
    };

    TBox *first = storage.make(5);
    point(first);
    EXPECT_EQ(value<double>(in.root, "width"), 5);
    first->~TBox(); // the binding read it; the engine forgets it, its address is free again

    TBox *second = storage.make(7);
    ASSERT_EQ(static_cast<void *>(second), static_cast<void *>(first));
    point(nullptr); // the same pointer again would not be a change
    point(second);
    EXPECT_EQ(value<double>(in.root, "width"), 7);
    // The new object is watched on its own account: its change reaches the binding.
    second->setProperty("padding", ZVariant::fromValue(9.0));
    EXPECT_EQ(value<double>(in.root, "width"), 9);
    second->setProperty("padding", ZVariant::fromValue(11.0));
    EXPECT_EQ(value<double>(in.root, "width"), 11);
    second->~TBox();
}

TEST(EngineBindings, ALaterBindingOfTheSamePropertyReplacesTheEarlierOne) {
    // width: padding + 1 ... width: 7 (a unit from outside may bind a property twice)
    UnitFixture u;
    uint32_t root = u.object();
    u.b.addNumber(root, u.b.string("padding"), 2, u.loc(), u.loc());
    u.script(root, "width", [](ZDekFunctionBuilder &f) {
        f.emitLoadContext("padding");
        f.emitLoadInt8(1);
        f.emitAdd();
    });
    u.script(root, "width", [](ZDekFunctionBuilder &f) { f.emitLoadInt8(7); });
    Instance in(u.build());
    ASSERT_TRUE(in.root) << in.error;
    EXPECT_EQ(value<double>(in.root, "width"), 7);
    ASSERT_TRUE(in.engine.setPropertyValue(in.root, "padding", ZVariant::fromValue(5.0)));
    EXPECT_EQ(value<double>(in.root, "width"), 7); // the replaced binding no longer runs
}

TEST(EngineBindings, AnObjectReadByTwoEnginesReachesTheBindingsOfBoth) {
    // Two engines, both pointing at one box outside either.
    std::vector<uint8_t> unit = borderPaddingUnit();
    auto box = std::make_unique<TBox>();
    box->setProperty("padding", ZVariant::fromValue(3.0));
    auto first = std::make_unique<Instance>(unit, nullptr, false);
    Instance second(unit, nullptr, false);
    ASSERT_TRUE(first->root && second.root);
    for (Instance *in : {first.get(), &second}) {
        ZObject *o = box.get();
        ASSERT_TRUE(in->engine.setPropertyValue(in->root, "border", ZVariant(ZMetaType(&TBox::pointerMetaType), &o)));
        EXPECT_EQ(value<double>(in->root, "width"), 3);
    }
    box->setProperty("padding", ZVariant::fromValue(4.0));
    EXPECT_EQ(value<double>(first->root, "width"), 4);
    EXPECT_EQ(value<double>(second.root, "width"), 4);
    // The engine that goes first stops watching the box; the other one still follows it.
    first.reset();
    box->setProperty("padding", ZVariant::fromValue(6.0));
    EXPECT_EQ(value<double>(second.root, "width"), 6);
    // The box going first leaves no dangling pointer behind: the property reads null, and the
    // binding that read through it runs again, fails on the null and gives the default.
    second.engine.takeWarnings();
    box.reset();
    const ZVariant border = second.root->property("border");
    ASSERT_TRUE(border.isValid());
    EXPECT_EQ(*static_cast<ZObject *const *>(border.constData()), nullptr);
    EXPECT_EQ(value<double>(second.root, "width"), 0);
    const std::vector<std::string> warnings = second.engine.takeWarnings();
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].find("padding"), std::string::npos) << warnings[0];
}

// The engine keeps the instances it handed out so that it can delete those still alive with
// itself; instances the application deleted must not pile up in that list over many
// create-and-delete cycles, whatever order they are deleted in and however they were made.
TEST(EngineInstances, DeletedInstancesDoNotPileUp) {
    offer("zrc:/test/Cycled.dek", paddingUnit());
    auto engine = std::make_unique<ZDekEngine>();
    const std::vector<uint8_t> unit = paddingUnit();
    std::string error;
    ZObject *kept = engine->createFromUnit(unit.data(), unit.size(), "zrc:/test/Kept.dek", nullptr, &error);
    ASSERT_TRUE(kept) << error;
    // The weak-reference block of each instance made, held here too: an entry the engine keeps of
    // an instance holds its block on after the instance has gone.
    using Block = ZeSharedPointer::ExternalRefCountData;
    std::vector<Block *> made;
    ZObject *previous = nullptr;
    for (int round = 0; round < 2000; ++round) {
        ZObject *instance = round % 2 ? engine->create(ZUrl::fromUtf8("zrc:/test/Cycled.dek"), &error)
                                      : engine->createFromUnit(unit.data(), unit.size(), "zrc:/test/Fixture.dek",
                                                               nullptr, &error);
        ASSERT_TRUE(instance) << error;
        made.push_back(Block::getAndRef(instance));
        delete previous; // the one before the newest: never the last entry
        previous = instance;
    }
    delete previous;
    const auto stillHeld = std::count_if(made.begin(), made.end(), [](Block *b) { return b->weakref.load() > 1; });
    EXPECT_LE(stillHeld, 128);
    for (Block *b : made) Block::release(b);
    ZPointer<ZObject> keptAlive(kept);
    engine.reset();
    EXPECT_TRUE(keptAlive.isNull()); // still deleted with the engine
}

namespace {
// A box that rings: ring() emits `rung` (and gives 1), dropChild() deletes its child and claim()
// writes its num as the application would.
class TBell : public ZObject {
    ZE_OBJECT
public:
    explicit TBell(ZObject *parent = nullptr) : ZObject(parent) {}
};

ZMetaObject::Data bellData() {
    ZClassDecl d("TBell", &ZObject::staticMetaObject);
    d.property<double>("num", 0.0).property("child", ZMetaType(&TBox::pointerMetaType));
    auto method = [&](const char *name, ZMetaType result, std::function<void(ZObject *)> act) {
        d.method(ZMetaMethodDecl{name, result, {}, [act](ZObject *self, void **a) {
                                     act(self);
                                     if (a[0]) *static_cast<double *>(a[0]) = 1;
                                     return true;
                                 }});
    };
    method("ring", ZMetaType::fromType<double>(), [](ZObject *self) { self->emitSignal("rung"); });
    method("dropChild", ZMetaType::fromType<void>(), [](ZObject *self) { delete objectValue(self, "child"); });
    method("claim", ZMetaType::fromType<void>(),
           [](ZObject *self) { self->writeProperty(prop(self, "num"), ZVariant::fromValue(42.0)); });
    d.method(ZMetaMethodDecl{.name = "rung", .isSignal = true});
    return d.data();
}

const ZMetaObject TBell::staticMetaObject(bellData());
ZE_OBJECT_IMPL(TBell, ZObject)
} // namespace

// A handler that runs inside a binding's evaluation (the binding calls a method that emits the
// signal) is that evaluation's inner one: what the handler does to the running binding or to what
// it read is seen by it, as if the binding itself had done it.
TEST(EngineHandlers, AHandlerRunsInsideTheEvaluationThatEmittedItsSignal) {
    static const bool registered = [] {
        dekRegisterElementType({.uri = "Test", .elementName = "Bell", .metaObject = &TBell::staticMetaObject,
                                .create = [](ZObject *p) -> ZObject * { return new TBell(p); }});
        return true;
    }();
    ASSERT_TRUE(registered);
    struct Case {
        const char *handler; // what the handler calls on the root
        double num;          // the root's num afterwards
        bool bound;          // whether num keeps its binding
    };
    for (const Case &c : {Case{"dropChild", 5 + 1, true}, Case{"claim", 42, false}}) {
        // Bell { id: root; child: Box { id: inner; num: 5 }; num: inner.num + root.ring(); onRung: root.<handler>() }
        UnitFixture u;
        uint32_t root = u.object("Bell");
        u.b.object(root).id = u.b.string("root");
        uint32_t child = u.object();
        u.b.object(child).id = u.b.string("inner");
        u.b.addNumber(child, u.b.string("num"), 5, u.loc(), u.loc());
        u.b.addObjectBinding(root, u.b.string("child"), child, u.loc(), u.loc());
        u.script(root, "num", [](ZDekFunctionBuilder &f) {
            f.emitLoadContext("inner");
            f.emitGetMember("num");
            f.emitLoadContext("root");
            f.emitCallMember("ring", 0);
            f.emitAdd();
        });
        u.script(root, "onRung", [&](ZDekFunctionBuilder &f) {
            f.emitLoadContext("root");
            f.emitCallMember(c.handler, 0);
        });
        Instance in(u.build());
        ASSERT_TRUE(in.root) << in.error;
        const int num = prop(in.root, "num");
        EXPECT_EQ(value<double>(in.root, "num"), c.num) << c.handler;
        EXPECT_EQ(in.engine.hasBinding(in.root, num), c.bound) << c.handler;
        // The child is gone, and so is the binding's dependency on it: one left behind would be
        // touched after the child went when the instance goes (with the engine, at the end of
        // the case), which the sanitizers report.
        if (c.bound) {
            EXPECT_EQ(objectValue(in.root, "child"), nullptr);
        }
    }
}

namespace {
// A diamond of `levels` levels on one Box: a constant p0, then per level i
//   property real a<i>: p<i-1> + p<i-1>;  property real b<i>: p<i-1> * 1;  property real p<i>: a<i> + b<i>
// with every property defined before its use, or each level's after the next one's.
std::string diamondSource(int levels, bool definedBeforeUse) {
    std::vector<std::string> lines;
    for (int i = 1; i <= levels; ++i) {
        const std::string p = "p" + std::to_string(i - 1), n = std::to_string(i);
        lines.push_back("    property real a" + n + ": " + p + " + " + p + "\n" + "    property real b" + n + ": " + p +
                        " * 1\n" + "    property real p" + n + ": a" + n + " + b" + n + "\n");
    }
    if (!definedBeforeUse) std::reverse(lines.begin(), lines.end());
    std::string source = "import Test\nBox {\n    property real p0: 1\n";
    for (const std::string &l : lines) source += l;
    return source + "}\n";
}

// How many names each binding of `root` read, by its property's name.
std::map<std::string, int> readsByBinding(const std::vector<ZDekEngine::TraceEntry> &trace, const ZObject *root) {
    std::map<std::string, int> reads;
    for (const ZDekEngine::TraceEntry &e : trace)
        if (e.object == root) ++reads[e.property];
    return reads;
}
} // namespace

// Each binding runs once when the document is created and once per change that reaches it, in
// whatever order the document defines them: at 30 levels, running each level's bindings once per
// run of the level above would take about 10^9 evaluations.
TEST(EngineBindings, ADiamondRunsEachBindingOncePerChange) {
    constexpr int kLevels = 30;
    registerTestTypes();
    for (bool definedBeforeUse : {true, false}) {
        const std::string source = diamondSource(kLevels, definedBeforeUse);
        ZDekEngine engine;
        engine.setSourceReader([&](const std::string &, std::string *) { return std::optional<std::string>(source); });
        engine.setLookupTrace(true);
        std::string error;
        std::unique_ptr<ZObject> root(engine.create(ZUrl::fromUtf8("zrc:/test/Diamond.dek"), &error));
        ASSERT_TRUE(root) << error;
        for (const char *step : {"created", "changed"}) {
            const double p0 = step == std::string("created") ? 1 : 2;
            const std::map<std::string, int> reads = readsByBinding(engine.takeLookupTrace(), root.get());
            for (int i = 1; i <= kLevels; ++i) {
                const std::string n = std::to_string(i);
                // a reads p<i-1> twice, b once and p reads a and b: each evaluation's reads.
                EXPECT_EQ(reads.at("a" + n), 2) << step << " " << definedBeforeUse << " a" << n;
                EXPECT_EQ(reads.at("b" + n), 1) << step << " " << definedBeforeUse << " b" << n;
                EXPECT_EQ(reads.at("p" + n), 2) << step << " " << definedBeforeUse << " p" << n;
            }
            EXPECT_EQ(value<double>(root.get(), ("p" + std::to_string(kLevels)).c_str()), p0 * std::pow(3.0, kLevels));
            if (p0 == 1) {
                ASSERT_TRUE(engine.setPropertyValue(root.get(), "p0", ZVariant::fromValue(2.0)));
            }
        }
    }
}
