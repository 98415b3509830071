// What the library acquires at load it releases at exit, in the opposite order. Observed in a
// fresh process (exit_order_probe), whose exit runs the library's destructors while a trace hook
// prints them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace {
std::vector<std::string> runProbe() {
    std::string command = std::string(ZE_TEST_BUILD_DIR) + "/bin/exit_order_probe " + ZE_TEST_IMPORT_DIR;
    std::vector<std::string> lines;
    FILE *pipe = popen(command.c_str(), "r");
    if (!pipe) return lines;
    char buf[512];
    while (std::fgets(buf, sizeof buf, pipe)) {
        std::string line(buf);
        if (!line.empty() && line.back() == '\n') line.pop_back();
        lines.push_back(line);
    }
    EXPECT_EQ(pclose(pipe), 0);
    return lines;
}

// The module's documents in document order: their first lines in dekdir.
std::vector<std::string> documentOrder() {
    std::vector<std::string> order;
    FILE *f = std::fopen((std::string(ZE_TEST_SOURCE_DIR) + "/imports/ZeTavo/Controls/Ostel/dekdir").c_str(), "r");
    if (!f) return order;
    char buf[512];
    while (std::fgets(buf, sizeof buf, f)) {
        std::string line(buf);
        if (line.find(".dek") == std::string::npos) continue;
        if (line.rfind("singleton ", 0) == 0) line.erase(0, 10);
        std::string name = line.substr(0, line.find(' '));
        if (std::find(order.begin(), order.end(), name) == order.end()) order.push_back(name);
    }
    std::fclose(f);
    return order;
}

std::vector<std::string> withEvent(const std::vector<std::string> &lines, const std::string &event) {
    std::vector<std::string> out;
    for (const std::string &l : lines)
        if (l.find(" " + event + " ") != std::string::npos) out.push_back(l);
    return out;
}

TEST(ExitOrder, LoadRegistersAndExitReleasesInReverse) {
    auto lines = runProbe();
    auto registrations = withEvent(lines, "register");
    // Image bundle, document-source bundle, the registry's hook, the module-definition bundle, and
    // last the module-registration object. (Bundles are named by their first file.)
    ASSERT_EQ(registrations.size(), 5u);
    EXPECT_TRUE(registrations[0].find(".png") != std::string::npos) << registrations[0];
    EXPECT_TRUE(registrations[1].find(".dek") != std::string::npos) << registrations[1];
    EXPECT_EQ(registrations[2], "dek register unit-cache hook");
    EXPECT_EQ(registrations[3], "resource register bundle dekdir");
    EXPECT_EQ(registrations[4], "dek register module registration");
    auto released = withEvent(lines, "unregister");
    ASSERT_FALSE(released.empty());
    EXPECT_EQ(released.front(), "dek unregister module registration") << "and goes first at exit";
    // Every registration made at load is undone, in the opposite order.
    std::vector<std::string> expected;
    for (auto it = registrations.rbegin(); it != registrations.rend(); ++it) {
        std::string l = *it;
        l.replace(l.find(" register "), 10, " unregister ");
        expected.push_back(l);
    }
    EXPECT_EQ(released, expected);

    // The binding tables are released after the hook is gone and before the document sources,
    // in document order.
    auto position = [&](const std::string &line) {
        return std::find(lines.begin(), lines.end(), line) - lines.begin();
    };
    auto tables = withEvent(lines, "release");
    ASSERT_FALSE(tables.empty());
    std::vector<std::string> names;
    for (const std::string &t : tables) names.push_back(t.substr(t.rfind(' ') + 1));
    std::vector<std::string> inOrder;
    for (const std::string &n : documentOrder())
        if (std::find(names.begin(), names.end(), n) != names.end()) inOrder.push_back(n);
    EXPECT_EQ(names, inOrder);
    EXPECT_EQ(names.front(), "AbstractButton");
    EXPECT_GT(position(tables.front()), position("dek unregister unit-cache hook"));
    EXPECT_LT(position(tables.back()), position(released[released.size() - 2]));
    EXPECT_EQ(lines.back(), "after exit: dekdir gone, Control.dek gone, images gone");
}
} // namespace
