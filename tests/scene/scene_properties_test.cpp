// An item declaring many properties of its own, as a generated document does: every value is the
// one its declaration gives, through the build and later writes.
#include "scenefixture.h"

#include "ze/zstring.h"

#include <string>

namespace {
constexpr int kProperties = 20000;

// Property i: i % 3 == 0 a constant (i), 1 a binding on the one before (twice it), 2 no value (0).
int expected(int i, int first) {
    switch (i % 3) {
    case 0: return i == 0 ? first : i;
    case 1: return 2 * expected(i - 1, first);
    default: return 0;
    }
}
std::string name(int i) { return "p_" + std::to_string(i); }
} // namespace

TEST(SceneProperties, AnItemDeclaringManyPropertiesHasEveryValue) {
    std::string source = "import ZeTavo\nItem {\n    id: root\n";
    for (int i = 0; i < kProperties; ++i) {
        source += "    property int " + name(i);
        if (i % 3 == 0) source += ": " + std::to_string(i);
        if (i % 3 == 1) source += ": " + name(i - 1) + " * 2";
        source += "\n";
    }
    // A child reads the last written one, as content of the item.
    source += "    Item { width: root." + name(kProperties - 2) + " }\n}\n";
    SceneDocument d(source);
    ASSERT_TRUE(d.root) << d.error;
    ZObject *root = d.root.get();
    ZObject *child = root->children().empty() ? nullptr : root->children().front();
    ASSERT_TRUE(child);
    auto checkAll = [&](int first) {
        for (int i = 0; i < kProperties; ++i)
            ASSERT_EQ(root->property(name(i)).value<int>(-1), expected(i, first)) << name(i);
    };
    checkAll(0);
    EXPECT_EQ(num(child, "width"), expected(kProperties - 2, 0));

    // Later writes: the first constant (its binding follows), one without a value, and the last.
    d.set(root, "p_0", ZVariant::fromValue(21));
    checkAll(21);
    d.set(root, "p_2", ZVariant::fromValue(5));
    EXPECT_EQ(root->property("p_2").value<int>(), 5);
    d.set(root, name(kProperties - 2).c_str(), ZVariant::fromValue(7));
    EXPECT_EQ(root->property(name(kProperties - 1)).value<int>(-1), 14);
    EXPECT_EQ(num(child, "width"), 7);
}
