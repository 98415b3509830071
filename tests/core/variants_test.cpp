// Variants: copies, comparison and the objects they hold.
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

} // namespace
