// Meta-objects and meta-types: properties, their dependents and type ids.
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

} // namespace
